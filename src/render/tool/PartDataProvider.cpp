/*
 * Lets one part of a split report see only its own records: open answers a top-level request (no
 * master record) for the split table, matched ignoring case, with a cursor over the rows held
 * here, and passes every other request to the source.
 */
#include "PartDataProvider.h"
#include "render/RowsCursor.h"

namespace rendertool {

PartDataProvider::PartDataProvider(render::DataProvider& source, QString table, QStringList fields,
                                   std::vector<QVariantList> rows)
    : m_source(source), m_table(std::move(table)), m_fields(std::move(fields)), m_rows(std::move(rows)) {}

std::unique_ptr<render::DataCursor>
PartDataProvider::open(const QString& table, const render::MasterRecord* master, QString* error) {
    if (!master && table.compare(m_table, Qt::CaseInsensitive) == 0)
        return std::make_unique<render::RowsCursor>(m_fields, m_rows);
    return m_source.open(table, master, error);
}

} // namespace rendertool
