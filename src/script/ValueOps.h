#pragma once

#include "ScriptAst.h"

#include <QVariant>
#include <memory>
#include <optional>

// How script values combine, with the dialect's variant rules: integers stay integers while
// they fit, '/' always gives a real, text that holds a number counts as one next to a number,
// dates count as day numbers (days since 30 December 1899), null is empty text and zero.
namespace script {

// An array variable: indexed from low. Held by pointer so that elements can be passed as var
// parameters.
struct ScriptArray {
    qint64 low = 0;
    QVariantList items;
};
using ArrayPtr = std::shared_ptr<ScriptArray>;

struct ValueError {
    QString message;
};

bool isNull(const QVariant& v);
bool isInteger(const QVariant& v);
bool isNumber(const QVariant& v); // a number type, bools not counted
bool isText(const QVariant& v);
bool isDate(const QVariant& v);
bool isArray(const QVariant& v);
ArrayPtr toArray(const QVariant& v);
// The value with its arrays copied, so that it shares no elements with v.
QVariant copied(const QVariant& v);
// Whether two values are the same value of the same type, arrays compared element by element.
bool sameValue(const QVariant& a, const QVariant& b);

std::optional<double> toDouble(const QVariant& v);
std::optional<qint64> toInt(const QVariant& v);
double dateToSerial(const QVariant& v);
bool truthOf(const QVariant& v); // throws ValueError for what is no boolean

// The default value of a variable of the type (folded name; empty: variant).
QVariant defaultOf(const QString& typeName);
// A value made fit for a variable of the type, where the dialect converts.
QVariant coerce(const QString& typeName, const QVariant& v);
// The same with the type's family found once, for variables coerced on every assignment.
enum class TypeKind { Variant, Integer, Real, Text, Boolean, Other };
TypeKind typeKindOf(const QString& typeName);
QVariant coerce(TypeKind kind, const QVariant& v);

// Where the operators run: code and texts share their rules and differ only in what this
// gives them.
class ValueContext {
public:
    virtual ~ValueContext() = default;
    // The text of a value where text is joined to something else.
    virtual QString text(const QVariant& v) = 0;
    // A value taken as a boolean by and/or/xor/not; code refuses what is none.
    virtual bool truth(const QVariant& v) { return truthOf(v); }
    // A date result that had to be moved into the years 1 to 9999 (serial: where it fell).
    virtual void dateClamped(double serial) { Q_UNUSED(serial); }
};

// Binary operators other than in/is/as/range; throws ValueError. Integers stay integers while
// they fit; text joins text (text holding a number adds to a number); a date plus or minus a
// number of days is a date, a date minus a date the days between; div and mod truncate.
QVariant binaryOp(Expr::Op op, const QVariant& a, const QVariant& b, ValueContext& context);
QVariant unaryOp(Expr::Op op, const QVariant& v, ValueContext& context);
// The common case of binaryOp done quickly: two plain numbers (integers, or reals compared),
// where the result is certain; nullopt otherwise (binaryOp then decides, or reports).
std::optional<QVariant> integerOp(Expr::Op op, const QVariant& a, const QVariant& b);
// -1, 0, 1; throws ValueError for values that cannot be compared.
int compare(const QVariant& a, const QVariant& b);
bool equal(const QVariant& a, const QVariant& b);

} // namespace script

Q_DECLARE_METATYPE(script::ArrayPtr)
