/*
 * Tests the throw-away PostgreSQL server in two ways. One test starts it, runs a script and a
 * query over its Unix socket, then stops it and checks that the postmaster and the folder are
 * gone. The other starts a second copy of this test binary, where a disabled test starts a server
 * and kills its own process with SIGKILL; the parent then waits for the watchdog to stop that
 * server and remove its folder. Both skip when no server programs are installed.
 */
#include "PostgresServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

// Alive: there, and not a zombie waiting to be reaped.
bool processAlive(qint64 pid) {
    // A missing stat file means the process is gone. The state letter sits two places after the
    // last ')', because the command name in parentheses may itself hold ')' or spaces: in "123
    // (postgres) Z ..." the ')' is at 13 and the state 'Z' at 15. A line with no ')', or one too
    // short to reach the state, counts as alive.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || close + 2 >= line.size() || line.at(close + 2) != 'Z';
}

// Polls every 50 ms and returns true as soon as done() holds; false once more than ms milliseconds
// have passed without it.
bool waitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) return false;
        QThread::msleep(50);
    }
    return true;
}

// Not wrapped in do/while, so the test's own semicolon ends the GTEST_SKIP statement, which
// returns from the test body.
#define SKIP_WITHOUT_POSTGRES()                                                                              \
    if (PostgresServer::binDir().isEmpty())                                                                  \
    GTEST_SKIP() << "PostgreSQL server not installed (scripts/install-deps.sh)"

TEST(PostgresServer, ServesQueriesOverItsSocketAndGoesAwayWhenStopped) {
    SKIP_WITHOUT_POSTGRES();
    PostgresServer server;
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    // Read while running, so the process can be checked after stop().
    const qint64 pid = server.serverPid();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(processAlive(pid));
    // Only the socket: nothing listens on TCP.
    EXPECT_TRUE(QFile::exists(server.socketDir() + QStringLiteral("/.s.PGSQL.5432")));
    // The non-ASCII name checks that text comes back unchanged through the connection.
    ASSERT_TRUE(server.execute("CREATE TABLE t (id integer, name text);\n"
                               "INSERT INTO t VALUES (1, 'Čćž'), (2, NULL);\n",
                               &error))
        << error.toStdString();
    {
        // Scoped so the connection and query are gone before removeDatabase, which Qt expects of a
        // connection it removes.
        QSqlDatabase db = server.connect("check", &error);
        ASSERT_TRUE(db.isOpen()) << error.toStdString();
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("SELECT name, current_setting('listen_addresses') FROM t ORDER BY id"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("Čćž"));
        // An empty listen_addresses is the server's own word that no TCP address is served.
        EXPECT_EQ(q.value(1).toString(), QString());
        ASSERT_TRUE(q.next());
        EXPECT_TRUE(q.value(0).isNull());
    }
    QSqlDatabase::removeDatabase("check");

    // Taken before stop(), which removes the folder.
    const QString dir = server.socketDir();
    server.stop();
    // Expected as soon as stop() returns, with no waiting, unlike the crash test below.
    EXPECT_FALSE(processAlive(pid));
    EXPECT_FALSE(QDir(dir).exists());
}

// Run by the next test in a process of its own, which it kills.
TEST(PostgresServerChild, DISABLED_StartsThenDies) {
    // The parent passes the output path here; run by hand, the variable is empty and the test
    // fails.
    const QString out = qEnvironmentVariable("ORLINDE_PG_CHILD_OUT");
    ASSERT_FALSE(out.isEmpty());
    auto* server = new PostgresServer; // never stopped: the process dies first
    QString error;
    ASSERT_TRUE(server->start(&error)) << error.toStdString();
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The pid and the socket folder, one per line, which is the format the parent reads back.
    file.write(QByteArray::number(server->serverPid()) + '\n' + QFile::encodeName(server->socketDir()));
    file.close();
    ::kill(::getpid(), SIGKILL);
}

TEST(PostgresServer, StopsWhenTheTestProcessDies) {
    SKIP_WITHOUT_POSTGRES();
    QTemporaryDir tmp;
    const QString out = tmp.filePath("child");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORLINDE_PG_CHILD_OUT", out);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // Runs this same binary with only the disabled child test selected.
    child.start(
        QCoreApplication::applicationFilePath(),
        {"--gtest_filter=PostgresServerChild.DISABLED_StartsThenDies", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(child.waitForFinished(120000));
    // SIGKILL ends the child, so Qt reports a crash rather than a normal exit.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const qint64 pid = file.readLine().trimmed().toLongLong();
    const QString dir = QFile::decodeName(file.readLine().trimmed());
    ASSERT_GT(pid, 0);
    // Allows up to 15 s for the watchdog to stop the server, then 5 s more for the folder to go.
    EXPECT_TRUE(waitUntil([&] { return !processAlive(pid); }, 15000)) << "server " << pid << " still running";
    EXPECT_TRUE(waitUntil([&] { return !QDir(dir).exists(); }, 5000)) << dir.toStdString();
}

} // namespace
