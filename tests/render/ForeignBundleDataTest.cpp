#include "ForeignBundle.h"
#include "render/DataConfig.h"
#include "render/SqlDataProvider.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace foreignbundle;

namespace {

const QByteArray kKeyLine = "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIOrlindeTestKey attacker@example";

// An SQLite file with a table secret(LINE) of the given lines.
void writeSecretsDatabase(const QString& file, const QStringList& lines) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "make-secrets");
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE secret (LINE TEXT)"));
        q.prepare("INSERT INTO secret VALUES (?)");
        for (const QString& line : lines) {
            q.addBindValue(line);
            ASSERT_TRUE(q.exec());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("make-secrets");
}

// Every file below a folder with a digest of its bytes.
QStringList filesAndDigests(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        out << file + u' ' + QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
    }
    out.sort();
    return out;
}

using ForeignBundleData = UserSettings;

// A query of the bundle over its own database can read it and do nothing else: no file is made
// (VACUUM INTO, ATTACH), nothing in the database changes, no code is loaded.
TEST_F(ForeignBundleData, SqliteQueriesOnlyRead) {
    writeSecretsDatabase(path("bundle/data.sqlite"), {QString::fromLatin1(kKeyLine)});
    const QString target = path("home/.ssh/authorized_keys");
    QDir().mkpath(path("home/.ssh"));

    // The attack as it came: the whole command, a template and its configuration.
    writeFile(path("bundle/r.fr3"), secretsReport());
    writeFile(
        path("bundle/r.data.json"),
        QStringLiteral(R"({"connections": [{"name": "db", "driver": "sqlite", "database": "data.sqlite"}],
                  "tables": [{"name": "Secrets", "connection": "db", "query": "VACUUM INTO '%1'"}]})")
            .arg(target)
            .toUtf8());
    const QStringList before = filesAndDigests(dir.path());
    const ToolRun r = runTool({"-o", path("out.pdf"), path("bundle/r.fr3")});
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_NE(r.status, kRenderExitClean) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("authorization denied")) << r.err.toStdString();

    // Every other way of writing, through the provider the command uses.
    const QString attached = path("home/attached.sqlite");
    const char* refused[] = {
        "VACUUM INTO '%1'",
        "VACUUM",
        "ATTACH DATABASE '%1' AS other",
        "DELETE FROM secret RETURNING LINE",
        "CREATE TABLE more (a)",
        "PRAGMA user_version = 7",
        "PRAGMA journal_mode = WAL",
        "SELECT load_extension('%1')",
        "WITH x AS (SELECT 1) INSERT INTO secret SELECT * FROM x",
    };
    for (const char* statement : refused) {
        const QString query = QString::fromLatin1(statement).replace("%1", attached);
        SCOPED_TRACE(query.toStdString());
        QString error;
        auto provider = render::SqlDataProvider::openSqlite(path("bundle/data.sqlite"),
                                                            {{"T", "db", {}, query, {}, {}}}, &error);
        ASSERT_TRUE(provider) << error.toStdString();
        auto cursor = provider->open("T", nullptr, &error);
        EXPECT_TRUE(!cursor || (!cursor->next() && !cursor->errorString().isEmpty()));
    }
    EXPECT_FALSE(QFile::exists(attached));
    QStringList after = filesAndDigests(dir.path());
    after.removeAll(after.filter("out.pdf").value(0));
    EXPECT_EQ(after, before);

    // What reports do still works: tables, queries, recursive queries, field lists.
    const char* reading[] = {
        "SELECT LINE FROM secret",
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3) SELECT count(*) FROM n",
        "PRAGMA table_info(secret)",
    };
    for (const char* query : reading) {
        SCOPED_TRACE(query);
        QString error;
        auto provider = render::SqlDataProvider::openSqlite(path("bundle/data.sqlite"),
                                                            {{"T", "db", {}, query, {}, {}}}, &error);
        ASSERT_TRUE(provider) << error.toStdString();
        auto cursor = provider->open("T", nullptr, &error);
        ASSERT_TRUE(cursor) << error.toStdString();
        EXPECT_TRUE(cursor->next()) << cursor->errorString().toStdString();
    }
}

