/*
 * Works out what kind of value each report parameter holds and serves the caller's values or
 * generated samples. The constructor walks every band condition, every memo expression and value
 * expression of each object, and every variable expression. A name is marked as a number where it
 * is computed with or compared to a number constant, and as a date where date functions or a date
 * format take it. Names are case-folded throughout. sample() builds a one-row sample table whose
 * field is typed by that kind and caches the value it produces. valueFromText and parseAssignment
 * turn "NAME=VALUE" text into typed values.
 */
#include "ReportParameters.h"

#include "SampleDataProvider.h"
#include "TemplateModel.h"

#include <QDateTime>
#include <QRegularExpression>

namespace render {

namespace {

using ParamKind = ReportParameters::Kind;

// The name a Name node or an unquoted A.B (variable B of category A) stands for.
std::optional<QString> parameterName(const ExprNode* n) {
    if (n->kind == ExprNode::Kind::Name) return n->name;
    // Only an unquoted Field node can be a parameter; a quoted table field is left alone.
    if (n->kind == ExprNode::Kind::Field && n->value.toString() == u"unquoted")
        return n->table + u'.' + n->name;
    return std::nullopt;
}

// Learns from how expressions use a name what kind of value it holds.
struct ParameterKindCollector {
    QHash<QString, ParamKind>& kinds;

    void mark(const ExprNode* n, ParamKind kind) {
        // Parentheses are unwrapped, so (X) marks X.
        while (n && n->kind == ExprNode::Kind::List && n->args.size() == 1)
            n = n->args[0].get();
        if (!n) return;
        if (std::optional<QString> name = parameterName(n)) {
            // A date use wins over a number use: dates compute as numbers too.
            ParamKind& k = kinds[name->toCaseFolded()];
            // A Date mark is never overwritten; otherwise the latest use decides.
            if (k != ParamKind::Date) k = kind;
            return;
        }
        // A number use passes into the operands of binary operators up to Modulo, so -(A * B)
        // marks both A and B.
        if (n->kind == ExprNode::Kind::Binary && kind == ParamKind::Number && n->op <= ExprNode::Modulo)
            for (const auto& a : n->args)
                mark(a.get(), kind);
    }

    void walk(const ExprNode* n) {
        if (!n) return;
        if (n->kind == ExprNode::Kind::Binary) {
            const bool arithmetic = n->op >= ExprNode::Subtract && n->op <= ExprNode::Modulo;
            auto isNumber = [](const ExprNode* a) {
                return a->kind == ExprNode::Kind::Constant && a->value.isValid() &&
                       a->value.typeId() != QMetaType::QString && a->value.typeId() != QMetaType::Bool;
            };
            // Add and comparisons mark their operands only beside a constant that is neither text
            // nor boolean: X = 5 marks X, while X = 'a' marks nothing.
            const bool comparedOrAddedToNumber =
                ((n->op >= ExprNode::Equal && n->op <= ExprNode::GreaterEqual) || n->op == ExprNode::Add) &&
                (isNumber(n->args[0].get()) || isNumber(n->args[1].get()));
            if (arithmetic || comparedOrAddedToNumber)
                for (const auto& a : n->args)
                    mark(a.get(), ParamKind::Number);
        } else if (n->kind == ExprNode::Kind::Unary && n->op == ExprNode::Negate) {
            mark(n->args[0].get(), ParamKind::Number);
        } else if (n->kind == ExprNode::Kind::Call && !n->args.empty()) {
            static const QStringList numberFirst{"SUM",        "AVG",       "MIN",   "MAX",   "INTTOSTR",
                                                 "FLOATTOSTR", "CURRTOSTR", "ROUND", "TRUNC", "INT",
                                                 "FRAC",       "ABS",       "SQRT"};
            static const QStringList dateFirst{
                "DATETOSTR",    "TIMETOSTR",       "DATETIMETOSTR", "YEAROF",      "MONTHOF",
                "DAYOF",        "DAYOFWEEK",       "INCMONTH",      "DAYSBETWEEN", "MONTHSBETWEEN",
                "YEARSBETWEEN", "STARTOFTHEMONTH", "ENDOFTHEMONTH", "DECODEDATE"};
            const QString f = n->name.toUpper();
            // Only the first argument of these functions is a number, but every argument of the
            // date functions is taken as a date.
            if (numberFirst.contains(f)) mark(n->args[0].get(), ParamKind::Number);
            if (dateFirst.contains(f))
                for (const auto& a : n->args)
                    mark(a.get(), ParamKind::Date);
            if (f == u"FORMATFLOAT" && n->args.size() > 1) mark(n->args[1].get(), ParamKind::Number);
            if (f == u"FORMATDATETIME" && n->args.size() > 1) mark(n->args[1].get(), ParamKind::Date);
        }
        // The walk goes into every child whether or not this node marked anything.
        for (const auto& a : n->args)
            walk(a.get());
    }

