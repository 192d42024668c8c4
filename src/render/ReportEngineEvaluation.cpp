/*
 * Turns the names met while an expression is evaluated into values: fields of open tables, report
 * variables, system values such as the page number and the date, objects and globals of the
 * report's code, and last of all report parameters. field() and name() are the entry points the
 * evaluator calls. Both fall through to variable() and then to parameter(), which returns the
 * caller's value or a sample along with a warning. variable() evaluates a declared variable's
 * expression only when it is named. It keeps a cache and a set of the variables under way that
 * last only while the outermost variable is being evaluated.
 */
#include "ReportEngineImpl.h"

#include "Value.h"

namespace render {

// ---- evaluation ----------------------------------------------------------------------------

QVariant ReportEngine::Impl::field(const QString& table, const QString& fieldName, bool unquoted) {
    // Null when no open table has this name, which sends the reference down the fallback chain
    // below.
    OpenTable* t = m_scope->find(table);
    if (!t) {
        // An unquoted A.B that is no table may be variable B of category A.
        if (std::optional<QVariant> v = variable(table + u'.' + fieldName)) return *v;
        if (std::optional<QVariant> v = variable(fieldName)) return *v;
        // A property of an object of the report's code: DateEdit1.Date of a dialog.
        if (m_script && unquoted)
            if (std::optional<QVariant> v = m_script->member(table, fieldName)) return *v;
        // Only an unquoted reference may become a parameter; a quoted one with an unknown table
        // throws.
        if (unquoted) return parameter(table + u'.' + fieldName);
        throw EvalError{WarningCause::UnknownTable,
                        QStringLiteral("no data source serves the table %1").arg(table)};
    }
    const int index = t->fieldIndex(fieldName);
    if (index < 0)
        throw EvalError{WarningCause::UnknownField,
                        QStringLiteral("the table %1 has no field %2").arg(table, fieldName)};
    return t->value(index);
}

// The lookup order is the script's own variable, then the caller's value, then the template's
// declared variables matched case-insensitively; nullopt when none of these has the name.
std::optional<QVariant> ReportEngine::Impl::variable(const QString& name) {
    if (m_script)
        if (std::optional<QVariant> v = m_script->variable(name)) return v;
    // What the caller gives wins over the template's own value, as a host program's would.
    if (std::optional<QVariant> v = m_parameters.given(name)) return v;
    for (const ReportVariable& v : m_template->variables) {
        if (v.name.compare(name, Qt::CaseInsensitive) != 0) continue;
        // Declared without a value: the host program supplies it.
        if (!v.value.isValid()) return parameter(v.name);
        // The cycle set and the cache both use the lower-cased name, so references that differ
        // only in case share one entry.
        const QString key = v.name.toLower();
        if (const auto known = m_variableValues.constFind(key); known != m_variableValues.cend())
            return *known;
        // With X = Y + 1 and Y = X, evaluating X reaches X again here and throws instead of
        // recursing forever.
        if (m_evaluatingVariables.contains(key))
            throw EvalError{WarningCause::ExpressionError,
                            QStringLiteral("the variable %1 refers to itself").arg(v.name)};
        // This runs before the key is inserted and before Done exists, so a StopRun thrown here
        // leaves the set untouched.
        checkBudget();
        m_evaluatingVariables.insert(key);
        // Done's destructor runs on a normal return and on an exception from evaluate alike, so
        // the key always leaves the set.
        struct Done {
            Impl& e;
            QString key;
            ~Done() {
                e.m_evaluatingVariables.remove(key);
                // Values hold only while the outermost variable is evaluated: records move on.
                if (e.m_evaluatingVariables.isEmpty()) e.m_variableValues.clear();
            }
        } done{*this, key};
        QVariant value = evaluate(*v.value.root(), *this);
        m_variableValues.insert(key, value);
        return value;
    }
    return std::nullopt;
}

// The order decides what is shadowed: a variable or field called "page" is never reached. After
// the system names come variables, then fields of the open runs, then the script's globals and its
// argument-less functions.
QVariant ReportEngine::Impl::name(const QString& n) {
    const QString lower = n.toLower();
    if (lower == u"page#" || lower == u"page") return m_pageNumber;
    // The counting pass does not know the total yet, so it reports the current page number in its
    // place.
    if (lower == u"totalpages#" || lower == u"totalpages") return m_counting ? m_pageNumber : m_totalPages;
    if (lower == u"line#" || lower == u"line") return m_runs.empty() ? 0 : m_runs.back()->table->line;
    if (lower == u"date") return m_now.date();
    if (lower == u"time") return m_now.time();
    if (lower == u"now") return m_now;
    if (std::optional<QVariant> v = variable(n)) return *v;
    // A field of a table being read, written without its table.
    for (auto it = m_runs.rbegin(); it != m_runs.rend(); ++it) {
        const int index = (*it)->table->fieldIndex(n);
        if (index >= 0) return (*it)->table->value(index);
    }
    if (m_script) {
        if (std::optional<QVariant> v = m_script->global(n)) return *v;
        if (std::optional<QVariant> v = m_script->function(n, {})) return *v;
    }
    // A bare function or aggregate name is an error here and is never treated as a parameter.
    if (isKnownFunction(n) || isAggregateFunction(n))
        throw EvalError{WarningCause::UnknownVariable,
                        QStringLiteral("%1 is no field, variable or system value").arg(n)};
    return parameter(n);
}

// Each call that finds no given value adds a warning and returns the cached sample.
QVariant ReportEngine::Impl::parameter(const QString& n) {
    if (std::optional<QVariant> v = m_parameters.given(n)) return *v;
    const QVariant sample = m_parameters.sample(n);
    m_warnings.add({WarningCause::UnknownVariable, QString(), n,
                    QStringLiteral("the report parameter %1 has no value; a sample value (%2) is printed "
                                   "(give one with --set %1=VALUE or in the data configuration)")
                        .arg(n, toText(sample, m_options.format))});
    return sample;
}

} // namespace render
