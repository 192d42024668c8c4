#include "Expression.h"
#include "FormatPicture.h"
#include "Value.h"
#include "script/FunctionTable.h"
#include "script/ValueOps.h"

#include <QHash>
#include <cmath>
#include <functional>

namespace render {

namespace {

[[noreturn]] void failEval(const QString& message, WarningCause cause = WarningCause::ExpressionError) {
    throw EvalError{cause, message};
}

QString opName(ExprNode::Op op) {
    static const char* const names[] = {"+", "-",  "*",   "/",  "div", "mod", "=", "<>", "<", "<=",
                                        ">", ">=", "and", "or", "xor", "not", "-", "+",  "in"};
    return QLatin1String(names[op]);
}

double numberArg(const QVariant& v, const QString& what) {
    if (isNullValue(v)) return 0;
    if (const auto d = toNumber(v)) return *d;
    failEval(QStringLiteral("'%1' is not a number (%2)").arg(toText(v, {}), what));
}

QVariant fromDouble(double d) {
    if (!std::isfinite(d)) failEval(QStringLiteral("the result is not a finite number"));
    return d;
}

// Integers stay integers while they fit; otherwise the operation is done in floating point.
QVariant arithmetic(ExprNode::Op op, const QVariant& a, const QVariant& b) {
    const bool ints = (isIntegerValue(a) || isNullValue(a)) && (isIntegerValue(b) || isNullValue(b));
    if (ints && op != ExprNode::Divide) {
        const qint64 x = isNullValue(a) ? 0 : a.toLongLong();
        const qint64 y = isNullValue(b) ? 0 : b.toLongLong();
        qint64 r = 0;
        bool overflow = false;
        switch (op) {
        case ExprNode::Add:
            overflow = __builtin_add_overflow(x, y, &r);
            break;
        case ExprNode::Subtract:
            overflow = __builtin_sub_overflow(x, y, &r);
            break;
        case ExprNode::Multiply:
            overflow = __builtin_mul_overflow(x, y, &r);
            break;
        case ExprNode::IntDivide:
        case ExprNode::Modulo:
            if (y == 0) failEval(QStringLiteral("division by zero"));
            if (x == std::numeric_limits<qint64>::min() && y == -1) {
                overflow = true;
                break;
            }
            r = op == ExprNode::IntDivide ? x / y : x % y;
            break;
        default:
            break;
        }
        if (!overflow) return static_cast<qlonglong>(r);
    }
    const double x = numberArg(a, opName(op)), y = numberArg(b, opName(op));
    switch (op) {
    case ExprNode::Add:
        return fromDouble(x + y);
    case ExprNode::Subtract:
        return fromDouble(x - y);
    case ExprNode::Multiply:
        return fromDouble(x * y);
    case ExprNode::Divide:
        if (y == 0) failEval(QStringLiteral("division by zero"));
        return fromDouble(x / y);
    case ExprNode::IntDivide:
    case ExprNode::Modulo: {
        const double tx = std::trunc(x), ty = std::trunc(y);
        if (ty == 0) failEval(QStringLiteral("division by zero"));
        if (std::abs(tx) >= 9.2e18 || std::abs(ty) >= 9.2e18) failEval(QStringLiteral("number too large"));
        return op == ExprNode::IntDivide ? fromDouble(std::trunc(tx / ty)) : fromDouble(std::fmod(tx, ty));
    }
    default:
        return {};
    }
}

bool isText(const QVariant& v) {
    return v.metaType().id() == QMetaType::QString;
}

// Checked before the text is built: a doubling chain of variables would exhaust memory.
void checkTextSize(qint64 size) {
    if (size > kMaxEvalText)
        failEval(
            QStringLiteral("the text would be %1 characters long, more than %2").arg(size).arg(kMaxEvalText));
}

// A date number moved into the calendar's range, with a warning when it had to be.
QVariant dateResult(double serial, EvalContext& context) {
    bool clamped = false;
    const double inRange = clampDateSerial(serial, &clamped);
    if (clamped)
        context.warn(WarningCause::ExpressionError,
                     QStringLiteral("the date %1 is outside the years 1 to 9999; the nearest date is used")
                         .arg(serial, 0, 'g', 6));
    const QDateTime dt = serialToDateTime(inRange);
    if (!dt.isValid()) failEval(QStringLiteral("the result is not a date"));
    return dt;
}

QVariant add(const QVariant& a, const QVariant& b, EvalContext& context) {
    const FormatSettings& fs = context.formatSettings();
    if (isText(a) || isText(b)) {
        // Text joins text; text that holds a number adds to a number.
        const QVariant& other = isText(a) ? b : a;
        const QVariant& text = isText(a) ? a : b;
        if (!isText(other) && !isNullValue(other) && (isNumberValue(other)) && toNumber(text))
            return arithmetic(ExprNode::Add, toNumber(a).value_or(0), toNumber(b).value_or(0));
        const QString x = toText(a, fs), y = toText(b, fs);
        checkTextSize(qint64(x.size()) + y.size());
        return x + y;
    }
    if (isDateTimeValue(a) && !isDateTimeValue(b)) {
        const auto dt = toDateTime(a);
        return dateResult(dateTimeToSerial(*dt) + numberArg(b, QStringLiteral("+")), context);
    }
    return arithmetic(ExprNode::Add, a, b);
}

QVariant logical(ExprNode::Op op, const QVariant& a, const QVariant& b) {
    if (isIntegerValue(a) && isIntegerValue(b)) {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        return static_cast<qlonglong>(op == ExprNode::And ? (x & y) : op == ExprNode::Or ? (x | y) : (x ^ y));
    }
    const bool x = toBool(a), y = toBool(b);
    return op == ExprNode::And ? (x && y) : op == ExprNode::Or ? (x || y) : (x != y);
}

QVariant callFunction(const ExprNode& n, EvalContext& context) {
    if (n.name.compare(u"IIF", Qt::CaseInsensitive) == 0) {
        if (n.args.size() != 3) failEval(QStringLiteral("IIF takes 3 arguments"));
        return toBool(evaluate(*n.args[0], context)) ? evaluate(*n.args[1], context)
                                                     : evaluate(*n.args[2], context);
    }
    if (isAggregateFunction(n.name)) return context.aggregate(n);
    QVariantList args;
    args.reserve(static_cast<qsizetype>(n.args.size()));
    for (const auto& a : n.args)
        args << evaluate(*a, context);
    if (std::optional<QVariant> v = callFunction(n.name, args, context)) return *v;
    if (std::optional<QVariant> v = context.extraFunction(n.name, args)) return *v;
    failEval(QStringLiteral("unknown function %1").arg(n.name), WarningCause::UnknownFunction);
}

} // namespace

std::optional<QVariant> callFunction(const QString& name, QVariantList& args, EvalContext& context) {
    try {
        return script::FunctionTable::call(name, args, context);
    } catch (const script::ValueError& e) {
        failEval(e.message);
    }
}

bool isKnownFunction(const QString& name) {
    return name.compare(u"IIF", Qt::CaseInsensitive) == 0 || isAggregateFunction(name) ||
           script::FunctionTable::contains(name);
}

QStringList knownFunctions() {
    QStringList names{QStringLiteral("IIF"), QStringLiteral("SUM"), QStringLiteral("COUNT"),
                      QStringLiteral("AVG"), QStringLiteral("MIN"), QStringLiteral("MAX")};
    names << script::FunctionTable::names();
    names.sort(Qt::CaseInsensitive);
    return names;
}

// ---- what the functions see of the report's settings ---------------------------------------------

QString EvalContext::valueText(const QVariant& value) {
    return toText(value, formatSettings());
}

QString EvalContext::numberText(double value) {
    return numberToText(value, formatSettings());
}

QString EvalContext::formatNumber(const QString& picture, double value) {
    return formatFloat(picture, value, formatSettings());
}

QString EvalContext::formatDate(const QString& picture, const QDateTime& value) {
    return formatDateTime(picture, value, formatSettings());
}

QString EvalContext::shortDateFormat() {
    return formatSettings().shortDateFormat;
}

QString EvalContext::longTimeFormat() {
    return formatSettings().longTimeFormat;
}

std::optional<QString> EvalContext::formatText(const QString& format, const QVariantList& args,
                                               QString* error) {
    return render::formatText(format, args, formatSettings(), error);
}

void EvalContext::functionWarning(const QString& message) {
    warn(WarningCause::ExpressionError, message);
}

namespace {

// Depth and steps of the evaluation running on this thread; steps count from the outermost call.
thread_local int t_depth = 0;
thread_local qint64 t_steps = 0;

struct EvalBudget {
    EvalBudget() {
        if (t_depth == 0) t_steps = 0;
        if (t_depth >= kMaxEvalDepth)
            failEval(QStringLiteral("the expression and the variables it uses nest more than %1 levels deep")
                         .arg(kMaxEvalDepth));
        if (++t_steps > kMaxEvalSteps)
            failEval(QStringLiteral("the expression and the variables it uses take more than %1 steps")
                         .arg(kMaxEvalSteps));
        ++t_depth;
    }
    ~EvalBudget() { --t_depth; }
    EvalBudget(const EvalBudget&) = delete;
    EvalBudget& operator=(const EvalBudget&) = delete;
};

} // namespace

QVariant evaluate(const ExprNode& n, EvalContext& context) {
    const EvalBudget budget;
    switch (n.kind) {
    case ExprNode::Kind::Constant:
        return n.value;
    case ExprNode::Kind::Field:
        return context.field(n.table, n.name, n.value.isValid());
    case ExprNode::Kind::Name: {
        // Date, Time and Now are also written without parentheses.
        return context.name(n.name);
    }
    case ExprNode::Kind::List: {
        QVariantList list;
        for (const auto& a : n.args)
            list << evaluate(*a, context);
        return list;
    }
    case ExprNode::Kind::Call:
        return callFunction(n, context);
    case ExprNode::Kind::Unary: {
        const QVariant v = evaluate(*n.args[0], context);
        switch (n.op) {
        case ExprNode::Not:
            if (isIntegerValue(v)) return static_cast<qlonglong>(~v.toLongLong());
            return !toBool(v);
        case ExprNode::Negate:
            if (isIntegerValue(v) && v.toLongLong() != std::numeric_limits<qint64>::min())
                return static_cast<qlonglong>(-v.toLongLong());
            return fromDouble(-numberArg(v, QStringLiteral("-")));
        default:
            if (isNumberValue(v)) return v;
            return fromDouble(numberArg(v, QStringLiteral("+")));
        }
    }
    case ExprNode::Kind::Binary:
        break;
    }
    // Binary.
    if (n.op == ExprNode::And || n.op == ExprNode::Or) {
        const QVariant a = evaluate(*n.args[0], context);
        // Booleans short-circuit; integers combine bitwise.
        if (!isIntegerValue(a)) {
            const bool x = toBool(a);
            if (n.op == ExprNode::And && !x) return false;
            if (n.op == ExprNode::Or && x) return true;
            const QVariant b = evaluate(*n.args[1], context);
            return isIntegerValue(b) ? QVariant(toBool(b)) : QVariant(toBool(b));
        }
        return logical(n.op, a, evaluate(*n.args[1], context));
    }
    const QVariant a = evaluate(*n.args[0], context);
    const QVariant b = evaluate(*n.args[1], context);
    switch (n.op) {
    case ExprNode::Add:
        return add(a, b, context);
    case ExprNode::Subtract:
        if (isDateTimeValue(a)) {
            const double x = dateTimeToSerial(*toDateTime(a));
            if (isDateTimeValue(b)) return fromDouble(x - dateTimeToSerial(*toDateTime(b)));
            return dateResult(x - numberArg(b, QStringLiteral("-")), context);
        }
        return arithmetic(n.op, a, b);
    case ExprNode::Multiply:
    case ExprNode::Divide:
    case ExprNode::IntDivide:
    case ExprNode::Modulo:
        return arithmetic(n.op, a, b);
    case ExprNode::Equal:
        return compareValues(a, b) == 0;
    case ExprNode::NotEqual:
        return compareValues(a, b) != 0;
    case ExprNode::Less:
        return compareValues(a, b) < 0;
    case ExprNode::LessEqual:
        return compareValues(a, b) <= 0;
    case ExprNode::Greater:
        return compareValues(a, b) > 0;
    case ExprNode::GreaterEqual:
        return compareValues(a, b) >= 0;
    case ExprNode::Xor:
        return logical(n.op, a, b);
    case ExprNode::In: {
        // <T."F"> in ['a', 'b']: one of the list; against a single value, equal to it.
        if (b.metaType().id() != QMetaType::QVariantList) return compareValues(a, b) == 0;
        const QVariantList items = b.toList();
        return std::any_of(items.cbegin(), items.cend(),
                           [&](const QVariant& v) { return compareValues(a, v) == 0; });
    }
    default:
        return {};
    }
}

} // namespace render
