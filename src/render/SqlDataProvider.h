#pragma once

#include "DataConfig.h"
#include "DataProvider.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>

namespace render {

// Tables from a database through Qt SQL: each table read from the database table of its
// name (or its configured source), or from the configured query. Named parameters in a query
// (:KUPAC_ID) take the master record's values of the same name, bound, never spliced into
// the text. Rows are read forward-only, so that a long table streams.
class SqlDataProvider : public DataProvider {
public:
    // Takes over an open connection (its connection name is removed with the provider; every
    // cursor must be gone by then). tables: the configured tables this connection serves.
    SqlDataProvider(QSqlDatabase database, QList<DataTableConfig> tables);
    ~SqlDataProvider() override;
    SqlDataProvider(const SqlDataProvider&) = delete;
    SqlDataProvider& operator=(const SqlDataProvider&) = delete;

    // Opens an SQLite database file (read-only: a report never writes to its data). Nothing is
    // written beside it: a database with commits in its write-ahead log or a journal is read
    // from a private copy taken with them.
    static std::unique_ptr<SqlDataProvider> openSqlite(const QString& file, QList<DataTableConfig> tables,
                                                       QString* error);

    QStringList tableNames() const override;
    std::unique_ptr<DataCursor> open(const QString& table, const MasterRecord* master,
                                     QString* error) override;
    // Ordered by the database: the reading statement as a subquery, never changed (SqlOrder).
    std::unique_ptr<DataCursor> openOrdered(const QString& table, const MasterRecord* master,
                                            const QStringList& fields) override;

    // The named parameters of a query (":ID" -> "ID"), outside strings, comments and "::" casts.
    static QStringList queryParameters(const QString& query);

private:
    // What reads the table: its configured query, else all of its database table.
    QString statementFor(const QString& table) const;
    // Prepares and runs text with the master's values bound to the parameters of parametersOf.
    static bool run(QSqlQuery& query, const QString& text, const QString& parametersOf,
                    const MasterRecord* master);

    QSqlDatabase m_db;
    QString m_connectionName;
    QList<DataTableConfig> m_tables;
    QStringList m_dbTables;
    // The private copy read in place of a database with commits beside it; goes after m_db.
    std::unique_ptr<QTemporaryDir> m_copy;
};

// A unique name for a new Qt SQL connection.
QString newSqlConnectionName();

} // namespace render
