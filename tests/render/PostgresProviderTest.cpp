/*
 * Runs the report renderer against a PostgreSQL test server started by START_POSTGRES. The tests
 * check that the same shop report comes out identical from CSV, SQLite and PostgreSQL sources, and
 * that cursors stream side by side. They also check that master values are bound, not spliced,
 * that unread queries are stopped and that only reading is allowed. Further tests cover how
 * passwords are asked for and cached per session, and that grouping order is left to the database.
 * Sources are described as JSON, parsed by DataConfig::fromJson and turned into a provider by
 * createDataProvider (see renderWith), or connected directly through
 * PostgresDataProvider::connect.
 */
#include "OrderedTables.h"
#include "PostgresTestServer.h"
#include "RenderFixture.h"
#include "ShopData.h"
#include "render/DataConfig.h"
#include "render/PostgresDataProvider.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace rendertest;

namespace {

// Loads the shop data into the server: dates as DATE, money as NUMERIC.
void loadShop(const PostgresServer& server) {
    QString error;
    // Each connection name must be unique while open; this one is released under the same name
    // below.
    QSqlDatabase db = server.connect("load-shop", &error);
    ASSERT_TRUE(db.isOpen()) << error.toStdString();
    // writeSql gets the column types to use for dates and money and returns an empty string on
    // success.
    error = shopdata::writeSql(db, "DATE", "NUMERIC(10,2)");
    // The handle is dropped before removeDatabase, which needs no open copies of the connection;
    // the error is checked only afterwards so cleanup happens even on failure.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("load-shop");
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
}

// Invoices grouped by city, each with its lines and their total; page numbers.
QByteArray shopReport() {
    // Money prints with two decimals, which lets totals be compared against QString::number(sum,
    // 'f', 2).
    const QString money = "DisplayFormat.FormatStr=\"%2.2f\" DisplayFormat.Kind=\"fkNumeric\"";
    return makeReport(
        {band("TfrxReportTitle", "ReportTitle1", 0, 24, {}, {memo("Title", 0, 0, 300, 20, "Invoices")}) +
         band("TfrxPageHeader", "PageHeader1", 30, 20, {},
              {memo("PageNo", 0, 0, 300, 18, "Page [Page#] of [TotalPages#]")}) +
         band("TfrxGroupHeader", "GroupHeader1", 60, 24, "Condition=\"Invoices.&#34;CITY&#34;\"",
              {memo("City", 0, 0, 300, 20, "[Invoices.\"CITY\"]")}) +
         band("TfrxMasterData", "MasterData1", 90, 30, "DataSetName=\"Invoices\"",
              {memo("Inv", 0, 0, 400, 18, "Invoice [Invoices.\"ID\"] for [Invoices.\"CUSTOMER\"]"),
               memo("Issued", 420, 0, 120, 18, "[Invoices.\"ISSUED\"]",
                    "DisplayFormat.FormatStr=\"dd.mm.yyyy\" DisplayFormat.Kind=\"fkDateTime\"")}) +
         band("TfrxDetailData", "DetailData1", 130, 22, "DataSetName=\"Lines\"",
              {memo("Item", 20, 0, 200, 18, "[Lines.\"ITEM\"]"),
               memo("Price", 230, 0, 100, 18, "[Lines.\"PRICE\"]", money)}) +
         band("TfrxFooter", "DetailFooter1", 160, 22, {},
              {memo("InvTotal", 230, 0, 100, 18, "[SUM(<Lines.\"PRICE\">, DetailData1)]", money)}) +
         band("TfrxGroupFooter", "GroupFooter1", 190, 24, {},
              {memo("CityCount", 0, 0, 300, 18, "[COUNT(MasterData1)] invoices")}) +
         band("TfrxReportSummary", "ReportSummary1", 220, 24, {},
              {memo("GrandTotal", 230, 0, 100, 18, "[SUM(<Lines.\"PRICE\">, DetailData1)]", money)})});
}

// Everything drawn, page by page: "page|object|text".
QStringList facts(const std::vector<render::PreparedPage>& pages) {
    // One "page|object|text" string per text item in drawing order; other item kinds are skipped.
    // Comparing these lists compares placement order, pages and formatting at once.
    QStringList out;
    for (const render::PreparedPage& p : pages)
        for (const render::PreparedItem& item : p.items)
            if (const auto* t = std::get_if<render::TextItem>(&item.content))
                out << QStringLiteral("%1|%2|%3").arg(p.number).arg(item.objectName, t->text);
    return out;
}

// baseDir resolves relative paths in the JSON (the csv folder, shop.sqlite) against the temporary
// directory. On a bad config or provider it records a non-fatal failure and returns a default
// RenderRun, which callers then reject by asserting ok.
RenderRun renderWith(const QString& configJson, const QString& baseDir) {
    QString error;
    const std::optional<render::DataConfig> config =
        render::DataConfig::fromJson(configJson.toUtf8(), baseDir, &error);
    EXPECT_TRUE(config) << error.toStdString();
    if (!config) return {};
    std::unique_ptr<render::DataProvider> data = render::createDataProvider(*config, {}, &error);
    EXPECT_TRUE(data) << error.toStdString();
    if (!data) return {};
    return run(shopReport(), *data);
}

TEST(PostgresProvider, GivesTheSameReportAsCsvAndSqlite) {
    START_POSTGRES(server);
    loadShop(server);
    QTemporaryDir dir;
    ASSERT_TRUE(shopdata::writeCsv(dir.filePath("csv")));
    ASSERT_EQ(shopdata::writeSqlite(dir.filePath("shop.sqlite")), QString());

    // Invoices come by query in ID order, so group order matches the source data walk below.
    const QString invoicesQuery =
        R"({"name": "Invoices", "connection": "db", "query": "SELECT * FROM invoice ORDER BY ID"})";
    // :ID is bound from the current Invoices record, so each invoice gets only its own lines.
    const QString linesQuery =
        R"({"name": "Lines", "connection": "db", "query": "SELECT * FROM line WHERE INVOICE_ID = :ID ORDER BY ITEM"})";
    // The relation form reads table line and filters it by INVOICE_ID = master ID without any
    // written query; pgQuery and pgRelation differ only in this table.
    const QString linesRelation =
        R"({"name": "Lines", "connection": "db", "source": "line", "master": "Invoices",
                                      "relation": [{"field": "INVOICE_ID", "masterField": "ID"}]})";
    const QString csv = R"({"connections": [{"name": "db", "driver": "csv", "folder": "csv"}],
                            "tables": [{"name": "Lines", "connection": "db", "master": "Invoices",
                                        "relation": [{"field": "INVOICE_ID", "masterField": "ID"}]}]})";
    const QString sqlite = R"({"connections": [{"name": "db", "driver": "sqlite", "database": "shop.sqlite"}],
                               "tables": [)" +
                           invoicesQuery + ", " + linesQuery + "]}";
    const QString pgQuery = "{\"connections\": [" + postgrestest::connectionJson(server) +
                            "], \"tables\": [" + invoicesQuery + ", " + linesQuery + "]}";
    const QString pgRelation = "{\"connections\": [" + postgrestest::connectionJson(server) +
                               "], \"tables\": [" + invoicesQuery + ", " + linesRelation + "]}";

    const RenderRun fromCsv = renderWith(csv, dir.path());
    ASSERT_TRUE(fromCsv.ok) << fromCsv.error.toStdString();
    EXPECT_TRUE(fromCsv.warnings.isEmpty()) << warningCauses(fromCsv.warnings).join(", ").toStdString();

    // The facts against the data. A master record without detail records does not print
    // (PrintIfDetailEmpty is off).
    const auto invoices = shopdata::invoices();
    const auto lines = shopdata::lines();
    QStringList totals, cities, cityCounts;
    double grand = 0;
    int printed = 0;
    for (const auto& inv : invoices) {
        double sum = 0;
        bool any = false;
        for (const auto& l : lines)
            if (l.invoiceId == inv.id) sum += l.price, any = true;
        if (!any) continue;
        grand += sum;
        totals << QString::number(sum, 'f', 2);
        ++printed;
        // A city group starts when the city differs from the previous printed invoice, mirroring
        // the group header's change condition.
        if (cities.isEmpty() || cities.last() != inv.city) cities << inv.city, cityCounts << QString();
        // The running count is parsed from the leading number: "" gives 0 + 1 = "1 invoices", "1
        // invoices" becomes "2 invoices".
        cityCounts.last() =
            QStringLiteral("%1 invoices").arg(cityCounts.last().split(u' ').first().toInt() + 1);
    }
    EXPECT_EQ(bandCount(fromCsv.pages, "MasterData1"), printed);
    EXPECT_EQ(bandCount(fromCsv.pages, "DetailData1"), int(lines.size()));
    EXPECT_EQ(textsOf(fromCsv.pages, "City"), cities);
    EXPECT_EQ(textsOf(fromCsv.pages, "CityCount"), cityCounts);
    EXPECT_EQ(textsOf(fromCsv.pages, "InvTotal"), totals);
    EXPECT_EQ(textsOf(fromCsv.pages, "GrandTotal"), QStringList{QString::number(grand, 'f', 2)});
    // The report's dd.mm.yyyy is day.month.year, which Qt writes as dd.MM.yyyy; value(0) gives an
    // empty string if nothing printed, so a missing date also fails.
    EXPECT_EQ(textsOf(fromCsv.pages, "Issued").value(0), invoices.front().issued.toString("dd.MM.yyyy"));
    const int pageCount = int(fromCsv.pages.size());
    ASSERT_GE(pageCount, 2);
    // The last page shows its own number as the total, so TotalPages# was known when earlier pages
    // were drawn.
    EXPECT_EQ(textsOf(fromCsv.pages.back(), "PageNo"),
              QStringList{QStringLiteral("Page %1 of %1").arg(pageCount)});

    // Every other source draws exactly the same.
    const QStringList expected = facts(fromCsv.pages);
    for (const auto& [name, json] : {std::pair{"sqlite", sqlite}, std::pair{"postgresql query", pgQuery},
                                     std::pair{"postgresql relation", pgRelation}}) {
        SCOPED_TRACE(name);
        const RenderRun other = renderWith(json, dir.path());
        ASSERT_TRUE(other.ok) << other.error.toStdString();
        EXPECT_TRUE(other.warnings.isEmpty()) << warningCauses(other.warnings).join(", ").toStdString();
        const QStringList got = facts(other.pages);
        EXPECT_EQ(got.size(), expected.size());
        // Only the first differing fact is reported to keep failures readable; a length mismatch
        // is caught by the size check above.
        for (qsizetype i = 0; i < std::min(got.size(), expected.size()); ++i)
            if (got[i] != expected[i]) {
                ADD_FAILURE() << "first difference: " << got[i].toStdString() << " vs "
                              << expected[i].toStdString();
                break;
            }
    }
}

