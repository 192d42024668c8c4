#pragma once

#include "DataProvider.h"

#include <QHash>

namespace render {

// Tables from a folder of CSV files, one Table.csv per table: UTF-8, a header row with the
// field names, fields separated by commas and quoted as RFC 4180 has it (a quote inside a
// quoted field is doubled, quoted fields may hold commas and line breaks). Values are
// text; the engine reads numbers and dates out of them where an expression needs one.
class CsvDataProvider : public DataProvider {
public:
    // files: table name -> file name in the folder, for tables whose file is named otherwise.
    explicit CsvDataProvider(QString folder, QHash<QString, QString> files = {});

    QStringList tableNames() const override;
    std::unique_ptr<DataCursor> open(const QString& table, const MasterRecord* master,
                                     QString* error) override;

private:
    QString fileFor(const QString& table) const;

    QString m_folder;
    QHash<QString, QString> m_files; // folded table name -> file name
};

} // namespace render
