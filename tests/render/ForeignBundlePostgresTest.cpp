#include "ForeignBundle.h"
#include "PostgresTestServer.h"
#include "render/DataConfig.h"
#include "render/PostgresDataProvider.h"

#include <QSqlQuery>

using namespace foreignbundle;
using postgrestest::connectionTo;

namespace {

int victimRows(const PostgresServer& server) {
    QString error;
    int rows = -1;
    {
        QSqlDatabase db = server.connect("count-victims", &error);
        QSqlQuery q(db);
        if (q.exec("SELECT count(*) FROM victim") && q.next()) rows = q.value(0).toInt();
    }
    QSqlDatabase::removeDatabase("count-victims");
    return rows;
}

// Reads a table to its end; the rows, or nothing when it cannot be opened or read.
std::optional<int> readRows(render::DataProvider& data, const QString& table, QString* error) {
    auto cursor = data.open(table, nullptr, error);
    if (!cursor) return std::nullopt;
    int rows = 0;
    while (cursor->next())
        ++rows;
    if (!cursor->errorString().isEmpty()) {
        *error = cursor->errorString();
        return std::nullopt;
    }
    return rows;
}

using ForeignBundlePostgres = UserSettings;

// Each query runs in a read-only transaction of its own that no statement of it can leave, under
// the user's time limit; the pooled connection carries nothing over to the next query.
TEST_F(ForeignBundlePostgres, AQueryCannotSwitchOffReadingOnly) {
    START_POSTGRES(server);
    ASSERT_TRUE(server.execute("CREATE TABLE victim (id INTEGER);\n"
                               "INSERT INTO victim SELECT generate_series(1, 5);\n",
                               nullptr));

    // The attack as it came: T1 switches the session's default, T2 deletes on the same connection.
    const QList<render::DataTableConfig> attack{
        {"T1", "db", {}, "SELECT set_config('default_transaction_read_only','off',false)", {}, {}},
        {"T2", "db", {}, "DELETE FROM victim RETURNING id", {}, {}},
        {"Setting", "db", {}, "SELECT current_setting('default_transaction_read_only')", {}, {}},
        {"Slow", "db", {}, "SELECT pg_sleep(5)", {}, {}}};
    QString error;
    render::PostgresSession session;
    session.statementTimeoutSeconds = 1;
    // The bundle's own options cannot lift the user's limit.
    auto p = render::PostgresDataProvider::connect(connectionTo(server, "options='-c statement_timeout=0'"),
                                                   attack, {}, &error, nullptr, session);
    ASSERT_TRUE(p) << error.toStdString();
    EXPECT_EQ(readRows(*p, "T1", &error), 1) << error.toStdString();
    EXPECT_FALSE(readRows(*p, "T2", &error));
    EXPECT_EQ(p->connectionCount(), 1);
    {
        auto setting = p->open("Setting", nullptr, &error);
        ASSERT_TRUE(setting) << error.toStdString();
        ASSERT_TRUE(setting->next());
        EXPECT_EQ(setting->value(0).toString(), "on");
    }
    EXPECT_FALSE(readRows(*p, "Slow", &error));
    EXPECT_TRUE(error.contains("statement timeout")) << error.toStdString();

    // Statements that would end the transaction, change the session or run more than one thing.
    const char* refused[] = {
        "SET default_transaction_read_only = off",
        "RESET ALL",
        "COMMIT",
        "BEGIN",
        "  /* a comment */ COMMIT; SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE",
        "SELECT 1; DELETE FROM victim",
        "SELECT 1 /* ; */ ; DELETE FROM victim",
        "/* /* nested */ SELECT */ SET transaction_read_only = off",
        "DO $$ BEGIN DELETE FROM victim; END $$",
        "CALL some_procedure()",
        "WITH gone AS (DELETE FROM victim RETURNING id) SELECT * FROM gone",
    };
    for (const char* query : refused) {
        SCOPED_TRACE(query);
        auto q = render::PostgresDataProvider::connect(connectionTo(server), {{"Q", "db", {}, query, {}, {}}},
                                                       {}, &error);
        ASSERT_TRUE(q) << error.toStdString();
        EXPECT_FALSE(readRows(*q, "Q", &error));
    }
    EXPECT_EQ(victimRows(server), 5);

    // What reports write stays accepted.
    const char* reading[] = {"SELECT * FROM victim;", "(SELECT id FROM victim)",
                             "-- first line\nWITH v AS (SELECT id FROM victim) SELECT * FROM v",
                             "TABLE victim", "VALUES (1), (2), (3), (4), (5)"};
    for (const char* query : reading) {
        SCOPED_TRACE(query);
        auto q = render::PostgresDataProvider::connect(connectionTo(server), {{"Q", "db", {}, query, {}, {}}},
                                                       {}, &error);
        ASSERT_TRUE(q) << error.toStdString();
        EXPECT_EQ(readRows(*q, "Q", &error), 5) << error.toStdString();
    }
}

// The user's PostgreSQL passwords go only to servers the user approved: never to one that only a
// configuration beside a report names.
TEST_F(ForeignBundlePostgres, SavedPasswordsGoOnlyToApprovedServers) {
    START_POSTGRES(server);
    QString error;
    ASSERT_TRUE(server.requirePassword("s3cret", &error)) << error.toStdString();
    render::forgetPostgresPasswords();

    writeFile(
        path("bundle/r.fr3"),
        rendertest::makeReport({rendertest::band("TfrxReportTitle", "ReportTitle1", 0, 20, {},
                                                 {rendertest::memo("Title", 0, 0, 300, 18, "Hello")})}));
    writeFile(path("bundle/r.data.json"),
              ("{\"connections\": [" + postgrestest::connectionJson(server) + "]}").toUtf8());
    writeFile(path("pgpass"), "*:*:*:*:s3cret\n");
    QFile::setPermissions(path("pgpass"), QFile::ReadOwner | QFile::WriteOwner);

    // Where the user keeps the password: the environment, or a wildcard line in the password file.
    for (const char* variable : {"PGPASSWORD", "PGPASSFILE"}) {
        SCOPED_TRACE(variable);
        qputenv(variable, variable == QByteArray("PGPASSWORD") ? "s3cret" : path("pgpass").toLocal8Bit());
        const ToolRun unapproved = runTool({"-o", path("out.pdf"), path("bundle/r.fr3")});
        EXPECT_NE(unapproved.status, kRenderExitClean);
        EXPECT_TRUE(unapproved.err.contains("no password supplied")) << unapproved.err.toStdString();
        EXPECT_TRUE(unapproved.err.contains("--allow-host")) << unapproved.err.toStdString();

        const ToolRun approved =
            runTool({"--allow-host", server.socketDir(), "-o", path("out.pdf"), path("bundle/r.fr3")});
        EXPECT_EQ(approved.status, kRenderExitClean) << approved.err.toStdString();

        // The designer asks once per server and keeps the answer in the user's settings.
        struct User : render::DatabasePrompts {
            QString approves;
            int asked = 0;
            std::optional<QString> databasePassword(const render::DataConnectionConfig&,
                                                    const QString&) override {
                return std::nullopt;
            }
            bool approveDatabaseServer(const render::DataConnectionConfig& c) override {
                ++asked;
                return c.host == approves;
            }
        } user;
        user.approves = server.socketDir();
        const render::DataConnectionConfig c = connectionTo(server);
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(
                render::openPostgresConnection(c, {}, render::DataTrust::fromUserSettings({}), &user, &error))
                << error.toStdString();
        }
        EXPECT_EQ(user.asked, 1);
        EXPECT_TRUE(render::DataTrust::approvedHosts().contains(render::DataTrust::hostKey(c.host, 0)));
        QSettings(QSettings::IniFormat, QSettings::UserScope, "Orlinde", "data-trust").clear();
        qunsetenv(variable);
    }

