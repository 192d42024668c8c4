#pragma once

#include "DataConfig.h"
#include "DataProvider.h"

#include <QSqlDatabase>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace render {

// Tables from a PostgreSQL database through Qt SQL's PostgreSQL driver. Each table is read
// from the configured query, or from the table of its name (or its configured source).
// Named parameters (:KUPAC_ID) take the master record's values, bound, never spliced into
// the text; a plain table with a declared relation is filtered the same way in the database.
// Rows stream (forward-only, one row at a time from the server). A server connection can
// stream one result at a time, so every open cursor has a connection of its own, taken from
// a small pool; a cursor closed before its end closes its connection, which stops the query
// on the server instead of reading the rest.
//
// Passwords are never part of the configuration: the client library takes them from the
// user's password file or PGPASSWORD (for servers the user approved); otherwise the password
// given to connect() is used.
//
// Every query runs in a read-only transaction of its own, under a time limit the user sets,
// and is one reading statement (SELECT, WITH, VALUES, TABLE): nothing it does outlives it.
struct PostgresSession {
    // Whether the client library may use PGPASSWORD and the password file for this server.
    bool clientCredentials = false;
    int statementTimeoutSeconds = DataTrust::kDefaultStatementTimeout; // 0: no limit
};

class PostgresDataProvider : public DataProvider {
public:
    ~PostgresDataProvider() override;
    PostgresDataProvider(const PostgresDataProvider&) = delete;
    PostgresDataProvider& operator=(const PostgresDataProvider&) = delete;

    // Connects (the first connection of the pool). Null with the server's own message in
    // *error when it cannot; *passwordRefused tells that a password is wanted or was wrong.
    static std::unique_ptr<PostgresDataProvider>
    connect(const DataConnectionConfig& connection, QList<DataTableConfig> tables, const QString& password,
            QString* error, bool* passwordRefused = nullptr, PostgresSession session = {});

    // Why a configured query may not run (empty when it may): it must be one statement that
    // reads.
    static QString queryProblem(const QString& query);

    QStringList tableNames() const override;
    std::unique_ptr<DataCursor> open(const QString& table, const MasterRecord* master,
                                     QString* error) override;
    // Ordered by the server: the reading statement as a subquery, never changed (SqlOrder).
    std::unique_ptr<DataCursor> openOrdered(const QString& table, const MasterRecord* master,
                                            const QStringList& fields) override;

    // Open connections (those of open cursors and idle ones).
    int connectionCount() const { return static_cast<int>(m_pool.size()); }

private:
    class Cursor;
    struct Pooled {
        QString name; // Qt SQL connection name
        bool busy = false;
    };

    PostgresDataProvider(DataConnectionConfig connection, QList<DataTableConfig> tables, QString password,
                         PostgresSession session);
    Pooled* openConnection(QString* error, bool* passwordRefused = nullptr);
    Pooled* takeConnection(QString* error);
    // Closes a connection whose query still streams, and forgets it.
    void dropConnection(Pooled* connection);
    const DataTableConfig* configFor(const QString& table) const;
    // order: the fields to have the server order the rows by (null when not wanted); then null
    // when it cannot.
    std::unique_ptr<DataCursor> openTable(const QString& table, const MasterRecord* master,
                                          const QStringList* order, QString* error);

    DataConnectionConfig m_connection;
    QList<DataTableConfig> m_tables;
    QString m_password; // in memory only
    PostgresSession m_session;
    std::vector<std::unique_ptr<Pooled>> m_pool;
    QStringList m_dbTables;
};

// The driver behind "driver": "postgresql" in a data configuration. The client's own passwords
// go only to a server trust allows; for another, prompts (when given) may approve it for good.
// Asks prompts (when given, and only on the thread that owns the application) for a password
// the client's own settings do not give; a password given once is kept for the rest of the
// session, in memory.
std::unique_ptr<DataProvider> openPostgresConnection(const DataConnectionConfig& connection,
                                                     const QList<DataTableConfig>& tables,
                                                     const DataTrust& trust, DatabasePrompts* prompts,
                                                     QString* error);

// Forgets the passwords given in this session.
void forgetPostgresPasswords();

} // namespace render
