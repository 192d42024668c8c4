/*
 * Evaluates compiled expression trees against an EvalContext, recursing node by node. Constants
 * are returned as they are; fields, names and aggregates are asked of the context; operators and
 * functions go to the script's value operations and function table through an adapter that turns
 * values into text with the report's format settings. Errors from the script layer are rethrown as
 * EvalError, which the caller turns into a warning. A per-thread budget counts nesting depth and
 * nodes visited across one outermost evaluate call, including every evaluate reached from inside
 * it on the same thread, and stops the evaluation beyond kMaxEvalDepth or kMaxEvalSteps.
 */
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

// Every failure of evaluation passes through here; callFunction passes UnknownFunction for a name
// neither the table nor the context knows, and the other callers keep the default cause.
[[noreturn]] void failEval(const QString& message, WarningCause cause = WarningCause::ExpressionError) {
    throw EvalError{cause, message};
}

// Texts share the operators' rules with code; they take any value as a boolean, and a date
// moved out of the calendar is told as a warning.
class TextValues final : public script::ValueContext {
public:
    explicit TextValues(EvalContext& context) : m_context(context) {}
    QString text(const QVariant& v) override { return toText(v, m_context.formatSettings()); }
    bool truth(const QVariant& v) override { return toBool(v); }
    // The serial is printed with six significant digits ('g', 6), so 3000000.5 shows as 3e+06.
    void dateClamped(double serial) override {
        m_context.warn(WarningCause::ExpressionError,
                       QStringLiteral("the date %1 is outside the years 1 to 9999; the nearest date is used")
                           .arg(serial, 0, 'g', 6));
    }

private:
    EvalContext& m_context;
};

// Only the operators that applyOp hands on need a mapping; comparisons and In are computed in
// evaluate and never arrive here, and unary Plus falls to the default.
script::Expr::Op scriptOp(ExprNode::Op op) {
    using S = script::Expr::Op;
    switch (op) {
    case ExprNode::Add:
        return S::Add;
    case ExprNode::Subtract:
        return S::Subtract;
    case ExprNode::Multiply:
        return S::Multiply;
    case ExprNode::Divide:
        return S::Divide;
    case ExprNode::IntDivide:
        return S::IntDivide;
    case ExprNode::Modulo:
        return S::Modulo;
    case ExprNode::And:
        return S::And;
    case ExprNode::Or:
        return S::Or;
    case ExprNode::Xor:
        return S::Xor;
    case ExprNode::Not:
        return S::Not;
    case ExprNode::Negate:
        return S::Negate;
    default:
        return S::Plus;
    }
}

QVariant applyOp(ExprNode::Op op, const QVariant& a, const QVariant& b, EvalContext& context) {
    // The adapter only holds a reference to the context, so building one for each call costs
    // little; failEval never returns, so no value is needed after the catch.
    TextValues values(context);
    try {
        return script::binaryOp(scriptOp(op), a, b, values);
    } catch (const script::ValueError& e) {
        failEval(e.message);
    }
}

QVariant applyOp(ExprNode::Op op, const QVariant& v, EvalContext& context) {
    TextValues values(context);
    try {
        return script::unaryOp(scriptOp(op), v, values);
    } catch (const script::ValueError& e) {
        failEval(e.message);
    }
}

QVariant callFunction(const ExprNode& n, EvalContext& context) {
    // IIF is checked first because it must evaluate only the branch it picks: with x = 0, IIF(x >
    // 0, 1 / x, 0) never divides.
    if (n.name.compare(u"IIF", Qt::CaseInsensitive) == 0) {
        if (n.args.size() != 3) failEval(QStringLiteral("IIF takes 3 arguments"));
        return toBool(evaluate(*n.args[0], context)) ? evaluate(*n.args[1], context)
                                                     : evaluate(*n.args[2], context);
    }
    // Aggregates go to the context unevaluated, since it binds them by node rather than by
    // argument values.
    if (isAggregateFunction(n.name)) return context.aggregate(n);
    QVariantList args;
    args.reserve(static_cast<qsizetype>(n.args.size()));
    for (const auto& a : n.args)
        args << evaluate(*a, context);
    // The language's table is tried before the context's extra functions, so a script function
    // cannot replace a built-in one of the same name.
    if (std::optional<QVariant> v = callFunction(n.name, args, context)) return *v;
    if (std::optional<QVariant> v = context.extraFunction(n.name, args)) return *v;
    failEval(QStringLiteral("unknown function %1").arg(n.name), WarningCause::UnknownFunction);
}

} // namespace

