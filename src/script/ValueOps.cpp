/*
 * Implements the interpreter's value rules on QVariant: type tests, conversion to numbers and
 * truth values, coercion to declared types, ordering, and the unary and binary operators. Values
 * are qint64 or double numbers, text, booleans, dates, ObjectRef handles, shared ScriptArray
 * pointers, and invalid or null variants, which arithmetic treats as zero. binaryOp tries
 * comparisons and logic first, then joining text, date arithmetic and exact 64-bit integer
 * arithmetic, and finally falls back to doubles, whose non-finite results real rejects. Errors are
 * thrown as ValueError. ValueContext supplies truth tests, the text form of values and the notice
 * for clamped dates.
 */
#include "ValueOps.h"

#include "Conversions.h"
#include "FunctionTable.h"
#include "ObjectRef.h"

#include <QDateTime>
#include <QSet>
#include <cmath>
#include <functional>
#include <limits>

namespace script {

namespace {

// Day zero of the serial day numbers that dates are converted to and from.
const QDate kEpoch(1899, 12, 30);

[[noreturn]] void fail(const QString& message) {
    throw ValueError{message};
}

// The double results of the arithmetic below pass through here, so infinities and NaN become
// script errors instead of values.
QVariant real(double d) {
    if (!std::isfinite(d)) fail(QStringLiteral("the result is not a finite number"));
    return d;
}

// Names are compared exactly as given, so callers pass them folded to lower case, as VarDecl keeps
// typeName.
bool inFamily(const QString& type, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (type == QLatin1String(n)) return true;
    return false;
}

bool isIntegerType(const QString& t) {
    return inFamily(t, {"integer", "longint", "int64", "cardinal", "word", "byte", "shortint", "smallint",
                        "longword", "uint64", "nativeint"});
}

bool isRealType(const QString& t) {
    return inFamily(
        t, {"real", "double", "extended", "single", "currency", "tdatetime", "tdate", "ttime", "comp"});
}

bool isTextType(const QString& t) {
    return inFamily(t, {"string", "char", "ansistring", "widestring", "unicodestring", "ansichar", "widechar",
                        "shortstring"});
}

} // namespace

bool isObjectRef(const QVariant& v) {
    return v.metaType() == QMetaType::fromType<ObjectRef>();
}

ObjectRef toObjectRef(const QVariant& v) {
    return v.value<ObjectRef>();
}

// True for an invalid variant and for one that holds no initialized value.
bool isNull(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

bool isInteger(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isNumber(const QVariant& v) {
    return isInteger(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

bool isText(const QVariant& v) {
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QChar;
}

bool isDate(const QVariant& v) {
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime ||
           v.typeId() == QMetaType::QTime;
}

bool isArray(const QVariant& v) {
    return v.metaType() == QMetaType::fromType<ArrayPtr>();
}

ArrayPtr toArray(const QVariant& v) {
    return isArray(v) ? v.value<ArrayPtr>() : nullptr;
}

// Deep-copies arrays, nested ones too, so the result shares no ScriptArray with v. Other values,
// object refs included, are returned as they are.
QVariant copied(const QVariant& v) {
    const ArrayPtr a = toArray(v);
    if (!a) return v;
    auto copy = std::make_shared<ScriptArray>();
    copy->low = a->low;
    copy->items.reserve(a->items.size());
    for (const QVariant& item : a->items)
        copy->items << copied(item);
    return QVariant::fromValue(copy);
}

bool sameValue(const QVariant& a, const QVariant& b) {
    const ArrayPtr x = toArray(a), y = toArray(b);
    if (x || y) {
        if (!x || !y || x->low != y->low || x->items.size() != y->items.size()) return false;
        for (qsizetype i = 0; i < x->items.size(); ++i)
            if (!sameValue(x->items.at(i), y->items.at(i))) return false;
        return true;
    }
    if (isObjectRef(a) || isObjectRef(b))
        return isObjectRef(a) && isObjectRef(b) && toObjectRef(a) == toObjectRef(b);
    return a.typeId() == b.typeId() && a == b;
}

// A date gives whole days since kEpoch, and a time of day gives a fraction of a day (milliseconds
// / 86400000), so a bare 06:00 gives 0.25. Other types give 0.
double dateToSerial(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QDate:
        return static_cast<double>(kEpoch.daysTo(v.toDate()));
    case QMetaType::QTime:
        return v.toTime().msecsSinceStartOfDay() / 86400000.0;
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return static_cast<double>(kEpoch.daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
    }
    default:
        return 0;
    }
}

// Null counts as 0 and booleans as 0 or 1. Text is trimmed and its commas are read as decimal
// points, so ' 3,5 ' gives 3.5. Empty or non-numeric text, arrays and object refs give no value.
std::optional<double> toDouble(const QVariant& v) {
    if (isNull(v)) return 0.0;
    if (isNumber(v)) return v.toDouble();
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? 1.0 : 0.0;
    if (isDate(v)) return dateToSerial(v);
    if (isText(v)) {
        QString s = v.toString().trimmed();
        if (s.isEmpty()) return std::nullopt;
        s.replace(u',', u'.');
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (ok && std::isfinite(d)) return d;
    }
    return std::nullopt;
}

// Accepts only whole values below 9.2e18 in size, which keeps the cast inside qint64. So 2.0 and
// '7' convert, while 2.5 gives none.
std::optional<qint64> toInt(const QVariant& v) {
    if (isInteger(v)) return v.toLongLong();
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? 1 : 0;
    const std::optional<double> d = toDouble(v);
    if (!d || std::trunc(*d) != *d || std::abs(*d) >= 9.2e18) return std::nullopt;
    return static_cast<qint64>(*d);
}

// A number is true when it is non-zero. Text is true or false in any case, empty text is false,
// and numeric text is true when non-zero. Anything else, such as 'yes', an array or a date,
// throws.
bool truthOf(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (isNull(v)) return false;
    if (isNumber(v)) return v.toDouble() != 0;
    if (isText(v)) {
        const QString s = v.toString().trimmed();
        if (s.compare(u"true", Qt::CaseInsensitive) == 0) return true;
        if (s.compare(u"false", Qt::CaseInsensitive) == 0 || s.isEmpty()) return false;
        if (const auto d = toDouble(v)) return *d != 0;
    }
    fail(QStringLiteral("the value is not a boolean"));
}

// Other type names, and an empty name, start as an invalid variant.
QVariant defaultOf(const QString& t) {
    if (isIntegerType(t)) return qlonglong(0);
    if (isRealType(t)) return 0.0;
    if (isTextType(t)) return QString();
    if (t == u"boolean") return false;
    return QVariant();
}

TypeKind typeKindOf(const QString& t) {
    if (t.isEmpty()) return TypeKind::Variant;
    if (isIntegerType(t)) return TypeKind::Integer;
    if (isRealType(t)) return TypeKind::Real;
    if (isTextType(t)) return TypeKind::Text;
    if (t == u"boolean") return TypeKind::Boolean;
    return TypeKind::Other;
}

QVariant coerce(const QString& t, const QVariant& v) {
    return coerce(typeKindOf(t), v);
}

// Never fails. Arrays, object refs and untyped targets pass through unchanged, and so does any
// value the kind cannot represent. Real keeps dates as dates, Text turns null into an empty
// string, and Boolean applies truthOf, keeping the value when it has no truth value.
QVariant coerce(TypeKind kind, const QVariant& v) {
    if (kind == TypeKind::Variant || kind == TypeKind::Other || isObjectRef(v) || isArray(v)) return v;
    if (kind == TypeKind::Integer) {
        if (isInteger(v)) return v.toLongLong();
        if (const auto i = toInt(v)) return qlonglong(*i);
        return v; // a fraction or text stays what it is, as a variant would
    }
    if (kind == TypeKind::Real) {
        if (isDate(v)) return v;
        if (const auto d = toDouble(v)) return *d;
        return v;
    }
    if (kind == TypeKind::Text) return isNull(v) ? QVariant(QString()) : v;
    if (kind == TypeKind::Boolean && v.typeId() != QMetaType::Bool) {
        try {
            return truthOf(v);
        } catch (const ValueError&) {
            return v;
        }
    }
    return v;
}

int compare(const QVariant& a, const QVariant& b) {
    if (isNull(a) || isNull(b)) {
        const bool an = isNull(a) || (isText(a) && a.toString().isEmpty());
        const bool bn = isNull(b) || (isText(b) && b.toString().isEmpty());
        if (an && bn) return 0;
        if (isNull(a) && (isNumber(b) || isDate(b))) return compare(0, b);
        if (isNull(b) && (isNumber(a) || isDate(a))) return compare(a, 0);
        return an ? -1 : 1;
    }
    if (isObjectRef(a) || isObjectRef(b)) {
        if (isObjectRef(a) && isObjectRef(b) && toObjectRef(a) == toObjectRef(b)) return 0;
        return 1;
    }
    if (isText(a) && isText(b)) {
        const int c = a.toString().compare(b.toString());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (isInteger(a) && isInteger(b)) {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    const auto x = toDouble(a), y = toDouble(b);
    if (x && y) return *x < *y ? -1 : *x > *y ? 1 : 0;
    // Text that is no number next to a number: compared as text.
    const int c = a.toString().compare(b.toString());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool equal(const QVariant& a, const QVariant& b) {
    return compare(a, b) == 0;
}

QVariant unaryOp(Expr::Op op, const QVariant& v, ValueContext& context) {
    switch (op) {
    case Expr::Op::Not:
        if (isInteger(v)) return qlonglong(~v.toLongLong());
        return !context.truth(v);
    case Expr::Op::Negate:
        if (isInteger(v) && v.toLongLong() != std::numeric_limits<qint64>::min())
            return qlonglong(-v.toLongLong());
        if (const auto d = toDouble(v)) return real(-*d);
        fail(QStringLiteral("'%1' is not a number (-)").arg(context.text(v)));
    default:
        if (isNumber(v)) return v;
        if (const auto d = toDouble(v)) return real(*d);
        fail(QStringLiteral("'%1' is not a number (+)").arg(context.text(v)));
    }
}

namespace {

bool isPlainInteger(int type) {
    return type == QMetaType::LongLong || type == QMetaType::Int;
}

// Read straight from the variant: its own conversions go through the type registry.
qint64 plainInteger(const QVariant& v) {
    // Callers have checked that the type id is LongLong or Int (or Double, in plainReal), so
    // constData points at that type.
    return v.typeId() == QMetaType::LongLong ? *static_cast<const qlonglong*>(v.constData())
                                             : *static_cast<const int*>(v.constData());
}

double plainReal(const QVariant& v) {
    return v.typeId() == QMetaType::Double ? *static_cast<const double*>(v.constData())
                                           : static_cast<double>(plainInteger(v));
}

// Every op past GreaterEqual takes the default case and is treated as >=; integerOp calls this
// only for the six comparisons.
template <typename T> QVariant ordered(Expr::Op op, T x, T y) {
    using Op = Expr::Op;
    switch (op) {
    case Op::Equal:
        return x == y;
    case Op::NotEqual:
        return x != y;
    case Op::Less:
        return x < y;
    case Op::LessEqual:
        return x <= y;
    case Op::Greater:
        return x > y;
    default:
        return x >= y;
    }
}

} // namespace

// A quick path for plain operands. It answers only for two Int or LongLong values, or for a
// comparison of integer and double operands. Everything else gives nullopt and is left to the
// general rules: other types, other operators, overflow, division by zero, the quotient of the
// lowest qint64 by -1, and NaN.
std::optional<QVariant> integerOp(Expr::Op op, const QVariant& a, const QVariant& b) {
    using Op = Expr::Op;
    const int ta = a.typeId(), tb = b.typeId();
    const bool comparison = op >= Op::Equal && op <= Op::GreaterEqual;
    if (isPlainInteger(ta) && isPlainInteger(tb)) {
        const qint64 x = plainInteger(a), y = plainInteger(b);
        if (comparison) return ordered(op, x, y);
        qint64 r = 0;
        switch (op) {
        case Op::Add:
            if (__builtin_add_overflow(x, y, &r)) return std::nullopt;
            return qlonglong(r);
        case Op::Subtract:
            if (__builtin_sub_overflow(x, y, &r)) return std::nullopt;
            return qlonglong(r);
        case Op::Multiply:
            if (__builtin_mul_overflow(x, y, &r)) return std::nullopt;
            return qlonglong(r);
        case Op::IntDivide:
        case Op::Modulo:
            if (y == 0 || (x == std::numeric_limits<qint64>::min() && y == -1)) return std::nullopt;
            return qlonglong(op == Op::IntDivide ? x / y : x % y);
        default:
            return std::nullopt;
        }
    }
    const bool na = isPlainInteger(ta) || ta == QMetaType::Double;
    const bool nb = isPlainInteger(tb) || tb == QMetaType::Double;
    if (comparison && na && nb) {
        const double x = plainReal(a), y = plainReal(b);
        if (std::isnan(x) || std::isnan(y)) return std::nullopt;
        return ordered(op, x, y);
    }
    return std::nullopt;
}

namespace {

QString opSymbol(Expr::Op op) {
    switch (op) {
    case Expr::Op::Add:
        return QStringLiteral("+");
    case Expr::Op::Subtract:
        return QStringLiteral("-");
    case Expr::Op::Multiply:
        return QStringLiteral("*");
    case Expr::Op::Divide:
        return QStringLiteral("/");
    case Expr::Op::IntDivide:
        return QStringLiteral("div");
    case Expr::Op::Modulo:
        return QStringLiteral("mod");
    default:
        return QStringLiteral("the operator");
    }
}

// A serial outside the range that clampDateSerial allows is pulled into that range, and the
// original value is reported through context.dateClamped before conversion.
QVariant dateOf(double serial, ValueContext& context) {
    bool clamped = false;
    const double inRange = clampDateSerial(serial, &clamped);
    if (clamped) context.dateClamped(serial);
    const QDateTime dt = serialToDateTime(inRange);
    if (!dt.isValid()) fail(QStringLiteral("the result is not a date"));
    return dt;
}

} // namespace

// Comparisons go through compare, so '10' = 10 is true through doubles. and, or and xor are
// bitwise on two integers, so 6 and 3 = 2. Otherwise they work on context.truth, with xor true
// when the two truths differ. Both operands arrive already evaluated.
QVariant binaryOp(Expr::Op op, const QVariant& a, const QVariant& b, ValueContext& context) {
    using Op = Expr::Op;
    switch (op) {
    case Op::Equal:
        return compare(a, b) == 0;
    case Op::NotEqual:
        return compare(a, b) != 0;
    case Op::Less:
        return compare(a, b) < 0;
    case Op::LessEqual:
        return compare(a, b) <= 0;
    case Op::Greater:
        return compare(a, b) > 0;
    case Op::GreaterEqual:
        return compare(a, b) >= 0;
    case Op::And:
    case Op::Or:
    case Op::Xor:
        if (isInteger(a) && isInteger(b)) {
            const qint64 x = a.toLongLong(), y = b.toLongLong();
            return qlonglong(op == Op::And ? (x & y) : op == Op::Or ? (x | y) : (x ^ y));
        } else {
            const bool x = context.truth(a), y = context.truth(b);
            return op == Op::And ? (x && y) : op == Op::Or ? (x || y) : (x != y);
        }
    default:
        break;
    }
    if (op == Op::Add && (isText(a) || isText(b))) {
        // '5' + 2 gives 7.0 through the double path, 'a' + 2 gives 'a2', and two texts always
        // join.
        const QVariant& other = isText(a) ? b : a;
        const QVariant& text = isText(a) ? a : b;
        // Text next to a number adds when it holds one, as variants do; otherwise it joins.
        if (!(isNumber(other) && toDouble(text) && !isText(other))) {
            const QString x = context.text(a), y = context.text(b);
            // Checked before the text is built: a doubling chain would exhaust memory.
            if (qint64(x.size()) + y.size() > kMaxTextLength)
                fail(QStringLiteral("the text would be %1 characters long, more than %2")
                         .arg(qint64(x.size()) + y.size())
                         .arg(kMaxTextLength));
            return x + y;
        }
    }
    // A date moved by a number of days stays a date; two dates give the days between.
    if ((op == Op::Add || op == Op::Subtract) && isDate(a)) {
        // Adding two dates falls through to the double path and gives the sum of their serials.
        if (isDate(b)) {
            if (op == Op::Subtract) return real(dateToSerial(a) - dateToSerial(b));
        } else {
            const auto days = toDouble(b);
            if (!days) fail(QStringLiteral("'%1' is not a number (%2)").arg(context.text(b), opSymbol(op)));
            return dateOf(dateToSerial(a) + (op == Op::Add ? *days : -*days), context);
        }
    }
    // Null and booleans join the integer path as 0 and as 0 or 1, so true + 1 = 2. / always goes
    // to doubles, so 7 / 2 = 3.5.
    const bool ints = (isInteger(a) || isNull(a) || a.typeId() == QMetaType::Bool) &&
                      (isInteger(b) || isNull(b) || b.typeId() == QMetaType::Bool);
    if (ints && op != Op::Divide) {
        const qint64 x = isNull(a) ? 0 : a.toLongLong(), y = isNull(b) ? 0 : b.toLongLong();
        qint64 r = 0;
        bool overflow = false;
        switch (op) {
        case Op::Add:
            overflow = __builtin_add_overflow(x, y, &r);
            break;
        case Op::Subtract:
            overflow = __builtin_sub_overflow(x, y, &r);
            break;
        case Op::Multiply:
            overflow = __builtin_mul_overflow(x, y, &r);
            break;
        case Op::IntDivide:
        case Op::Modulo:
            if (y == 0) fail(QStringLiteral("division by zero"));
            // The one quotient that does not fit is done in floating point below.
            overflow = x == std::numeric_limits<qint64>::min() && y == -1;
            if (!overflow) r = op == Op::IntDivide ? x / y : x % y;
            break;
        case Op::Shl:
            // Shift counts outside 0..63 give 0. Shifts work on the unsigned bit pattern, so shr
            // fills with zeros: -1 shr 60 = 15.
            r = (y < 0 || y > 63) ? 0 : static_cast<qint64>(static_cast<quint64>(x) << y);
            break;
        case Op::Shr:
            r = (y < 0 || y > 63) ? 0 : static_cast<qint64>(static_cast<quint64>(x) >> y);
            break;
        default:
            fail(QStringLiteral("the operator does not apply to numbers"));
        }
        // On overflow the operation is redone below in doubles, so the highest qint64 + 1 gives a
        // double of about 9.2e18.
        if (!overflow) return qlonglong(r);
    }
    const auto x = toDouble(a), y = toDouble(b);
    if (!x || !y)
        fail(QStringLiteral("'%1' is not a number (%2)").arg(context.text(!x ? a : b), opSymbol(op)));
    switch (op) {
    case Op::Add:
        return real(*x + *y);
    case Op::Subtract:
        return real(*x - *y);
    case Op::Multiply:
        return real(*x * *y);
    case Op::Divide:
        if (*y == 0) fail(QStringLiteral("division by zero"));
        return real(*x / *y);
    case Op::IntDivide:
    case Op::Modulo: {
        // div and mod on doubles truncate both sides first, so 7.9 div 2.5 = 7 div 2 = 3. A
        // truncated value of 9.2e18 or more in size fails.
        const double tx = std::trunc(*x), ty = std::trunc(*y);
        if (ty == 0) fail(QStringLiteral("division by zero"));
        if (std::abs(tx) >= 9.2e18 || std::abs(ty) >= 9.2e18) fail(QStringLiteral("number too large"));
        const auto xi = static_cast<qint64>(tx), yi = static_cast<qint64>(ty);
        return qlonglong(op == Op::IntDivide ? xi / yi : xi % yi);
    }
    // Non-arithmetic operators end here, and so do shl and shr when an operand is not an integer.
    default:
        fail(QStringLiteral("the operator does not apply to these values"));
    }
}

} // namespace script
