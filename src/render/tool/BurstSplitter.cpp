/*
 * Splits one table's records into parts by the value of a --split-by expression, and names each
 * part from a --name text. create() parses both and finds the single table the expression reads.
 * open() starts a cursor on that table and reads one record ahead. Each next() call gathers the
 * following run of records whose key compares equal to the first one's, then evaluates the name
 * against that part's first record. Records group only while consecutive, so equal keys apart in
 * the table make separate parts.
 */
#include "BurstSplitter.h"

#include "OutputNames.h"
#include "render/TemplateModel.h"
#include "render/Value.h"

namespace rendertool {

namespace {

// The tables the fields of an expression name.
void collectTables(const render::ExprNode& node, QStringList& tables) {
    // Compared without case, so <Customers."Id"> and <customers."Name"> count as one table.
    if (node.kind == render::ExprNode::Kind::Field && !tables.contains(node.table, Qt::CaseInsensitive))
        tables << node.table;
    for (const auto& arg : node.args)
        if (arg) collectTables(*arg, tables);
}

} // namespace

// Sees the split table's fields in one record, and nothing else of the report.
class BurstSplitter::RowContext final : public render::EvalContext {
public:
    // Holds references, so it must not outlive the single evaluate() call that makes it.
    RowContext(const BurstSplitter& s, const QVariantList& row) : m_splitter(s), m_row(row) {}
    const render::FormatSettings& formatSettings() const override { return m_format; }
    QDateTime now() const override { return m_splitter.m_now; }
    QVariant field(const QString& table, const QString& field, bool) override {
        // A field of any other table raises an error, which evaluate() turns into an error string.
        if (table.compare(m_splitter.m_table, Qt::CaseInsensitive) != 0)
            throw render::EvalError{
                render::WarningCause::UnknownTable,
                QStringLiteral("only fields of %1 can be used here").arg(m_splitter.m_table)};
        return name(field);
    }
    QVariant name(const QString& name) override {
        // Values are found by position in m_fields; a row shorter than the field list gives a null
        // value.
        for (qsizetype j = 0; j < m_splitter.m_fields.size(); ++j)
            if (m_splitter.m_fields.at(j).compare(name, Qt::CaseInsensitive) == 0)
                return j < m_row.size() ? m_row.at(j) : QVariant();
        throw render::EvalError{render::WarningCause::UnknownField,
                                QStringLiteral("the table %1 has no field %2").arg(m_splitter.m_table, name)};
    }
    QVariant aggregate(const render::ExprNode& call) override {
        // Aggregates are refused, since only one record is visible.
        throw render::EvalError{render::WarningCause::ExpressionError,
                                QStringLiteral("%1 cannot be used here").arg(call.name)};
    }

private:
    const BurstSplitter& m_splitter;
    const QVariantList& m_row;
    render::FormatSettings m_format;
};

std::unique_ptr<BurstSplitter> BurstSplitter::create(const QString& splitBy, const QString& nameText,
                                                     QString* error) {
    auto s = std::unique_ptr<BurstSplitter>(new BurstSplitter);
    // Written as a memo shows it, [<Customers."Id">], or bare.
    QString source = splitBy.trimmed();
    // Strips one outer pair of brackets: "[<Customers."Id">]" becomes <Customers."Id">.
    if (source.startsWith(u'[') && source.endsWith(u']')) source = source.mid(1, source.size() - 2);
    s->m_splitBy = render::Expression::parse(source);
    if (!s->m_splitBy.isValid()) {
        *error = QStringLiteral("--split-by %1: %2").arg(splitBy, s->m_splitBy.errorString());
        return nullptr;
    }
    QStringList tables;
    collectTables(*s->m_splitBy.root(), tables);
    // A constant expression, with no table, is refused, and so is one reading two tables.
    if (tables.size() != 1) {
        *error = QStringLiteral("--split-by %1: the expression must use the fields of one table, "
                                "as in <Customers.\"Id\">")
                     .arg(splitBy);
        return nullptr;
    }
    s->m_table = tables.first();
    s->m_name = render::splitMemoText(nameText);
    // Name expressions are checked now, so a bad --name fails before any record is read.
    for (const render::MemoPart& p : s->m_name.parts)
        if (p.isExpression && !p.expression.isValid()) {
            *error = QStringLiteral("--name %1: %2").arg(nameText, p.expression.errorString());
            return nullptr;
        }
    // One timestamp, so now() gives every part the same value.
    s->m_now = QDateTime::currentDateTime();
    return s;
}

bool BurstSplitter::fitsReport(const render::ReportTemplate& report, QString* error) const {
    for (const auto& page : report.pages) {
        // Only master bands on top-level pages count; subreport pages are skipped.
        if (page->isSubreportTarget) continue;
        for (const render::TemplateBand* band : page->masters)
            if (band->dataSetName.compare(m_table, Qt::CaseInsensitive) == 0) return true;
    }
    *error =
        QStringLiteral("--split-by: no top-level data band of the report reads the table %1").arg(m_table);
    return false;
}

bool BurstSplitter::open(render::DataProvider& data, QString* error) {
    m_cursor = data.open(m_table, nullptr, error);
    if (!m_cursor) return false;
    // The cursor's field order is the order RowContext maps names to.
    m_fields = m_cursor->fieldNames();
    // Reads the first record ahead; an empty table still opens, with nothing pending.
    return fetch();
}

bool BurstSplitter::fetch() {
    // Cleared first, so that at the end of the table or on an error nothing is pending.
    m_pending.reset();
    m_pendingKey.reset();
    if (!m_cursor->next()) {
        m_error = m_cursor->errorString();
        // Reaching the end succeeds only when the cursor reports no error.
        return m_error.isEmpty();
    }
    QVariantList row;
    row.reserve(m_fields.size());
    for (int i = 0; i < m_fields.size(); ++i)
        row.append(m_cursor->value(i));
    QString error;
    std::optional<QVariant> key = evaluate(*m_splitBy.root(), row, &error);
    // A key that cannot be evaluated is kept in m_error, which stops next().
    if (!key) {
        m_error = QStringLiteral("--split-by %1: %2").arg(m_splitBy.source(), error);
        return false;
    }
    m_pending = std::move(row);
    m_pendingKey = std::move(key);
    return true;
}

std::optional<QVariant> BurstSplitter::evaluate(const render::ExprNode& node, const QVariantList& row,
                                                QString* error) {
    RowContext context(*this, row);
    try {
        return render::evaluate(node, context);
    } catch (const render::EvalError& e) {
        *error = e.message;
        return std::nullopt;
    }
}

std::optional<BurstPart> BurstSplitter::next() {
    // Nothing more after the end of the table or an error.
    if (!m_pending || !m_error.isEmpty()) return std::nullopt;
    BurstPart part;
    part.number = ++m_parts;
    part.key = *m_pendingKey;
    part.fields = m_fields;
    // Groups consecutive records whose keys compare equal to the part's first key.
    while (m_pending && render::compareValues(*m_pendingKey, part.key) == 0) {
        part.rows.push_back(std::move(*m_pending));
        // On an error, the records gathered for this part are dropped; the caller then finds
        // errorString() set.
        if (!fetch()) return std::nullopt;
    }
    const render::FormatSettings format;
    for (const render::MemoPart& p : m_name.parts) {
        if (!p.isExpression) {
            part.name += p.text;
            continue;
        }
        QString error;
        // The name is evaluated against the part's first record.
        const std::optional<QVariant> v = evaluate(*p.expression.root(), part.rows.front(), &error);
        if (!v) {
            // The loop stops at the first failing part; the caller then names the output "part-N".
            part.error = QStringLiteral("--name: [%1]: %2").arg(p.text, error);
            break;
        }
        // Values pass through safeValue(); the literal text of the name does not.
        part.name += OutputNames::safeValue(render::toText(*v, format));
    }
    return part;
}

} // namespace rendertool
