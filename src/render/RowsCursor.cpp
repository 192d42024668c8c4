/*
 * Walks rows held in memory. next moves one row forward and parks the position past the end once
 * the rows run out. value returns a cell of the current row, or an invalid QVariant when the row
 * or column is out of range.
 */
#include "RowsCursor.h"

namespace render {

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
