#include "RenderFixture.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace rendertest;
using render::PreparedPage;

namespace {

// Orders with amounts that are not all whole numbers, in customer runs A A B A.
MemoryData orders(int count) {
    MemoryData d;
    std::vector<QVariantList> rows;
    for (int i = 1; i <= count; ++i) {
        const QString customer = i <= count / 4 ? "Ana" : i <= count / 2 ? "Bor" : i <= 3 * count / 4 ? "Ana" : "Cvijeta";
        rows.push_back({i, customer, i * 1.25, i % 7});
    }
    d.add("Orders", {"ID", "CUSTOMER", "AMOUNT", "QTY"}, std::move(rows));
    return d;
}

QString listPage(const QString& masterExtra = {}, const QStringList& extraBands = {}) {
    QStringList bands{
        band("TfrxReportTitle", "ReportTitle1", 0, 30, {}, {memo("Title", 0, 0, 400, 20, "Orders report")}),
        band("TfrxPageHeader", "PageHeader1", 40, 20, {}, {memo("HeaderText", 0, 0, 400, 18, "Customer")}),
        band("TfrxMasterData", "MasterData1", 80, 20, "DataSetName=\"Orders\" " + masterExtra,
             {memo("Id", 0, 0, 60, 18, "[Orders.\"ID\"]"), memo("Customer", 70, 0, 200, 18, "[Orders.\"CUSTOMER\"]"),
              memo("Amount", 280, 0, 100, 18, "[Orders.\"AMOUNT\"]",
                   "DisplayFormat.FormatStr=\"%2.2f\" DisplayFormat.Kind=\"fkNumeric\""),
              memo("Line", 400, 0, 60, 18, "[Line#]")}),
        band("TfrxFooter", "Footer1", 120, 20, {},
             {memo("Sum", 280, 0, 100, 18, "[SUM(<Orders.\"AMOUNT\">)]",
                   "DisplayFormat.FormatStr=\"%2.2f\" DisplayFormat.Kind=\"fkNumeric\""),
              memo("Count", 400, 0, 100, 18, "[COUNT(MasterData1)]"),
              memo("Avg", 500, 0, 100, 18, "[AVG(<Orders.\"QTY\">)]"),
              memo("MinMax", 600, 0, 100, 18, "[MIN(<Orders.\"QTY\">)]-[MAX(<Orders.\"QTY\">)]")}),
        band("TfrxReportSummary", "ReportSummary1", 160, 20, {}, {memo("End", 0, 0, 200, 18, "End of report")}),
        band("TfrxPageFooter", "PageFooter1", 200, 20, {},
             {memo("PageNo", 0, 0, 300, 18, "Page [Page#] of [TotalPages#]")}),
    };
    bands << extraBands;
    return bands.join(QString());
}

TEST(ReportEngine, ListReportMatchesItsData) {
    for (const int count : {0, 1, 7, 200}) {
        SCOPED_TRACE(count);
        MemoryData data = orders(count);
        const RenderRun r = run(report({listPage()}), data);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_TRUE(r.warnings.isEmpty()) << warningCauses(r.warnings).join(", ").toStdString();
        ASSERT_FALSE(r.pages.empty());
        // One data band instance per record, numbered in order.
        EXPECT_EQ(bandCount(r.pages, "MasterData1"), count);
        QStringList expectedIds, expectedLines;
        for (int i = 1; i <= count; ++i) {
            expectedIds << QString::number(i);
            expectedLines << QString::number(i);
        }
        EXPECT_EQ(textsOf(r.pages, "Id"), expectedIds);
        EXPECT_EQ(textsOf(r.pages, "Line"), expectedLines);
        // Title once on the first page, summary once on the last.
        EXPECT_EQ(textsOf(r.pages.front(), "Title"), QStringList{"Orders report"});
        EXPECT_EQ(textsOf(r.pages, "Title").size(), 1);
        EXPECT_EQ(textsOf(r.pages.back(), "End"), QStringList{"End of report"});
        EXPECT_EQ(textsOf(r.pages, "End").size(), 1);
        // Aggregates against the data; the footer only after records.
        if (count > 0) {
            double sum = 0, qtySum = 0;
            int qmin = 99, qmax = -1;
            for (const auto& row : data.tables["Orders"].rows) {
                sum += row.at(2).toDouble();
                qtySum += row.at(3).toInt();
                qmin = std::min(qmin, row.at(3).toInt());
                qmax = std::max(qmax, row.at(3).toInt());
            }
            EXPECT_EQ(textsOf(r.pages, "Sum"), QStringList{QString::number(sum, 'f', 2)});
            EXPECT_EQ(textsOf(r.pages, "Count"), QStringList{QString::number(count)});
            EXPECT_EQ(textsOf(r.pages, "Avg").value(0).toDouble(), qtySum / count);
            EXPECT_EQ(textsOf(r.pages, "MinMax"), QStringList{QStringLiteral("%1-%2").arg(qmin).arg(qmax)});
        } else {
            EXPECT_TRUE(textsOf(r.pages, "Sum").isEmpty());
        }
        // Page numbers and the total on every page; page header and footer on each.
        const int total = static_cast<int>(r.pages.size());
        for (int p = 0; p < total; ++p) {
            EXPECT_EQ(r.pages[p].number, p + 1);
            EXPECT_EQ(textsOf(r.pages[p], "PageNo"), QStringList{QStringLiteral("Page %1 of %2").arg(p + 1).arg(total)});
            EXPECT_EQ(textsOf(r.pages[p], "HeaderText").size(), 1);
        }
        if (count == 200) {
            EXPECT_GT(total, 3);
        }
    }
}

TEST(ReportEngine, NothingIsDrawnOutsideThePrintableArea) {
    MemoryData data = orders(120);
    // An object hanging off the band's right end and one far outside the page.
    const QString wide = memo("Wide", 650, 0, 200, 18, "[Orders.\"ID\"]");
    const QString away = memo("Away", 2000, 0, 50, 18, "x");
    const QString page = listPage().replace(memo("Line", 400, 0, 60, 18, "[Line#]"),
                                            memo("Line", 400, 0, 60, 18, "[Line#]") + wide + away);
    const RenderRun r = run(report({page}, {}, "LeftMargin=\"20\" TopMargin=\"15\" RightMargin=\"20\" BottomMargin=\"25\""), data);
    ASSERT_TRUE(r.ok);
    for (const PreparedPage& p : r.pages) {
        EXPECT_NEAR(p.printable.left(), 20 * 96 / 25.4, 0.01);
        EXPECT_NEAR(p.printable.bottom(), (297 - 25) * 96 / 25.4, 0.01);
        for (const auto& item : p.items) {
            EXPECT_TRUE(p.printable.contains(item.rect)) << item.objectName.toStdString();
            EXPECT_NE(item.objectName, "Away");
        }
        for (const auto& b : p.bands)
            EXPECT_LE(b.rect.bottom(), p.printable.bottom() + 0.01) << b.bandName.toStdString();
    }
    const QStringList causes = warningCauses(r.warnings);
    EXPECT_TRUE(causes.contains("unsupported:Wide"));
    EXPECT_TRUE(causes.contains("unsupported:Away"));
}

} // namespace
