#pragma once

#include "DataProvider.h"
#include "DataTrust.h"
#include "DatabasePrompts.h"
#include "TableSchema.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace render {

// A data configuration: which source serves which table. Stored as JSON next to the report
// (report.fr3 -> report.data.json) or given on the command line:
//
//   {
//     "connections": [
//       {"name": "shop", "driver": "sqlite", "database": "shop.sqlite"},
//       {"name": "files", "driver": "csv", "folder": "csv"}
//     ],
//     "tables": [
//       {"name": "Customers", "connection": "shop", "source": "customer"},
//       {"name": "Orders", "connection": "shop",
//        "query": "SELECT * FROM orders WHERE customer_id = :ID"},
//       {"name": "Lines", "connection": "files", "master": "Orders",
//        "relation": [{"field": "ORDER_ID", "masterField": "ID"}]}
//     ],
//     "variables": {"Title": "Monthly report", "Period": "2024-01-31", "Rate": 1.5},
//     "sampleRows": 10, "seed": 1
//   }
//
// Paths are relative to the file's folder, and stay inside it unless the user allows more
// (DataTrust). A query's named parameters take the values of the
// master record's fields of the same name; a relation keeps the detail rows whose field equals
// the master's. Tables no connection serves get generated sample rows. The file holds no
// passwords: database servers take them from their own client settings.
struct DataConnectionConfig {
    QString name;
    QString driver;   // "sqlite", "csv"; other drivers may be registered
    QString database; // database file (sqlite) or name (servers)
    QString folder;   // csv: one Table.csv per table
    QString host;
    int port = 0;
    QString user;
    QString options; // driver connection options
};

struct DataRelation {
    QString field;       // in the detail table
    QString masterField; // in the master record
};

struct DataTableConfig {
    QString name;       // as the report names it
    QString connection; // which connection serves it
    QString source;     // the source's table (or file) name; the name when empty
    QString query;      // SQL instead of a whole table
    QString master;     // the table whose record filters this one
    QList<DataRelation> relation;
};

// The configured tables first, then the database's own that no configuration names.
QStringList configuredAndDatabaseTables(const QList<DataTableConfig>& configured,
                                        const QStringList& database);

struct DataConfig {
    QList<DataConnectionConfig> connections;
    QList<DataTableConfig> tables;
    // Report parameters and variables by name: text, numbers or true/false as written.
    QVariantMap variables;
    int sampleRows = 10;
    quint64 seed = 1;
    // Each data band's rows come sorted by the conditions of the groups over it, so that
    // unsorted data gives one group per value ("sortByGroups": true).
    bool sortByGroups = false;
    QString baseDir; // where relative paths start
    // What the user allows beyond the configuration's own folder; never read from the file.
    DataTrust trust;
    // Who a database asks for a password or an approval (null: nobody); never read from the
    // file, and must outlive the providers made from this configuration.
    DatabasePrompts* prompts = nullptr;

    static std::optional<DataConfig> fromJson(const QByteArray& json, const QString& baseDir, QString* error);
    static std::optional<DataConfig> readFile(const QString& path, QString* error);
    QByteArray toJson() const;
    // The variables as the engine takes them: text that is a number or an ISO date typed so.
    QVariantMap parameterValues() const;
    // The configuration file that belongs to a report: report.fr3 -> report.data.json.
    static QString pathForReport(const QString& reportFile);
};

// Makes the provider for a configuration: each table from its connection, the rest from
// sample rows for the given tables. Null with *error set when a connection cannot be made.
std::unique_ptr<DataProvider> createDataProvider(const DataConfig& config,
                                                 const QList<TableSchema>& sampleTables, QString* error);

// Makes a provider for one connection of a configuration, for the tables the configuration
// routes to it. Registered per driver name; "sqlite" and "csv" are built in.
using ConnectionFactory = std::function<std::unique_ptr<DataProvider>(
    const DataConnectionConfig& connection, const QList<DataTableConfig>& tables, const DataConfig& config,
    QString* error)>;
void registerConnectionDriver(const QString& driver, ConnectionFactory factory);

} // namespace render
