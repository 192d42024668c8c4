/*
 * Evaluates report expressions and memo texts against sample data, for editor previews. A private
 * Context implements EvalContext. It builds the template from the report and resolves names in
 * turn: table fields through a DataScope over the given provider, system names to fixed first-page
 * values, variables by evaluating their stored expressions with cycle detection, and anything left
 * to a given or sample parameter. evaluate parses a single expression. evaluateText splits a memo
 * into literal and bracketed parts, formats each result and stops at the first part that fails.
 * Any EvalError thrown below becomes the Outcome's error text.
 */
#include "SampleEvaluator.h"

#include "DataScope.h"
#include "Expression.h"
#include "MemoText.h"
#include "ReportParameters.h"
#include "TemplateModel.h"
#include "Value.h"

#include <QHash>
#include <QSet>

namespace render {

// m_scope is declared after m_data and m_warnings, so it is destroyed before the provider and the
// warnings it was built from.
class SampleEvaluator::Context final : public EvalContext {
public:
    // An invalid now falls back to the current clock, so the Date, Time and Now names always have
    // a value.
    Context(const TfrxReport& report, std::unique_ptr<DataProvider> data, const QVariantMap& parameters,
            FormatSettings format, QDateTime now)
        : m_data(std::move(data)), m_format(std::move(format)),
          m_now(now.isValid() ? now : QDateTime::currentDateTime()) {
        RenderWarnings ignored; // what the template lacks shows in the run, not here
        // The template is built before the parameters, because ReportParameters reads it.
        m_template = ReportTemplate::build(report, ignored);
        m_parameters = ReportParameters(*m_template, parameters);
        m_scope = std::make_unique<DataScope>(*m_data, m_warnings);
    }

    const FormatSettings& formatSettings() const override { return m_format; }
    QDateTime now() const override { return m_now; }

    // For a table no scope serves, the lookup tries a variable named 'table.field', then one named
    // just the field, then, for an unquoted reference, a parameter named 'table.field'. Only if
    // all of these fail is the table reported as unknown.
    QVariant field(const QString& table, const QString& fieldName, bool unquoted) override {
        OpenTable* t = m_scope->find(table);
        if (!t) {
            if (std::optional<QVariant> v = variable(table + u'.' + fieldName)) return *v;
            if (std::optional<QVariant> v = variable(fieldName)) return *v;
            if (unquoted) return parameter(table + u'.' + fieldName);
            throw EvalError{WarningCause::UnknownTable,
                            QStringLiteral("no data source serves the table %1").arg(table)};
        }
        // An unknown field throws rather than returning an empty value, so the editor shows the
        // problem.
        const int index = t->fieldIndex(fieldName);
        if (index < 0)
            throw EvalError{WarningCause::UnknownField,
                            QStringLiteral("the table %1 has no field %2").arg(table, fieldName)};
        return t->value(index);
    }

    // The order is: page and line numbers, then Date, Time and Now, then variables, then a field
    // of the current table, then a parameter. A variable therefore hides a field with the same
    // name.
    QVariant name(const QString& n) override {
        const QString lower = n.toLower();
        // The first page of a one-page run, its first line.
        if (lower == u"page#" || lower == u"page" || lower == u"totalpages#" || lower == u"totalpages" ||
            lower == u"line#" || lower == u"line")
            return 1;
        if (lower == u"date") return m_now.date();
        if (lower == u"time") return m_now.time();
        if (lower == u"now") return m_now;
        if (std::optional<QVariant> v = variable(n)) return *v;
        if (!m_currentTable.isEmpty())
            if (OpenTable* t = m_scope->find(m_currentTable))
                if (const int index = t->fieldIndex(n); index >= 0) return t->value(index);
        // A function name written without arguments is an error rather than a sample parameter, so
        // a misplaced call gets reported.
        if (isKnownFunction(n) || isAggregateFunction(n))
            throw EvalError{WarningCause::UnknownVariable,
                            QStringLiteral("%1 is no field, variable or system value").arg(n)};
        return parameter(n);
    }

    // Over one record: the sum, least, greatest and average are its value, the count is one.
    QVariant aggregate(const ExprNode& call) override {
        // COUNT returns 1 whatever its arguments are.
        if (call.name.compare(u"COUNT", Qt::CaseInsensitive) == 0) return 1;
        if (call.args.empty())
            throw EvalError{WarningCause::ExpressionError,
                            QStringLiteral("%1 needs an expression").arg(call.name)};
        const ExprNode* e = call.args[0].get();
        // Unwraps nested one-element lists so the inner expression is evaluated as the record's
        // value. Any further arguments are ignored.
        while (e->kind == ExprNode::Kind::List && e->args.size() == 1)
            e = e->args[0].get();
        return render::evaluate(*e, *this);
    }

