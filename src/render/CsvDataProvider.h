#pragma once

#include "DataProvider.h"

#include <QHash>
#include <functional>
#include <optional>

namespace render {

// Tables from a folder of CSV files, one Table.csv per table: UTF-8, a header row with the
// field names, fields separated by commas and quoted as RFC 4180 has it (a quote inside a
// quoted field is doubled, quoted fields may hold commas and line breaks). Values are
// text; the engine reads numbers and dates out of them where an expression needs one.
class CsvDataProvider : public DataProvider {
public:
    // A field is kept up to this many characters (what a memo prints at most); the rest is
    // skipped as it is read, with a warning.
    static constexpr qsizetype kMaxFieldLength = 1'000'000;

    // The file to read for a path, or nothing with *error set when it may not be read.
    using PathCheck = std::function<std::optional<QString>(const QString& path, QString* error)>;

    // files: table name -> file name in the folder, for tables whose file is named otherwise.
    // check: applied to every file before it is opened.
    explicit CsvDataProvider(QString folder, QHash<QString, QString> files = {}, PathCheck check = {});

    QStringList tableNames() const override;
    std::unique_ptr<DataCursor> open(const QString& table, const MasterRecord* master,
                                     QString* error) override;

private:
    QString fileFor(const QString& table) const;

    QString m_folder;
    QHash<QString, QString> m_files; // folded table name -> file name
    PathCheck m_check;
};

} // namespace render