TEST(PostgresProvider, StreamsNestedCursorsBindsValuesAndStopsWhatIsNotRead) {
    START_POSTGRES(server);
    loadShop(server);
    // 200,000 rows make reading the whole table slow, while the test reads only two of them.
    ASSERT_TRUE(
        server.execute("CREATE TABLE big AS SELECT g AS n FROM generate_series(1, 200000) AS g;\n", nullptr));
    const render::DataConnectionConfig connection = postgrestest::connectionTo(server);
    const QList<render::DataTableConfig> tables{
        {"Lines",
         "db",
         {},
         "SELECT l.* FROM line l JOIN invoice i ON i.ID = l.INVOICE_ID WHERE i.CUSTOMER = :CUSTOMER",
         {},
         {}},
        {"Numbers", "db", "big", {}, {}, {}}};
    QString error;
    auto provider = render::PostgresDataProvider::connect(connection, tables, {}, &error);
    ASSERT_TRUE(provider) << error.toStdString();
    // tableNames also lists server tables that were not configured, such as invoice.
    EXPECT_TRUE(provider->tableNames().contains("invoice"));

    // A value that would widen a spliced query only matches itself.
    const render::MasterRecord master{"Invoices", {"CUSTOMER"}, {QStringLiteral("x' OR '1'='1")}, nullptr};
    int expected = 0;
    for (const auto& l : shopdata::lines())
        for (const auto& i : shopdata::invoices())
            expected += i.id == l.invoiceId && i.customer == master.values.at(0).toString();
    ASSERT_GT(expected, 0);
    {
        // Two cursors stream at once: each has its own connection.
        auto numbers = provider->open("Numbers", nullptr, &error);
        ASSERT_TRUE(numbers) << error.toStdString();
        ASSERT_TRUE(numbers->next());
        EXPECT_EQ(numbers->value(0).toInt(), 1);
        // Numbers is still open here, so Lines must run on another connection without disturbing
        // it.
        auto matching = provider->open("Lines", &master, &error);
        ASSERT_TRUE(matching) << error.toStdString();
        int count = 0;
        while (matching->next())
            ++count;
        EXPECT_TRUE(matching->errorString().isEmpty()) << matching->errorString().toStdString();
        EXPECT_EQ(count, expected);
        // Numbers resumes at its second row after Lines was read to the end, so the two cursors
        // did not share one result.
        ASSERT_TRUE(numbers->next());
        EXPECT_EQ(numbers->value(0).toInt(), 2);
        // Closed after two of 200,000 rows: its connection goes, which stops the query.
    }
    // After both cursors close, one pooled connection stays for reuse.
    EXPECT_EQ(provider->connectionCount(), 1);
    QSqlDatabase check = server.connect("check", &error);
    QSqlQuery q(check);
    int active = -1;
    // Ending the abandoned query happens on the server asynchronously, so this polls up to 100
    // times, 20 ms apart after the first try, until only the provider's idle connection remains.
    for (int i = 0; i < 100 && active != 0; ++i) {
        if (i) QThread::msleep(20);
        // Counts client backends other than this checking connection itself.
        ASSERT_TRUE(q.exec("SELECT count(*) FROM pg_stat_activity WHERE backend_type = 'client backend' "
                           "AND pid <> pg_backend_pid()"));
        ASSERT_TRUE(q.next());
        active = q.value(0).toInt();
        active -= 1; // the provider's idle connection
    }
    EXPECT_EQ(active, 0);
    // The connections are reused, and a report only reads.
    auto again = provider->open("Numbers", nullptr, &error);
    ASSERT_TRUE(again);
    // Reopening reuses the pooled connection instead of adding one.
    EXPECT_EQ(provider->connectionCount(), 1);
    // The query and handle are released before removeDatabase for the same reason as in loadShop.
    again.reset();
    q = QSqlQuery();
    check = QSqlDatabase();
    QSqlDatabase::removeDatabase("check");
    // DELETE … RETURNING yields rows like a SELECT; opening it must fail because queries run
    // read-only.
    render::DataTableConfig sneaky{"Sneaky", "db", {}, "DELETE FROM line RETURNING *", {}, {}};
    auto writer = render::PostgresDataProvider::connect(connection, {sneaky}, {}, &error);
    ASSERT_TRUE(writer);
    EXPECT_FALSE(writer->open("Sneaky", nullptr, &error));
    EXPECT_TRUE(error.contains("read-only")) << error.toStdString();
}