    // Given parameters win over template variables, and the first template variable whose name
    // matches case-insensitively decides. A variable with no stored expression is read as a
    // parameter of the same name.
    std::optional<QVariant> variable(const QString& name) {
        if (std::optional<QVariant> v = m_parameters.given(name)) return v;
        for (const ReportVariable& v : m_template->variables) {
            if (v.name.compare(name, Qt::CaseInsensitive) != 0) continue;
            if (!v.value.isValid()) return parameter(v.name);
            const QString key = v.name.toLower();
            if (const auto known = m_values.constFind(key); known != m_values.cend()) return *known;
            // A name already under evaluation means the variable reaches itself through a chain,
            // such as A = B + 1 with B = A. This is reported instead of recursing forever.
            if (m_evaluating.contains(key))
                throw EvalError{WarningCause::ExpressionError,
                                QStringLiteral("the variable %1 refers to itself").arg(v.name)};
            m_evaluating.insert(key);
            // The destructor runs on every exit, including a throw, so a variable never stays
            // marked as in progress, and the next top-level lookup evaluates afresh.
            struct Done {
                Context& c;
                QString key;
                ~Done() {
                    c.m_evaluating.remove(key);
                    // Kept while the outermost variable is evaluated: a chain naming one twice
                    // stays linear.
                    if (c.m_evaluating.isEmpty()) c.m_values.clear();
                }
            } done{*this, key};
            QVariant value = render::evaluate(*v.value.root(), *this);
            // Stored before done's destructor runs; for the outermost variable that destructor
            // then clears the whole memo.
            m_values.insert(key, value);
            return value;
        }
        return std::nullopt;
    }

    // Uses a given value if there is one, otherwise a sample value for the name.
    QVariant parameter(const QString& n) {
        if (std::optional<QVariant> v = m_parameters.given(n)) return *v;
        return m_parameters.sample(n);
    }

    std::unique_ptr<DataProvider> m_data;
    FormatSettings m_format;
    QDateTime m_now;
    std::unique_ptr<ReportTemplate> m_template;
    ReportParameters m_parameters;
    RenderWarnings m_warnings;
    std::unique_ptr<DataScope> m_scope;
    // Lowercased names of the variables being evaluated right now. m_values memoizes variable
    // values only for the length of one outermost lookup.
    QSet<QString> m_evaluating;
    QHash<QString, QVariant> m_values;
    QString m_currentTable;
};

SampleEvaluator::SampleEvaluator(const TfrxReport& report, std::unique_ptr<DataProvider> data,
                                 QVariantMap parameters, FormatSettings format, QDateTime now)
    : d(std::make_unique<Context>(report, std::move(data), parameters, std::move(format), now)) {}

SampleEvaluator::~SampleEvaluator() = default;

void SampleEvaluator::setCurrentTable(const QString& table) {
    d->m_currentTable = table;
}

// A parse error and an evaluation error both land in error with ok left false. On success, text is
// formatted with the context's settings.
SampleEvaluator::Outcome SampleEvaluator::evaluate(const QString& expression) {
    Outcome out;
    const Expression parsed = Expression::parse(expression);
    if (!parsed.isValid()) {
        out.error = parsed.errorString();
        return out;
    }
    try {
        out.value = render::evaluate(*parsed.root(), *d);
        out.text = toText(out.value, d->m_format);
        out.ok = true;
    } catch (const EvalError& e) {
        out.error = e.message;
    }
    return out;
}

SampleEvaluator::Outcome SampleEvaluator::evaluateText(const QString& text, const DisplayFormat* format) {
    Outcome out;
    // Literal parts are copied as they are. Each bracketed part is evaluated and printed, and
    // value holds the last result until the check at the end.
    const MemoTemplate memo = splitMemoText(text);
    int expressions = 0;
    for (const MemoPart& part : memo.parts) {
        if (!part.isExpression) {
            out.text += part.text;
            continue;
        }
        ++expressions;
        if (!part.expression.isValid()) {
            // Errors show the failing part's text in brackets, as in '[Total]: ...', and end the
            // run; text keeps what was built before that part.
            out.error = QStringLiteral("[%1]: %2").arg(part.text, part.expression.errorString());
            return out;
        }
        try {
            out.value = render::evaluate(*part.expression.root(), *d);
        } catch (const EvalError& e) {
            out.error = QStringLiteral("[%1]: %2").arg(part.text, e.message);
            return out;
        }
        // A part's own display format wins over the format argument; with neither, toText prints
        // the value. A format that cannot print the value fails the whole text with its reason.
        const DisplayFormat* shown = part.format ? &*part.format : format;
        QString why;
        const std::optional<QString> printed =
            shown ? shown->format(out.value, d->m_format, &why) : toText(out.value, d->m_format);
        if (!printed) {
            out.error = QStringLiteral("[%1]: %2").arg(part.text, why);
            return out;
        }
        out.text += *printed;
    }
    // The value of a text that is one expression alone; a mixed text has only its text.
    if (expressions != 1 || memo.parts.size() != 1) out.value = QVariant();
    out.ok = true;
    return out;
}

} // namespace render
