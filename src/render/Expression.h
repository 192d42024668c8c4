#pragma once

#include "FormatSettings.h"
#include "RenderWarning.h"
#include "script/FunctionContext.h"
#include "script/FunctionTable.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

namespace render {

// An expression of memo texts, group conditions and bar codes, read by the script's parser
// with its rules for texts: numbers, 'strings' (with '' and #13 character codes; "strings" too
// where no table name comes first), Table."Field" and <Table."Field">, names (variables and
// system values such as Page# and Date), + - * / div mod, comparisons (= <> < > <= >= in, also
// == and !=), and or xor not, parentheses, [lists] and function calls. "and" binds tighter
// than "or", comparisons tighter than both, as in most languages.
struct ExprNode {
    enum class Kind { Constant, Field, Name, Unary, Binary, Call, List };
    enum Op {
        Add,
        Subtract,
        Multiply,
        Divide,
        IntDivide,
        Modulo,
        Equal,
        NotEqual,
        Less,
        LessEqual,
        Greater,
        GreaterEqual,
        And,
        Or,
        Xor,
        Not,
        Negate,
        Plus,
        In
    };
    Kind kind = Kind::Constant;
    QVariant value; // Constant
    QString name;   // Field: the field; Name: the name; Call: the function
    QString table;  // Field: the table
    Op op = Add;    // Unary, Binary
    std::vector<std::unique_ptr<ExprNode>> args;
    int position = 0; // offset in the source
    int height = 1;   // levels of nodes from here down
};

// A parsed expression.
class Expression {
public:
    Expression() = default;
    static Expression parse(const QString& source);

    bool isValid() const { return m_root != nullptr; }
    const QString& errorString() const { return m_error; }
    const QString& source() const { return m_source; }
    const ExprNode* root() const { return m_root.get(); }

    // The calls of SUM, COUNT, AVG, MIN and MAX in it, in source order.
    std::vector<const ExprNode*> aggregateCalls() const;

private:
    QString m_source;
    QString m_error;
    std::shared_ptr<const ExprNode> m_root; // shared: compiled templates copy expressions freely
};

bool isAggregateFunction(const QString& name);

// Raised while evaluating; becomes a warning for the object being printed.
struct EvalError {
    WarningCause cause = WarningCause::ExpressionError;
    QString message;
};

// What an expression can see while it is evaluated. The functions of the language see the
// clock and the regional settings through it.
class EvalContext : public script::FunctionContext {
public:
    virtual const FormatSettings& formatSettings() const = 0;
    QDateTime now() const override = 0;
    // A field of a table's current record. Throws EvalError for an unknown table or field.
    // unquoted: written A.B rather than A."B" (then it may also name variable B of category A).
    virtual QVariant field(const QString& table, const QString& field, bool unquoted) = 0;
    // A name: system value, report variable, a table's field written without its table.
    // Throws EvalError when it is none of these.
    virtual QVariant name(const QString& name) = 0;
    // The value of an aggregate call (a node of a compiled expression).
    virtual QVariant aggregate(const ExprNode& call) = 0;
    // A function the language lacks, such as one the report's script declares; nullopt
    // when there is none of that name.
    virtual std::optional<QVariant> extraFunction(const QString& name, const QVariantList& args) {
        Q_UNUSED(name);
        Q_UNUSED(args);
        return std::nullopt;
    }
    // Something was evaluated with a substitute (a date clamped to the calendar's range).
    virtual void warn(WarningCause cause, const QString& message) {
        (void)cause;
        (void)message;
    }

    QString valueText(const QVariant& value) final;
    QString numberText(double value) final;
    QString formatNumber(const QString& picture, double value) final;
    QString formatDate(const QString& picture, const QDateTime& value) final;
    QString shortDateFormat() final;
    QString longTimeFormat() final;
    std::optional<QString> formatText(const QString& format, const QVariantList& args, QString* error) final;
    void functionWarning(const QString& message) final;
};

// Evaluates a parsed expression. Throws EvalError, also when the evaluation (with the
// variables it reaches) nests deeper than kMaxEvalDepth, takes more than kMaxEvalSteps nodes
// or builds a text longer than kMaxEvalText.
QVariant evaluate(const ExprNode& node, EvalContext& context);
inline constexpr int kMaxEvalDepth = 1500;
inline constexpr qint64 kMaxEvalSteps = 20'000'000;
inline constexpr qsizetype kMaxEvalText = script::kMaxTextLength;

// Calls a function of the language (not IIF or the aggregates) with evaluated arguments, set
// in place for var parameters; nullopt for a name it lacks. Throws EvalError.
std::optional<QVariant> callFunction(const QString& name, QVariantList& args, EvalContext& context);

// Functions the language has (not the aggregates), for the designer's lists and for warnings.
bool isKnownFunction(const QString& name);
QStringList knownFunctions();

} // namespace render