    // Options cannot send the connection, or the password, anywhere else.
    const char* options[] = {"host=/elsewhere", "sslmode=disable hostaddr=127.0.0.1",
                             "port=1",          "passfile=/tmp/other",
                             "service=other",   "dbname='other'",
                             "sslkey=/etc/key", "sslmode=disable;password=x"};
    for (const char* o : options) {
        SCOPED_TRACE(o);
        EXPECT_FALSE(render::PostgresDataProvider::connect(connectionTo(server, o), {}, {}, &error));
        EXPECT_TRUE(error.contains("option") || error.contains("password")) << error.toStdString();
    }
}

// An approval names a host (every port) or a host and port; the default port is 5432.
TEST(DataTrust, ApprovedHostsMatchByNameAndPort) {
    const struct {
        QStringList approved;
        const char* host;
        int port;
        bool allowed;
    } cases[] = {
        {{}, "", 0, true}, // the local server through the user's own socket
        {{}, "db.example", 0, false},
        {{"db.example"}, "db.example", 5433, true},
        {{"DB.example:5432"}, "db.example", 0, true},
        {{"db.example:5433"}, "db.example", 5432, false},
        {{"db.example:5433"}, "db.example", 5433, true},
        {{"db.example"}, "db.example.evil", 0, false},
        {{"db.example"}, "db.example,evil.example", 0, false},
    };
    for (const auto& c : cases) {
        render::DataTrust trust;
        trust.allowedHosts = c.approved;
        EXPECT_EQ(trust.allowsHost(c.host, c.port), c.allowed)
            << c.approved.join(',').toStdString() << " / " << c.host << ":" << c.port;
    }
}

} // namespace