// args is taken by non-const reference so that var parameters can be written back; nullopt means
// the table lacks the name, which lets the private overload fall through to extraFunction.
std::optional<QVariant> callFunction(const QString& name, QVariantList& args, EvalContext& context) {
    try {
        return script::FunctionTable::call(name, args, context);
    } catch (const script::ValueError& e) {
        failEval(e.message);
    }
}

// Same order of lookup as callFunction, minus extraFunction, which only a context knows.
bool isKnownFunction(const QString& name) {
    return name.compare(u"IIF", Qt::CaseInsensitive) == 0 || isAggregateFunction(name) ||
           script::FunctionTable::contains(name);
}

QStringList knownFunctions() {
    QStringList names{QStringLiteral("IIF"), QStringLiteral("SUM"), QStringLiteral("COUNT"),
                      QStringLiteral("AVG"), QStringLiteral("MIN"), QStringLiteral("MAX")};
    names << script::FunctionTable::names();
    // Sorting case-insensitively interleaves the fixed names with the table's, whatever case the
    // table spells them in.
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
// Both counters are thread_local, so evaluations on different threads each have their own budget.
thread_local qint64 t_steps = 0;

// A guard on the stack of each evaluate call: it counts the node on entry and gives back one level
// of depth on exit.
struct EvalBudget {
    EvalBudget() {
        if (t_depth == 0) t_steps = 0;
        // The depth is checked before it is raised: the 1501st nested call sees t_depth 1500 and
        // throws.
        if (t_depth >= kMaxEvalDepth)
            failEval(QStringLiteral("the expression and the variables it uses nest more than %1 levels deep")
                         .arg(kMaxEvalDepth));
        // Both checks throw before ++t_depth, and a constructor that throws runs no destructor, so
        // depth stays balanced whether the guard fails or not.
        if (++t_steps > kMaxEvalSteps)
            failEval(QStringLiteral("the expression and the variables it uses take more than %1 steps")
                         .arg(kMaxEvalSteps));
        ++t_depth;
    }
    ~EvalBudget() { --t_depth; }
    // A copy would decrement the depth a second time in its own destructor.
    EvalBudget(const EvalBudget&) = delete;
    EvalBudget& operator=(const EvalBudget&) = delete;
};

} // namespace

QVariant evaluate(const ExprNode& n, EvalContext& context) {
    // Created before anything else, so every node, leaves included, counts as one step.
    const EvalBudget budget;
    switch (n.kind) {
    case ExprNode::Kind::Constant:
        return n.value;
    case ExprNode::Kind::Field:
        // toNode gives a Field node a valid value only when A.B was written unquoted, so isValid()
        // is the unquoted flag.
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
    case ExprNode::Kind::Unary:
        return applyOp(n.op, evaluate(*n.args[0], context), context);
    case ExprNode::Kind::Binary:
        break;
    }
    // Binary.
    if (n.op == ExprNode::And || n.op == ExprNode::Or) {
        // The left side alone chooses the path: an integer sends both sides to the script's
        // operator; anything else is taken as a boolean.
        const QVariant a = evaluate(*n.args[0], context);
        // Booleans short-circuit; integers combine bitwise.
        if (!isIntegerValue(a)) {
            const bool x = toBool(a);
            // False and X returns false without evaluating X, so a failing lookup on the right
            // raises nothing.
            if (n.op == ExprNode::And && !x) return false;
            if (n.op == ExprNode::Or && x) return true;
            const QVariant b = evaluate(*n.args[1], context);
            // Once the left side has not decided, the result is the truth of the right side.
            return isIntegerValue(b) ? QVariant(toBool(b)) : QVariant(toBool(b));
        }
        return applyOp(n.op, a, evaluate(*n.args[1], context), context);
    }
    // Both sides are evaluated, left first, before the operator is looked at, so an error on
    // either side ends the evaluation.
    const QVariant a = evaluate(*n.args[0], context);
    const QVariant b = evaluate(*n.args[1], context);
    switch (n.op) {
    case ExprNode::Add:
    case ExprNode::Subtract:
    case ExprNode::Multiply:
    case ExprNode::Divide:
    case ExprNode::IntDivide:
    case ExprNode::Modulo:
    case ExprNode::Xor:
        return applyOp(n.op, a, b, context);
    case ExprNode::Equal:
        // Comparisons go through compareValues rather than the script's operators.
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
    case ExprNode::In: {
        // <T."F"> in ['a', 'b']: one of the list; against a single value, equal to it.
        if (b.metaType().id() != QMetaType::QVariantList) return compareValues(a, b) == 0;
        const QVariantList items = b.toList();
        return std::any_of(items.cbegin(), items.cend(),
                           [&](const QVariant& v) { return compareValues(a, v) == 0; });
    }
    default:
        // An operator that is no binary one yields an invalid QVariant rather than an error.
        return {};
    }
}

} // namespace render
