#include "OrderedTables.h"
#include "RenderFixture.h"
#include "render/DataConfig.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace rendertest;

namespace {

// Regions in runs that come back: B A B C A, amounts 1..5.
MemoryData unsorted() {
    MemoryData d;
    d.add("T", {"REGION", "CITY", "AMOUNT"},
          {{"B", "b2", 1}, {"A", "a1", 2}, {"B", "b1", 3}, {"C", "c1", 4}, {"A", "a1", 5}});
    return d;
}

QByteArray grouped(const QString& condition, const QString& innerCondition = {}) {
    QString bands =
        band("TfrxGroupHeader", "GroupHeader1", 0, 20,
             "Condition=\"" + condition.toHtmlEscaped().replace(u'"', QStringLiteral("&#34;")) + "\"",
             {memo("GH", 0, 0, 200, 18, "[T.\"REGION\"]")});
    if (!innerCondition.isEmpty())
        bands += band("TfrxGroupHeader", "GroupHeader2", 30, 20,
                      "Condition=\"" + innerCondition.toHtmlEscaped().replace(u'"', QStringLiteral("&#34;")) +
                          "\"",
                      {memo("GH2", 0, 0, 200, 18, "[T.\"CITY\"]")});
    bands += band("TfrxMasterData", "MasterData1", 60, 20, "DataSetName=\"T\"",
                  {memo("Row", 0, 0, 200, 18, "[T.\"AMOUNT\"]")}) +
             band("TfrxGroupFooter", "GroupFooter1", 120, 20, {},
                  {memo("GF", 0, 0, 200, 18, "[SUM(<T.\"AMOUNT\">)]")});
    return makeReport({bands});
}

} // namespace

// With sorting on, rows come in the order of the group fields (stable within a group), so
// each value makes one group with the right sums; a condition that is not a field alone, or
// sorting off, keeps the data's order.
TEST(GroupSort, RowsFollowTheGroupFields) {
    struct Case {
        const char* name;
        QString condition, inner;
        bool sort;
        QStringList headers, rows, sums;
    } cases[] = {
        {"off",
         "T.\"REGION\"",
         {},
         false,
         {"B", "A", "B", "C", "A"},
         {"1", "2", "3", "4", "5"},
         {"1", "2", "3", "4", "5"}},
        {"on", "<T.\"REGION\">", {}, true, {"A", "B", "C"}, {"2", "5", "1", "3", "4"}, {"7", "4", "4"}},
        {"nested",
         "T.\"REGION\"",
         "T.\"CITY\"",
         true,
         {"A", "B", "C"},
         {"2", "5", "3", "1", "4"},
         {"7", "3", "1", "4"}}, // the one footer closes the inner group
        {"expression",
         "UpperCase(<T.\"REGION\">)",
         {},
         true,
         {"B", "A", "B", "C", "A"},
         {"1", "2", "3", "4", "5"},
         {"1", "2", "3", "4", "5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryData data = unsorted();
        render::RenderOptions options;
        options.sortByGroups = c.sort;
        const RenderRun r = run(grouped(c.condition, c.inner), data, options);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_TRUE(r.warnings.isEmpty()) << warningCauses(r.warnings).join(", ").toStdString();
        EXPECT_EQ(textsOf(r.pages, "GH"), c.headers);
        EXPECT_EQ(textsOf(r.pages, "Row"), c.rows);
        EXPECT_EQ(textsOf(r.pages, "GF"), c.sums);
    }
}

// The choice is kept in the configuration file only when on; older files read as off.
TEST(GroupSort, ConfigurationKeepsTheChoice) {
    QString error;
    std::optional<render::DataConfig> old =
        render::DataConfig::fromJson(R"({"connections": [], "tables": []})", {}, &error);
    ASSERT_TRUE(old) << error.toStdString();
    EXPECT_FALSE(old->sortByGroups);
    EXPECT_FALSE(old->toJson().contains("sortByGroups"));
    old->sortByGroups = true;
    std::optional<render::DataConfig> back = render::DataConfig::fromJson(old->toJson(), {}, &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_TRUE(back->sortByGroups);
}

// SQLite orders a table by the group fields itself, through the data configuration, and a
// report grouped over it gets one group per region.
TEST(GroupSort, SqliteOrdersInTheDatabase) {
    QTemporaryDir dir;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "orders-fill");
        db.setDatabaseName(dir.filePath("orders.sqlite"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const QString& statement : QString::fromUtf8(orderedtables::createSql()).split(u';'))
            if (!statement.trimmed().isEmpty()) {
                ASSERT_TRUE(q.exec(statement)) << statement.toStdString();
            }
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase("orders-fill");
    render::DataConfig config;
    config.baseDir = dir.path();
    config.connections = {{"db", "sqlite", "orders.sqlite", {}, {}, 0, {}, {}}};
    config.tables = orderedtables::tables();
    QString error;
    std::unique_ptr<render::DataProvider> data = render::createDataProvider(config, {}, &error);
    ASSERT_NE(data, nullptr) << error.toStdString();
    orderedtables::check(*data, true);

    QByteArray report = grouped("ByAmount.\"Region\"");
    report.replace("DataSetName=\"T\"", "DataSetName=\"ByAmount\"").replace("T.&#34;", "ByAmount.&#34;");
    report.replace("ByAmount.&#34;AMOUNT&#34;", "ByAmount.&#34;amount&#34;");
    render::RenderOptions options;
    options.sortByGroups = true;
    const RenderRun r = run(report, *data, options);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.warnings.isEmpty()) << warningCauses(r.warnings).join(", ").toStdString();
    EXPECT_EQ(textsOf(r.pages, "GH"), QStringList({"A", "B", "C"}));
    EXPECT_EQ(textsOf(r.pages, "Row"), QStringList({"50", "20", "30", "10", "40"}));
    EXPECT_EQ(textsOf(r.pages, "GF"), QStringList({"70", "40", "40"}));
}
