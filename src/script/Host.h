#pragma once

#include "ObjectRef.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace script {

struct Expr;

// Thrown by a host when it refuses an operation; becomes a script error at the place that
// asked for it.
struct HostError {
    QString message;
};

// What a script sees beyond its own declarations: the report's objects, data, functions and
// services. Names come folded to lower case.
class Host {
public:
    virtual ~Host() = default;
    // A name the script does not declare: an object, a constant of the host. nullopt: unknown.
    virtual std::optional<QVariant> name(const QString& key) = 0;
    // The same for a name whose value stays the same for the whole run (an object of the
    // report), asked once per place in the code; nullopt: ask name() each time.
    virtual std::optional<QVariant> constantName(const QString& key) {
        Q_UNUSED(key);
        return std::nullopt;
    }
    // A function the script does not declare. nullopt: unknown. args may be changed for
    // functions with var parameters (Inc, Dec).
    virtual std::optional<QVariant> call(const QString& key, QVariantList& args) = 0;
    // <Table."Field">, <Variable>, <Page#> written in code.
    virtual QVariant field(const QString& text) = 0;
    // The same asked from its place in the code (a Field node), so that the host can keep
    // what it made of the text per place.
    virtual QVariant fieldAt(const Expr& at);
    // A property of an object, or nullopt when it has none of that name.
    virtual std::optional<QVariant> property(const ObjectRef& object, const QString& key) = 0;
    // Sets a property; false when the object has none of that name.
    virtual bool setProperty(const ObjectRef& object, const QString& key, const QVariant& value) = 0;
    // A method call (Engine.NewPage, Memo1.Memo.Add('x')); nullopt: no such method.
    virtual std::optional<QVariant> method(const ObjectRef& object, const QString& key,
                                           const QVariantList& args) = 0;
    // Indexed properties: Report.Variables['x'].
    virtual std::optional<QVariant> indexed(const ObjectRef& object, const QVariantList& index) = 0;
    virtual bool setIndexed(const ObjectRef& object, const QVariantList& index, const QVariant& value) = 0;
    // The text of a value where code joins it to a string.
    virtual QString text(const QVariant& value) = 0;
    // A call the host answers from where it stands in the code, before its arguments are
    // evaluated (aggregates the host counts). nullopt: an ordinary call.
    virtual std::optional<QVariant> callAt(const Expr& call) {
        Q_UNUSED(call);
        return std::nullopt;
    }
};

} // namespace script
