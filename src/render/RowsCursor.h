/*
 * Declares a DataCursor over rows held in memory. The position starts at -1, so next must be
 * called before the first value can be read.
 */
#pragma once

#include "DataProvider.h"

#include <QStringList>
#include <QVariant>
#include <vector>

namespace render {

// A cursor over rows held in memory.
class RowsCursor : public DataCursor {
public:
    RowsCursor(QStringList fields, std::vector<QVariantList> rows);
    QStringList fieldNames() const override { return m_fields; }
    bool next() override;
    QVariant value(int index) const override;

private:
    QStringList m_fields;
    std::vector<QVariantList> m_rows;
    qsizetype m_row = -1;
};

} // namespace render