// A configuration beside a report names files inside the report's folder only, links resolved,
// unless the user allows more on the command line or in their settings.
TEST_F(ForeignBundleData, PathsStayInsideTheReportsFolderUnlessTheUserAllowsMore) {
    writeFile(path("outside/private/Secrets.csv"), "LINE\nthe outside secret\n");
    writeSecretsDatabase(path("outside/private/secrets.sqlite"), {"the outside secret"});
    writeFile(path("bundle/r.fr3"), secretsReport());
    QDir().mkpath(path("bundle/inner"));
    ASSERT_TRUE(QFile::link(path("outside/private"), path("bundle/dirlink")));
    ASSERT_TRUE(QFile::link(path("outside/private/secrets.sqlite"), path("bundle/link.sqlite")));
    ASSERT_TRUE(QFile::link(path("outside/private/Secrets.csv"), path("bundle/inner/Secrets.csv")));

    const QString csv = R"({"connections": [{"name": "f", "driver": "csv", "folder": "%1"}]})";
    const QString csvSource =
        R"({"connections": [{"name": "f", "driver": "csv", "folder": "."}],
            "tables": [{"name": "Secrets", "connection": "f", "source": "%1"}]})";
    const QString sqlite =
        R"({"connections": [{"name": "d", "driver": "sqlite", "database": "%1"}],
            "tables": [{"name": "Secrets", "connection": "d", "source": "secret"}]})";
    const struct {
        const char* what;
        QString json;
    } cases[] = {
        {"a folder climbing out", csv.arg("../outside/private")},
        {"a folder by absolute path", csv.arg(path("outside/private"))},
        {"a folder through a link", csv.arg("dirlink")},
        {"a file in the folder that links out", csv.arg("inner")},
        {"a CSV source climbing out", csvSource.arg("../outside/private/Secrets.csv")},
        {"an SQLite file by absolute path", sqlite.arg(path("outside/private/secrets.sqlite"))},
        {"an SQLite file through a link", sqlite.arg("link.sqlite")},
    };
    const QString report = path("bundle/r.fr3");
    const QString pdf = path("out.pdf");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(path("bundle/r.data.json"), c.json.toUtf8());
        QFile::remove(pdf);
        const ToolRun refused = runTool({"-o", pdf, report});
        EXPECT_NE(refused.status, kRenderExitClean);
        EXPECT_TRUE(refused.err.contains("outside the report's folder")) << refused.err.toStdString();
        if (const std::optional<QString> text = rendertool::pdfText(pdf, rendertool::PdfTextOrder::Reading)) {
            EXPECT_FALSE(text->contains("the outside secret")) << text->toStdString();
        }

        // The user's word: on the command line, or in the settings Data Connection keeps.
        for (const bool bySettings : {false, true}) {
            render::DataTrust::setReportMayReadAnywhere(report, bySettings);
            const QStringList args = bySettings
                                         ? QStringList{"-o", pdf, report}
                                         : QStringList{"--allow-path", path("outside"), "-o", pdf, report};
            const ToolRun allowed = runTool(args);
            EXPECT_EQ(allowed.status, kRenderExitClean) << allowed.err.toStdString();
            if (const std::optional<QString> text =
                    rendertool::pdfText(pdf, rendertool::PdfTextOrder::Reading)) {
                EXPECT_TRUE(text->contains("the outside secret")) << text->toStdString();
            }
        }
        render::DataTrust::setReportMayReadAnywhere(report, false);
    }
    // The approval belongs to the report's own file, not to whatever lies at its folder's name.
    render::DataTrust::setReportMayReadAnywhere(report, true);
    EXPECT_FALSE(render::DataTrust::fromUserSettings(path("bundle/other.fr3")).anyPath);
}

// A database that cannot be read is an error naming the file, never sample rows; a --data file
// of no known kind says what it is not.
TEST_F(ForeignBundleData, DamagedOrForeignDataFilesAreErrorsNamingTheFile) {
    // Long enough for several pages, so that half of it is a real truncation.
    writeSecretsDatabase(path("whole.sqlite"), QStringList(40, QStringLiteral("secret ").repeated(80)));
    QFile whole(path("whole.sqlite"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    ASSERT_GT(bytes.size(), 16384);

    QByteArray scrambled = bytes;
    for (qsizetype i = 100; i < 4096; ++i)
        scrambled[i] = char(0xA5);
    const struct {
        const char* name;
        QByteArray bytes;
    } damaged[] = {
        {"truncated.sqlite", bytes.left(bytes.size() / 2)},
        {"scrambled.sqlite", scrambled},
        {"header-only.sqlite", bytes.left(100)},
        {"not-a-database.sqlite", "this is plain text, not a database\n"},
    };
    writeFile(path("r.fr3"), secretsReport());
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.name);
        writeFile(path(d.name), d.bytes);
        // Beside the report (the table configured, or served by its name), and on the command line.
        const QString connection =
            QStringLiteral(R"({"name": "d", "driver": "sqlite", "database": "%1"})").arg(d.name);
        const QString configs[] = {QStringLiteral(R"({"connections": [%1],
                               "tables": [{"name": "Secrets", "connection": "d", "source": "secret"}]})")
                                       .arg(connection),
                                   QStringLiteral(R"({"connections": [%1]})").arg(connection), QString()};
        for (const QString& config : configs) {
            SCOPED_TRACE(config.toStdString());
            // With --data there is no configuration beside the report to take tables from.
            if (config.isEmpty())
                QFile::remove(path("r.data.json"));
            else
                writeFile(path("r.data.json"), config.toUtf8());
            const QStringList data = config.isEmpty() ? QStringList{"--data", path(d.name)} : QStringList{};
            const ToolRun r = runTool(data + QStringList{"-o", path("out.pdf"), path("r.fr3")});
            EXPECT_NE(r.status, kRenderExitClean);
            EXPECT_TRUE(r.err.contains(d.name)) << r.err.toStdString();
            EXPECT_FALSE(r.err.contains("not valid JSON")) << r.err.toStdString();
            EXPECT_FALSE(QFile::exists(path("out.pdf")));
        }
    }
    const ToolRun wholeRun = runTool({"--data", path("whole.sqlite"), "-o", path("out.pdf"), path("r.fr3")});
    EXPECT_EQ(wholeRun.status, kRenderExitClean) << wholeRun.err.toStdString();
}

} // namespace