TEST(PostgresProvider, PasswordIsAskedOnceASessionAndNeverStored) {
    START_POSTGRES(server);
    QString error;
    // The password holds a quote, so it must reach the server unchanged.
    ASSERT_TRUE(server.requirePassword("s3cret'x", &error)) << error.toStdString();
    const QString json = "{\"connections\": [" + postgrestest::connectionJson(server) + "], \"tables\": []}";
    const std::optional<render::DataConfig> config = render::DataConfig::fromJson(json.toUtf8(), {}, &error);
    ASSERT_TRUE(config);
    // Clears passwords remembered earlier in this process so each step starts unasked.
    render::forgetPostgresPasswords();

    // Without prompts (headless) the server's own message comes back.
    EXPECT_FALSE(render::createDataProvider(*config, {}, &error));
    EXPECT_TRUE(error.contains("password")) << error.toStdString();

    // A wrong answer is asked again with the server's message; the right one is kept.
    struct User : render::DatabasePrompts {
        QStringList asked;
        QStringList answers{"wrong", "s3cret'x"};
        std::optional<QString> databasePassword(const render::DataConnectionConfig& c,
                                                const QString& message) override {
            asked << c.user + ": " + message;
            return answers.isEmpty() ? std::nullopt : std::optional<QString>(answers.takeFirst());
        }
        bool approveDatabaseServer(const render::DataConnectionConfig&) override { return false; }
    } user;
    QStringList& asked = user.asked;
    QStringList& answers = user.answers;
    render::DataConfig asking = *config;
    asking.prompts = &user;
    EXPECT_TRUE(render::createDataProvider(asking, {}, &error)) << error.toStdString();
    // The first answer was wrong, so a second prompt followed carrying the server's failure
    // message.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked.at(1).contains("password authentication failed")) << asked.at(1).toStdString();
    // The right password is remembered for the session, so this second provider asks nothing.
    EXPECT_TRUE(render::createDataProvider(asking, {}, &error));
    EXPECT_EQ(asked.size(), 2); // not asked again in this session
    // The configuration serialises without the password.
    EXPECT_FALSE(config->toJson().contains("s3cret"));

    // The client's own settings: PGPASSWORD (as the password file would) needs no asking, for a
    // server the user approved.
    render::forgetPostgresPasswords();
    // With no answers left any prompt would return nullopt; the unchanged count of two below shows
    // no prompt happened.
    answers.clear();
    qputenv("PGPASSWORD", "s3cret'x");
    render::DataConfig approved = asking;
    // The server is approved through its socket directory, which is what lets PGPASSWORD be used.
    approved.trust.allowedHosts << server.socketDir();
    EXPECT_TRUE(render::createDataProvider(approved, {}, &error)) << error.toStdString();
    // Unset at once so the variable does not reach later tests.
    qunsetenv("PGPASSWORD");
    EXPECT_EQ(asked.size(), 2);

    // A password smuggled into the options is refused.
    render::DataConnectionConfig c = config->connections.front();
    c.options = "sslmode=disable;password=s3cret";
    // A password inside the options string is rejected, and the error points to the password file.
    EXPECT_FALSE(render::PostgresDataProvider::connect(c, {}, {}, &error));
    EXPECT_TRUE(error.contains("password file")) << error.toStdString();
}

} // namespace

// The server orders a table by a report's group fields itself, in the query's read-only
// transaction; names that are not exactly one column of the result leave it to the engine.
TEST(PostgresProvider, OrdersRowsForGroupsInTheDatabase) {
    START_POSTGRES(server);
    ASSERT_TRUE(server.execute(orderedtables::createSql(), nullptr));
    QString error;
    auto provider = render::PostgresDataProvider::connect(postgrestest::connectionTo(server),
                                                          orderedtables::tables(), {}, &error);
    ASSERT_TRUE(provider) << error.toStdString();
    orderedtables::check(*provider, false);
    // Ordering for the group checks needed no further connection.
    EXPECT_EQ(provider->connectionCount(), 1);
}
