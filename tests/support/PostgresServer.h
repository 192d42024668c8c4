#pragma once

#include <QSqlDatabase>
#include <QString>

// A throw-away PostgreSQL server for tests: a new cluster in a temporary folder that listens
// on a Unix socket only (no TCP port to collide with), with one superuser and no password.
// The server programs refuse to run as root, so under root the cluster belongs to "nobody".
// stop() (and the destructor) stops the server and removes the folder; a watchdog does the
// same if the test process dies first, so a crashed test leaves no server behind.
class PostgresServer {
public:
    PostgresServer() = default;
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // The folder of initdb / pg_ctl of the newest installed server, or empty.
    static QString binDir();

    // Makes the cluster and starts the server; false with *error set on failure.
    bool start(QString* error);
    void stop();
    bool isRunning() const { return m_running; }

    QString socketDir() const { return m_dir; }
    QString dataDir() const;
    static QString user() { return QStringLiteral("orlinde"); }
    static QString database() { return QStringLiteral("postgres"); }
    // The postmaster's process id while running.
    qint64 serverPid() const;

    // A Qt SQL connection to the server (driver QPSQL), open, or invalid with *error set.
    QSqlDatabase connect(const QString& connectionName, QString* error) const;
    // From now on connections need this password (SCRAM over the socket).
    bool requirePassword(const QString& password, QString* error);
    // What the server wrote to its log so far.
    QString serverLog() const;
    // Runs SQL statements (separated by ";" at line ends) through a connection of its own.
    bool execute(const QString& script, QString* error) const;

private:
    bool run(const QString& program, const QStringList& arguments, QString* error) const;
    void startWatchdog();

    QString m_dir;
    bool m_running = false;
};
