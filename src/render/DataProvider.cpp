#include "DataProvider.h"

namespace render {

std::optional<QVariant> MasterRecord::value(const QString& field) const {
    for (const MasterRecord* r = this; r; r = r->parent) {
        for (qsizetype i = 0; i < r->fields.size(); ++i)
            if (r->fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
                return i < r->values.size() ? r->values.at(i) : QVariant();
    }
    return std::nullopt;
}

int DataCursor::indexOf(const QString& field) const {
    const QStringList names = fieldNames();
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names.at(i).compare(field, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

bool DataProvider::hasTable(const QString& table) const {
    for (const QString& t : tableNames())
        if (t.compare(table, Qt::CaseInsensitive) == 0) return true;
    return false;
}

RowsCursor::RowsCursor(QStringList fields, std::vector<QVariantList> rows)
    : m_fields(std::move(fields)), m_rows(std::move(rows)) {}

bool RowsCursor::next() {
    if (m_row + 1 >= static_cast<qsizetype>(m_rows.size())) {
        m_row = static_cast<qsizetype>(m_rows.size());
        return false;
    }
    ++m_row;
    return true;
}

QVariant RowsCursor::value(int index) const {
    if (m_row < 0 || m_row >= static_cast<qsizetype>(m_rows.size())) return {};
    const QVariantList& row = m_rows[static_cast<size_t>(m_row)];
    return index >= 0 && index < row.size() ? row.at(index) : QVariant();
}

} // namespace render