    void object(const TemplateObject& o) {
        for (const MemoPart& part : o.memo.parts) {
            if (!part.isExpression) continue;
            walk(part.expression.root());
            // A numeric or date display format marks the whole expression, so a memo showing
            // [Total] with a number format marks Total.
            if (o.format.kind == DisplayFormat::Kind::Numeric)
                mark(part.expression.root(), ParamKind::Number);
            if (o.format.kind == DisplayFormat::Kind::DateTime) mark(part.expression.root(), ParamKind::Date);
        }
        walk(o.valueExpression.root());
    }
};

const QString kParameterSampleTable = QStringLiteral("parameters");

} // namespace

ReportParameters::ReportParameters(const ReportTemplate& report, const QVariantMap& given) {
    // Given names are folded so that a later lookup matches whatever case the report uses.
    for (auto it = given.cbegin(); it != given.cend(); ++it)
        m_given.insert(it.key().toCaseFolded(), it.value());
    ParameterKindCollector kinds{m_kinds};
    for (const auto& page : report.pages)
        for (const auto& band : page->bands) {
            kinds.walk(band->condition.root());
            for (const TemplateObject& o : band->objects)
                kinds.object(o);
        }
    for (const ReportVariable& v : report.variables)
        kinds.walk(v.value.root());
}

std::optional<QVariant> ReportParameters::given(const QString& name) const {
    const auto it = m_given.constFind(name.toCaseFolded());
    if (it == m_given.cend()) return std::nullopt;
    return *it;
}

ReportParameters::Kind ReportParameters::kindOf(const QString& name) const {
    return m_kinds.value(name.toCaseFolded(), ParamKind::Text);
}

QVariant ReportParameters::sample(const QString& name) const {
    const QString key = name.toCaseFolded();
    // Cached in a mutable hash, so each use of one name prints the same sample.
    if (const auto it = m_samples.constFind(key); it != m_samples.cend()) return *it;
    // The sample rows' own choice by name, steered by the use.
    TableSchema schema{kParameterSampleTable, {name}, {}, {}};
    const Kind kind = kindOf(name);
    if (kind == ParamKind::Number) schema.numericFields << name;
    if (kind == ParamKind::Date) schema.dateFields << name;
    const SampleDataProvider samples({schema}, 1);
    return *m_samples.insert(key, samples.value(kParameterSampleTable, name, 0));
}

QVariant ReportParameters::valueFromText(const QString& text) {
    // At most 18 digits, which always fits a qint64. "007" and "+5" stay text.
    static const QRegularExpression integer(QStringLiteral("^-?(0|[1-9][0-9]{0,17})$"));
    // Digits are needed on both sides of the point, so ".5" and "5." stay text.
    static const QRegularExpression decimal(QStringLiteral("^-?(0|[1-9][0-9]*)\\.[0-9]+$"));
    if (integer.match(text).hasMatch()) return text.toLongLong();
    if (decimal.match(text).hasMatch()) return text.toDouble();
    static const QRegularExpression isoDate(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    if (isoDate.match(text).hasMatch()) {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        // A date of the right shape but impossible, such as one with month 13, fails here and ends
        // as text.
        if (d.isValid()) return d;
    }
    static const QRegularExpression isoDateTime(
        QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}[T ][0-9]{2}:[0-9]{2}(:[0-9]{2})?$"));
    if (isoDateTime.match(text).hasMatch()) {
        QString t = text;
        // A space between date and time is replaced by 'T' so that both spellings parse.
        t[10] = u'T';
        const QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
        if (dt.isValid()) return dt;
    }
    return text;
}

std::optional<std::pair<QString, QVariant>> ReportParameters::parseAssignment(const QString& text) {
    const qsizetype eq = text.indexOf(u'=');
    // This covers text with no '=' (−1) and text that starts with '='; an empty value after '='
    // still parses, as empty text.
    if (eq <= 0) return std::nullopt;
    const QString name = text.left(eq).trimmed();
    if (name.isEmpty()) return std::nullopt;
    return std::make_pair(name, valueFromText(text.mid(eq + 1)));
}

} // namespace render
