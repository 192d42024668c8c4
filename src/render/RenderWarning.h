#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

namespace render {

// What the engine could not do. Each is reported with the object and its text; the object
// prints with the expression left visible.
enum class WarningCause {
    Script,          // the report's code: it cannot be read, or failed or stopped in a handler
    UnknownFunction, // a function the expression language lacks
    UnknownField,    // a field its table does not have
    UnknownTable,    // a table no data source serves
    UnknownVariable, // a name that is no field, report variable or system value
    ExpressionError, // a text that does not parse, or fails when evaluated
    DataError,       // a table that could not be read
    Unsupported,     // an object or setting the engine does not draw
    FontSubstituted, // a font that is not installed; another face prints in its place
};

struct RenderWarning {
    WarningCause cause = WarningCause::ExpressionError;
    QString object;  // the template object's name (a band's, a memo's); empty for the report
    QString text;    // the expression or text it concerns
    QString message; // a sentence for the user

    // "unknown-function", "unknown-field", ...
    static QString causeName(WarningCause cause);
    // One JSON object: {"cause": ..., "object": ..., "text": ..., "message": ...}
    QByteArray toJson() const;
    // "Memo3: unknown function Foo in [Foo(1)]"
    QString toString() const;
};

// Warnings in the order met, each (cause, object, text) once.
class RenderWarnings {
public:
    // False when the same cause was already listed for that object and text.
    bool add(RenderWarning warning);
    const QList<RenderWarning>& list() const { return m_list; }
    bool isEmpty() const { return m_list.isEmpty(); }
    qsizetype size() const { return m_list.size(); }
    void clear();

private:
    QList<RenderWarning> m_list;
    QSet<QString> m_seen;
};

} // namespace render
