/*
 * Starts a throwaway PostgreSQL cluster for tests in a fresh temporary folder and runs SQL on it
 * over a Unix socket in that folder. start finds the newest server programs, runs initdb and
 * pg_ctl, then launches a detached shell watchdog that stops the server and deletes the folder if
 * the test process dies first; stop does the same on an orderly end. An empty m_dir means there is
 * nothing to clean up. Under root, server programs run as an unprivileged user through runuser.
 */
#include "PostgresServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

namespace {

// The unprivileged user the server runs as when the tests run as root.
constexpr const char* kServerUser = "nobody";

bool runsAsRoot() {
    return ::geteuid() == 0;
}

} // namespace

QString PostgresServer::binDir() {
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList entries = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Sorts version folders numerically, highest first, so the newest version with both initdb and
    // pg_ctl wins; a folder name that is not a number counts as 0.
    std::sort(entries.begin(), entries.end(),
              [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& version : entries) {
        const QString bin = versions.filePath(version + QStringLiteral("/bin"));
        if (QFile::exists(bin + QStringLiteral("/initdb")) && QFile::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    return {};
}

PostgresServer::~PostgresServer() {
    stop();
}

QString PostgresServer::dataDir() const {
    return m_dir + QStringLiteral("/data");
}

bool PostgresServer::run(const QString& program, const QStringList& arguments, QString* error) const {
    QProcess process;
    // Merges stderr into stdout so the failure message can quote all of the program's output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (runsAsRoot())
        process.start(QStringLiteral("runuser"),
                      QStringList{QStringLiteral("-u"), QString::fromLatin1(kServerUser),
                                  QStringLiteral("--"), program} +
                          arguments);
    else
        process.start(program, arguments);
    // A run fails on a 60 second timeout, a crash or a nonzero exit code; error may be null.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("%1 failed: %2 %3")
                         .arg(QFileInfo(program).fileName(), process.errorString(),
                              QString::fromLocal8Bit(process.readAll()).trimmed());
        return false;
    }
    return true;
}

bool PostgresServer::start(QString* error) {
    const QString bin = binDir();
    if (bin.isEmpty()) {
        *error = QStringLiteral("PostgreSQL server programs not found under /usr/lib/postgresql");
        return false;
    }
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/orlinde-pg-XXXXXX"));
    if (!dir.isValid()) {
        *error = dir.errorString();
        return false;
    }
    dir.setAutoRemove(false); // stop() removes it, or the watchdog
    m_dir = dir.path();
    // The server does not run as root, so the folder goes to the unprivileged user first; on
    // failure the folder is removed.
    if (runsAsRoot()) {
        const passwd* pw = ::getpwnam(kServerUser);
        if (!pw || ::chown(QFile::encodeName(m_dir).constData(), pw->pw_uid, pw->pw_gid) != 0) {
            *error = QStringLiteral("cannot give %1 to user %2").arg(m_dir, QString::fromLatin1(kServerUser));
            QDir(m_dir).removeRecursively();
            m_dir.clear();
            return false;
        }
    }
    // No fsync anywhere: the cluster lives for one test run.
    const bool made =
        run(bin + QStringLiteral("/initdb"),
            {QStringLiteral("-D"), dataDir(), QStringLiteral("-A"), QStringLiteral("trust"),
             QStringLiteral("-U"), user(), QStringLiteral("-E"), QStringLiteral("UTF8"),
             QStringLiteral("--locale=C"), QStringLiteral("--no-sync"), QStringLiteral("--no-instructions")},
            error);
    // The socket goes into m_dir and listen_addresses is empty, so no TCP port is opened; -F turns
    // fsync off.
    const QString options = QStringLiteral("-k '%1' -c listen_addresses='' -F -c full_page_writes=off "
                                           "-c max_connections=20 -c shared_buffers=16MB")
                                .arg(m_dir);
    // -w with -t 30 makes pg_ctl return only once the server is up or 30 seconds have passed.
    if (!made ||
        !run(bin + QStringLiteral("/pg_ctl"),
             {QStringLiteral("-D"), dataDir(), QStringLiteral("-l"), m_dir + QStringLiteral("/server.log"),
              QStringLiteral("-o"), options, QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("30"),
              QStringLiteral("start")},
             error)) {
        // m_dir is cleared so a later stop() has nothing to do.
        QDir(m_dir).removeRecursively();
        m_dir.clear();
        return false;
    }
    m_running = true;
    startWatchdog();
    return true;
}

void PostgresServer::startWatchdog() {
    // Waits while this process lives and the cluster is there; if the process goes first,
    // stops the server and removes the folder.
    const QString script = QStringLiteral(
        "while [ -d /proc/$1 ] && [ -d \"$2/data\" ]; do sleep 0.3; done; "
        "if [ -d \"$2/data\" ]; then \"$3/pg_ctl\" -D \"$2/data\" -m immediate stop; rm -rf \"$2\"; fi");
    // The script sees "watchdog" as $0, the test's pid as $1, the folder as $2 and the bin folder
    // as $3. When stop() removes the folder first, the loop ends and the script does nothing.
    QStringList arguments{QStringLiteral("-c"),
                          script,
                          QStringLiteral("watchdog"),
                          QString::number(QCoreApplication::applicationPid()),
                          m_dir,
                          binDir()};
    QString program = QStringLiteral("sh");
    if (runsAsRoot()) {
        arguments = QStringList{QStringLiteral("-u"), QString::fromLatin1(kServerUser), QStringLiteral("--"),
                                program} +
                    arguments;
        program = QStringLiteral("runuser");
    }
    // Detached, so it outlives this process; nothing waits for it.
    QProcess::startDetached(program, arguments, QStringLiteral("/"));
}

qint64 PostgresServer::serverPid() const {
    QFile pidFile(dataDir() + QStringLiteral("/postmaster.pid"));
    // Gives 0 when the server is not running or the pid file cannot be read; otherwise the pid
    // from the file's first line.
    if (!m_running || !pidFile.open(QIODevice::ReadOnly)) return 0;
    return pidFile.readLine().trimmed().toLongLong();
}

void PostgresServer::stop() {
    // A second call, or one after a failed start, returns here.
    if (m_dir.isEmpty()) return;
    // Immediate mode skips a clean shutdown; a failure is ignored and the folder is removed
    // anyway.
    if (m_running)
        run(binDir() + QStringLiteral("/pg_ctl"),
            {QStringLiteral("-D"), dataDir(), QStringLiteral("-m"), QStringLiteral("immediate"),
             QStringLiteral("-w"), QStringLiteral("stop")},
            nullptr);
    m_running = false;
    QDir(m_dir).removeRecursively();
    m_dir.clear();
}

QSqlDatabase PostgresServer::connect(const QString& connectionName, QString* error) const {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    // A host name that is a folder makes the client connect through the Unix socket in it.
    db.setHostName(m_dir);
    db.setUserName(user());
    db.setDatabaseName(database());
    // On failure the connection is unregistered and an invalid handle returned, which callers test
    // with isValid or isOpen.
    if (!db.open()) {
        if (error) *error = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
    }
    return db;
}

bool PostgresServer::execute(const QString& script, QString* error) const {
    const QString name = QStringLiteral("orlinde-pg-setup");
    bool ok = true;
    {
        QSqlDatabase db = connect(name, error);
        if (!db.isValid()) return false;
        QSqlQuery query(db);
        // Splits at a semicolon followed by whitespace holding a newline, so each statement must
        // end its line with ';'. Pieces run without their semicolon, and the first failure stops
        // the rest.
        for (const QString& statement :
             script.split(QRegularExpression(QStringLiteral(";\\s*\\n")), Qt::SkipEmptyParts)) {
            if (statement.trimmed().isEmpty()) continue;
            if (!query.exec(statement)) {
                if (error) *error = query.lastError().text() + QStringLiteral(" in: ") + statement;
                ok = false;
                break;
            }
        }
    }
    // db and query are destroyed at the end of the block above, so the connection is no longer in
    // use when it is removed.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool PostgresServer::requirePassword(const QString& password, QString* error) {
    // ALTER ROLE takes no parameters: the test's own literal is quoted here.
    QString quoted = password;
    // Doubling single quotes keeps the password inside the SQL literal.
    quoted.replace(u'\'', QStringLiteral("''"));
    if (!execute(QStringLiteral("ALTER ROLE %1 PASSWORD '%2';\n").arg(user(), quoted), error)) return false;
    QFile hba(dataDir() + QStringLiteral("/pg_hba.conf"));
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error) *error = hba.errorString();
        return false;
    }
    // Replaces the whole file, so every local connection now needs a SCRAM password.
    hba.write("local all all scram-sha-256\n");
    hba.close();
    if (!run(binDir() + QStringLiteral("/pg_ctl"),
             {QStringLiteral("-D"), dataDir(), QStringLiteral("reload")}, error))
        return false;
    // The server rereads its settings on a signal: wait until a connection without the
    // password is refused.
    for (int i = 0; i < 100; ++i) {
        // Up to 100 tries 50 ms apart, about five seconds, before giving up.
        const QString name = QStringLiteral("orlinde-pg-probe");
        bool open = false;
        {
            QString ignored;
            open = connect(name, &ignored).isOpen();
        }
        QSqlDatabase::removeDatabase(name);
        if (!open) return true;
        QThread::msleep(50);
    }
    if (error) *error = QStringLiteral("the server still lets connections in without a password");
    return false;
}

QString PostgresServer::serverLog() const {
    QFile log(m_dir + QStringLiteral("/server.log"));
    // Empty when the log cannot be read.
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
}
