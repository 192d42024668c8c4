#pragma once

#include "DataProvider.h"
#include "TableSchema.h"

#include <QHash>

namespace render {

// Generated rows for tables known only by their field names, so that any template can be
// previewed with nothing connected. Values are chosen from the field name (dates for DATUM
// or Date, amounts for IZNOS, Total or Price, counts, codes, names, text) and are the same
// for the same seed. A detail table opened for a master record takes the master's values in
// the fields both share, so that keys match.
class SampleDataProvider : public DataProvider {
public:
    explicit SampleDataProvider(QList<TableSchema> tables, int rows = 10, quint64 seed = 1);

    QStringList tableNames() const override;
    std::unique_ptr<DataCursor> open(const QString& table, const MasterRecord* master,
                                     QString* error) override;

    // Adds a table, or fields to a known one.
    void addTable(const TableSchema& table);
    int rowCount() const { return m_rows; }

    // The value a generated row holds, by the field's name. salt tells apart the rows made for
    // different master records.
    QVariant value(const QString& table, const QString& field, int row, quint64 salt = 0) const;

private:
    QList<TableSchema> m_tables;
    QHash<QString, qsizetype> m_index; // folded name -> index in m_tables
    int m_rows;
    quint64 m_seed;
};

} // namespace render
