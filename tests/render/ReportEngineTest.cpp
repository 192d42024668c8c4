/*
 * Tests that the report engine, run through the fixture's run() over in-memory tables, lays out
 * bands and fills their texts as the data says. Each test builds report XML from the fixture's
 * band and memo strings, runs it against a MemoryData, then checks the prepared pages: printed
 * texts per object name through textsOf, band and item rectangles, page numbers and warning
 * causes. The helpers orders and listPage give the shared data and a list page with title, page
 * header, data, footer, summary and page footer bands. No test depends on another's state.
 */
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
        // Splits the records into four runs by quarter using integer division. With count 7 the
        // bounds are 1, 3 and 5, so record 1 is Ana, 2–3 Bor, 4–5 Ana and 6–7 Cvijeta. With count
        // 1 every bound is 0, so the only record is Cvijeta.
        const QString customer = i <= count / 4       ? "Ana"
                                 : i <= count / 2     ? "Bor"
                                 : i <= 3 * count / 4 ? "Ana"
                                                      : "Cvijeta";
        // Columns ID, CUSTOMER, AMOUNT and QTY. AMOUNT is i * 1.25, so record 3 holds 3.75. QTY is
        // i % 7, so it stays within 0–6, and any count of 7 or more has both 0 and 6 among its
        // values.
        rows.push_back({i, customer, i * 1.25, i % 7});
    }
    d.add("Orders", {"ID", "CUSTOMER", "AMOUNT", "QTY"}, std::move(rows));
    return d;
}

// masterExtra is appended to MasterData1's attributes after its DataSetName. extraBands follow the
// six built-in bands. The footer checks SUM, COUNT, AVG and MIN/MAX against the data band's
// records.
QString listPage(const QString& masterExtra = {}, const QStringList& extraBands = {}) {
    QStringList bands{
        band("TfrxReportTitle", "ReportTitle1", 0, 30, {}, {memo("Title", 0, 0, 400, 20, "Orders report")}),
        band("TfrxPageHeader", "PageHeader1", 40, 20, {}, {memo("HeaderText", 0, 0, 400, 18, "Customer")}),
        band("TfrxMasterData", "MasterData1", 80, 20, "DataSetName=\"Orders\" " + masterExtra,
             {memo("Id", 0, 0, 60, 18, "[Orders.\"ID\"]"),
              memo("Customer", 70, 0, 200, 18, "[Orders.\"CUSTOMER\"]"),
              memo("Amount", 280, 0, 100, 18, "[Orders.\"AMOUNT\"]",
                   "DisplayFormat.FormatStr=\"%2.2f\" DisplayFormat.Kind=\"fkNumeric\""),
              memo("Line", 400, 0, 60, 18, "[Line#]")}),
        band("TfrxFooter", "Footer1", 120, 20, {},
             {memo("Sum", 280, 0, 100, 18, "[SUM(<Orders.\"AMOUNT\">)]",
                   "DisplayFormat.FormatStr=\"%2.2f\" DisplayFormat.Kind=\"fkNumeric\""),
              memo("Count", 400, 0, 100, 18, "[COUNT(MasterData1)]"),
              memo("Avg", 500, 0, 100, 18, "[AVG(<Orders.\"QTY\">)]"),
              memo("MinMax", 600, 0, 100, 18, "[MIN(<Orders.\"QTY\">)]-[MAX(<Orders.\"QTY\">)]")}),
        band("TfrxReportSummary", "ReportSummary1", 160, 20, {},
             {memo("End", 0, 0, 200, 18, "End of report")}),
        band("TfrxPageFooter", "PageFooter1", 200, 20, {},
             {memo("PageNo", 0, 0, 300, 18, "Page [Page#] of [TotalPages#]")}),
    };
    bands << extraBands;
    // The band strings are concatenated with no separator into one page body for makeReport.
    return bands.join(QString());
}

TEST(ReportEngine, ListReportMatchesItsData) {
    // Covers no records, one record, a few records on one page, and enough records at 20 px each
    // to need more than three pages (checked at the end of the loop).
    for (const int count : {0, 1, 7, 200}) {
        SCOPED_TRACE(count);
        MemoryData data = orders(count);
        // The data is kept in a variable because the aggregate checks below read its rows back.
        const RenderRun r = run(makeReport({listPage()}), data);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_TRUE(r.warnings.isEmpty()) << warningCauses(r.warnings).join(", ").toStdString();
        // A page is expected even when the table is empty, since the title, summary and page bands
        // still print.
        ASSERT_FALSE(r.pages.empty());
        // One data band instance per record, numbered in order.
        EXPECT_EQ(bandCount(r.pages, "MasterData1"), count);
        // [Line#] counts band instances from 1, so it matches the IDs 1..count. For count 0 both
        // lists stay empty.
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
            // The expected values come from the stored rows, not from formulas. qmin starts above
            // and qmax below any QTY, so the first row replaces both.
            double sum = 0, qtySum = 0;
            int qmin = 99, qmax = -1;
            for (const auto& row : data.tables["Orders"].rows) {
                sum += row.at(2).toDouble();
                qtySum += row.at(3).toInt();
                qmin = std::min(qmin, row.at(3).toInt());
                qmax = std::max(qmax, row.at(3).toInt());
            }
            // Formatted with two decimals to match the memo's %2.2f. For count 7 the amounts add
            // up to 1.25 * 28 = 35, giving "35.00". A single entry also shows that the footer
            // printed once.
            EXPECT_EQ(textsOf(r.pages, "Sum"), QStringList{QString::number(sum, 'f', 2)});
            EXPECT_EQ(textsOf(r.pages, "Count"), QStringList{QString::number(count)});
            // Compared as numbers, not as text. For count 7 the QTY values are 1..6 and 0, so the
            // sum is 21 and the average is 3.
            EXPECT_EQ(textsOf(r.pages, "Avg").value(0).toDouble(), qtySum / count);
            // For count 1 this is "1-1", for count 7 it is "0-6".
            EXPECT_EQ(textsOf(r.pages, "MinMax"), QStringList{QStringLiteral("%1-%2").arg(qmin).arg(qmax)});
        } else {
            // With no records the footer band is not printed at all.
            EXPECT_TRUE(textsOf(r.pages, "Sum").isEmpty());
        }
        // Page numbers and the total on every page; page header and footer on each.
        const int total = static_cast<int>(r.pages.size());
        // Page numbers are 1-based. "of N" needs the final page count, so [TotalPages#] must be
        // resolved after the whole layout is done.
        for (int p = 0; p < total; ++p) {
            EXPECT_EQ(r.pages[p].number, p + 1);
            EXPECT_EQ(textsOf(r.pages[p], "PageNo"),
                      QStringList{QStringLiteral("Page %1 of %2").arg(p + 1).arg(total)});
            EXPECT_EQ(textsOf(r.pages[p], "HeaderText").size(), 1);
        }
        if (count == 200) {
            // 200 records of 20 px each cannot fit on three pages.
            EXPECT_GT(total, 3);
        }
    }
}

TEST(ReportEngine, ObjectsPrintWhereTheyAreAndOnlyThePaperCutsThem) {
    MemoryData data = orders(120);
    // An object hanging off the paper's right edge, one far outside the page, one reaching
    // into the left margin and a rule across the whole paper.
    const QString wide = memo("Wide", 650, 0, 200, 18, "[Orders.\"ID\"]");
    // Placed at 2000 px, beyond any paper width, so it should not be printed at all.
    const QString away = memo("Away", 2000, 0, 50, 18, "x");
    // A negative Left places it 40 px into the left margin, measured from the printable area.
    const QString margin = memo("Margin", -40, 0, 60, 18, "m");
    // Left -75.59 cancels the 20 mm left margin (75.59 px), and the width 793.7 px is 210 mm at 96
    // dpi, so the rule spans the paper from edge to edge.
    const QString rule =
        "<TfrxLineView Name=\"Rule\" Left=\"-75.59\" Top=\"19\" Width=\"793.7\" Height=\"0\"/>";
    // The four objects are inserted right after the Line memo by string replacement, which puts
    // them inside MasterData1 so they repeat once per record.
    const QString page =
        listPage().replace(memo("Line", 400, 0, 60, 18, "[Line#]"),
                           memo("Line", 400, 0, 60, 18, "[Line#]") + wide + away + margin + rule);
    // Margins are given in millimetres and converted to pixels at 96 dpi.
    const RenderRun r = run(
        makeReport({page}, {}, "LeftMargin=\"20\" TopMargin=\"15\" RightMargin=\"20\" BottomMargin=\"25\""),
        data);
    ASSERT_TRUE(r.ok);
    // 20 mm * 96 / 25.4 ≈ 75.59 px.
    const double left = 20 * 96 / 25.4;
    for (const PreparedPage& p : r.pages) {
        EXPECT_NEAR(p.printable.left(), left, 0.01);
        // The printable bottom is 297 − 25 = 272 mm, which is about 1028.03 px.
        EXPECT_NEAR(p.printable.bottom(), (297 - 25) * 96 / 25.4, 0.01);
        const QRectF paper(QPointF(0, 0), p.paperSize);
        for (const auto& item : p.items) {
            // Corners: a rule has no height, and an empty rectangle is inside nothing.
            EXPECT_TRUE(paper.contains(item.rect.topLeft()) && paper.contains(item.rect.bottomRight()))
                << item.objectName.toStdString();
            // An object entirely off the paper is dropped rather than clipped.
            EXPECT_NE(item.objectName, "Away");
            // In the margin, whole and unmoved.
            if (item.objectName == u"Margin") {
                // Band x 0 is the printable left edge, so −40 puts the memo at about 35.59 px on
                // the paper, still inside it.
                EXPECT_NEAR(item.rect.left(), left - 40, 0.01);
                EXPECT_NEAR(item.rect.width(), 60, 0.01);
            }
            if (item.objectName == u"Rule") {
                // The 0.02 tolerance allows for rounding in the 75.59 and 793.7 values.
                EXPECT_NEAR(item.rect.left(), 0, 0.02);
                EXPECT_NEAR(item.rect.right(), 793.7, 0.02);
            }
        }
        // No band, stretched or not, may run past the bottom margin.
        for (const auto& b : p.bands)
            EXPECT_LE(b.rect.bottom(), p.printable.bottom() + 0.01) << b.bandName.toStdString();
    }
    // Wide ends at 75.59 + 650 + 200 ≈ 925.6 px, past the paper's width, so it is warned about.
    // Away is warned about as well. Margin and Rule stay on the paper and get no warning.
    const QStringList causes = warningCauses(r.warnings);
    EXPECT_TRUE(causes.contains("unsupported:Wide"));
    EXPECT_TRUE(causes.contains("unsupported:Away"));
    EXPECT_FALSE(causes.contains("unsupported:Margin"));
    EXPECT_FALSE(causes.contains("unsupported:Rule"));
}

} // namespace

namespace {

TEST(ReportEngine, GroupsFollowRunsOfTheirCondition) {
    // Runs A A | B | A A A | C: a value that comes back opens a new group.
    MemoryData d;
    // A returns after B, so it must open a third group instead of joining the first one.
    const QStringList keys{"A", "A", "B", "A", "A", "A", "C"};
    std::vector<QVariantList> rows;
    for (int i = 0; i < keys.size(); ++i)
        rows.push_back({keys[i], QStringLiteral("S%1").arg(keys[i] == "C" ? 1 : i / 2), i + 1});
    d.add("T", {"K", "SUB", "V"}, rows);
    // Headers are nested outer then inner, and footers close inner then outer. The summary sums V
    // over all records of MasterData1.
    const QByteArray bytes = makeReport(
        {band("TfrxGroupHeader", "GroupHeader1", 0, 20, "Condition=\"T.&#34;K&#34;\"",
              {memo("GH", 0, 0, 200, 18, "Group [T.\"K\"]")}) +
         band("TfrxGroupHeader", "GroupHeader2", 30, 20, "Condition=\"T.&#34;SUB&#34;\"",
              {memo("GH2", 0, 0, 200, 18, "[T.\"SUB\"]")}) +
         band("TfrxMasterData", "MasterData1", 60, 20, "DataSetName=\"T\"",
              {memo("Row", 0, 0, 200, 18, "[T.\"K\"][T.\"V\"] line [Line#]")}) +
         band("TfrxGroupFooter", "GroupFooter2", 90, 20, {},
              {memo("GF2", 0, 0, 200, 18, "sub [SUM(<T.\"V\">)]")}) +
         band("TfrxGroupFooter", "GroupFooter1", 120, 20, {},
              {memo("GF", 0, 0, 200, 18, "[T.\"K\"] total [SUM(<T.\"V\">)] n [COUNT(MasterData1)]")}) +
         band("TfrxReportSummary", "Summary", 150, 20, {},
              {memo("All", 0, 0, 200, 18, "all [SUM(<T.\"V\">, MasterData1)]")})});
    const RenderRun r = run(bytes, d);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.warnings.isEmpty()) << warningCauses(r.warnings).join(", ").toStdString();
    // Four groups, because the second run of A is a group of its own.
    EXPECT_EQ(textsOf(r.pages, "GH"), (QStringList{"Group A", "Group B", "Group A", "Group C"}));
    // Footers close with their group's last record and its sums.
    EXPECT_EQ(textsOf(r.pages, "GF"),
              (QStringList{"A total 3 n 2", "B total 3 n 1", "A total 15 n 3", "C total 7 n 1"}));
    // The inner group: SUB is S0 S0 | S1 | S1 S2 S2 | S1 — a change of the outer group also closes it.
    EXPECT_EQ(textsOf(r.pages, "GH2"), (QStringList{"S0", "S1", "S1", "S2", "S1"}));
    // Inner sums: S0 is 1+2=3, B's S1 is 3, A's S1 is 4, S2 is 5+6=11, and C's S1 is 7.
    EXPECT_EQ(textsOf(r.pages, "GF2"), (QStringList{"sub 3", "sub 3", "sub 4", "sub 11", "sub 7"}));
    // [Line#] starts at 1, and the first row prints K and V together as "A1".
    EXPECT_EQ(textsOf(r.pages, "Row").first(), "A1 line 1");
    // All records together: 1+…+7 = 28.
    EXPECT_EQ(textsOf(r.pages, "All"), QStringList{"all 28"});
    // Print order on the page is the order the bands were made in.
    QStringList order;
    for (const auto& b : r.pages.front().bands)
        order << b.bandName;
    // The first group prints both headers, its two records, then the inner and outer footers,
    // before the next outer header.
    EXPECT_EQ(order.mid(0, 7), (QStringList{"GroupHeader1", "GroupHeader2", "MasterData1", "MasterData1",
                                            "GroupFooter2", "GroupFooter1", "GroupHeader1"}));
}

TEST(ReportEngine, DetailRecordsFollowTheirMaster) {
    MemoryData d;
    // Master 4 has no detail rows.
    d.add("M", {"ID", "NAME"}, {{1, "one"}, {2, "two"}, {3, "three"}, {4, "four"}});
    d.add("D", {"MID", "X"}, {{1, "a"}, {3, "b"}, {1, "c"}, {2, "d"}, {3, "e"}});
    // Links D.MID to M.ID, so each master prints only the detail rows whose MID equals its ID.
    d.relate("D", "MID", "ID");
    const auto page = [](const QString& masterExtra) {
        return band("TfrxMasterData", "MasterData1", 0, 20, "DataSetName=\"M\" " + masterExtra,
                    {memo("M", 0, 0, 200, 18, "[M.\"NAME\"]")}) +
               band("TfrxHeader", "DetailHeader", 25, 20, {},
                    {memo("DH", 0, 0, 200, 18, "items of [M.\"NAME\"]")}) +
               band("TfrxDetailData", "DetailData1", 50, 20, "DataSetName=\"D\"",
                    {memo("D", 20, 0, 200, 18, "[M.\"ID\"]:[D.\"MID\"][D.\"X\"] #[Line#]")}) +
               band("TfrxFooter", "DetailFooter", 75, 20, {},
                    {memo("DF", 0, 0, 200, 18, "[COUNT(DetailData1)] items")});
    };
    const RenderRun r = run(makeReport({page(QString())}), d);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.warnings.isEmpty()) << warningCauses(r.warnings).join(", ").toStdString();
    // A master without details is left out unless it asks to print anyway.
    EXPECT_EQ(textsOf(r.pages, "M"), (QStringList{"one", "two", "three"}));
    // Within a master, details keep their stored order (a before c, b before e), and [Line#]
    // restarts at 1 for each master. Master fields stay readable inside the detail band.
    EXPECT_EQ(textsOf(r.pages, "D"), (QStringList{"1:1a #1", "1:1c #2", "2:2d #1", "3:3b #1", "3:3e #2"}));
    EXPECT_EQ(textsOf(r.pages, "DH"), (QStringList{"items of one", "items of two", "items of three"}));
    // COUNT(DetailData1) counts only the current master's details.
    EXPECT_EQ(textsOf(r.pages, "DF"), (QStringList{"2 items", "1 items", "2 items"}));
    // With PrintIfDetailEmpty the fourth master prints too, but its detail header still does not,
    // because it has no details.
    const RenderRun all = run(makeReport({page("PrintIfDetailEmpty=\"True\"")}), d);
    EXPECT_EQ(textsOf(all.pages, "M"), (QStringList{"one", "two", "three", "four"}));
    EXPECT_EQ(textsOf(all.pages, "DH").size(), 3);
}

TEST(ReportEngine, StretchedTextGrowsItsBandAndMovesWhatIsBelow) {
    MemoryData d;
    // 600 characters of text, far more than fits on one 200 px wide line.
    const QString longText = QString("word ").repeated(120);
    d.add("T", {"TXT"}, {{"short"}, {longText}, {"short"}});
    const RenderRun r =
        run(makeReport({band("TfrxMasterData", "MasterData1", 0, 30, "DataSetName=\"T\" Stretched=\"True\"",
                             {memo("Txt", 0, 0, 200, 20, "[T.\"TXT\"]", "StretchMode=\"smActualHeight\""),
                              memo("Below", 0, 22, 200, 6, "below"), memo("Side", 300, 22, 100, 6, "side"),
                              memo("Full", 420, 0, 50, 30, "", "StretchMode=\"smMaxHeight\""),
                              memo("Pinned", 150, 22, 40, 6, "pinned", "ShiftMode=\"smDontShift\"")})}),
            d);
    ASSERT_TRUE(r.ok);
    const auto& bands = r.pages.front().bands;
    // One band instance for each of the three records.
    ASSERT_EQ(bands.size(), 3u);
    // A record whose text fits keeps the band's design height of 30.
    EXPECT_DOUBLE_EQ(bands[0].rect.height(), 30);
    EXPECT_GT(bands[1].rect.height(), 100);
    // The next record starts where the grown band ends, with no gap and no overlap.
    EXPECT_DOUBLE_EQ(bands[2].rect.top(), bands[1].rect.bottom());
    std::map<QString, std::vector<QRectF>> rects;
    for (const auto& item : r.pages.front().items)
        rects[item.objectName].push_back(item.rect);
    // The text's box holds all of it; what is below it moves down, what is beside it does not.
    EXPECT_GT(rects["Txt"][1].height(), 100);
    // Below was 2 px under the text's design bottom (20 → 22) and keeps that 2 px gap under the
    // grown text.
    EXPECT_NEAR(rects["Below"][1].top(), rects["Txt"][1].bottom() + 2, 0.01);
    // Side starts to the right of the text (x 300 > 200), not under it, so it keeps its design
    // offset of 22.
    EXPECT_NEAR(rects["Side"][1].top() - bands[1].rect.top(), 22, 0.01);
    // One set not to shift stays where it is, under the text.
    EXPECT_NEAR(rects["Pinned"][1].top() - bands[1].rect.top(), 22, 0.01);
    // smMaxHeight stretches the empty memo down to the band's grown bottom.
    EXPECT_NEAR(rects["Full"][1].bottom(), bands[1].rect.bottom(), 0.01);
}

TEST(ReportEngine, BandsThatDoNotFitGoToTheNextPageWhole) {
    // 3 records of 400 px on a page with about 1020 px for them: two per page.
    MemoryData d;
    // Five records, so the last page holds only record 5.
    d.add("T", {"N"}, {{1}, {2}, {3}, {4}, {5}});
    const QString footer =
        band("TfrxPageFooter", "PageFooter1", 900, 40, {}, {memo("F", 0, 0, 100, 18, "[Page#]")});
    const RenderRun r = run(makeReport({band("TfrxMasterData", "MasterData1", 0, 400, "DataSetName=\"T\"",
                                             {memo("N", 0, 0, 100, 18, "[T.\"N\"]")}) +
                                        footer}),
                            d);
    ASSERT_TRUE(r.ok);
    // Two 400 px records per page, so five records need 3 pages.
    ASSERT_EQ(r.pages.size(), 3u);
    for (const auto& p : r.pages) {
        // The page footer sits at the bottom of the printable area; no band reaches into it.
        double footerTop = 0;
        for (const auto& b : p.bands)
            if (b.bandName == "PageFooter1") footerTop = b.rect.top();
        // The footer is pinned to the printable bottom, minus its own height of 40.
        EXPECT_NEAR(footerTop, p.printable.bottom() - 40, 0.01);
        for (const auto& b : p.bands) {
            if (b.bandName == "MasterData1") {
                EXPECT_LE(b.rect.bottom(), footerTop + 0.01);
            }
        }
    }
    EXPECT_EQ(textsOf(r.pages[2], "N"), QStringList{"5"});

    // StartNewPage: every record on a page of its own; KeepTogether: a record and its
    // child stay together.
    const RenderRun split = run(
        makeReport({band("TfrxMasterData", "MasterData1", 0, 20, "DataSetName=\"T\" StartNewPage=\"True\"",
                         {memo("N", 0, 0, 100, 18, "[T.\"N\"]")})}),
        d);
    // StartNewPage gives one page per record: 5 pages.
    EXPECT_EQ(split.pages.size(), 5u);
    // Each record is 300 px plus a 200 px child. KeepTogether must move the pair to a new page as
    // a whole when it does not fit.
    const RenderRun kept =
        run(makeReport({band("TfrxMasterData", "MasterData1", 0, 300,
                             "DataSetName=\"T\" KeepTogether=\"True\" Child=\"Child1\"",
                             {memo("N", 0, 0, 100, 18, "[T.\"N\"]")}) +
                        band("TfrxChild", "Child1", 310, 200, {}, {memo("C", 0, 0, 100, 18, "c[T.\"N\"]")})}),
            d);
    for (const auto& p : kept.pages)
        EXPECT_EQ(textsOf(p, "N").size(), textsOf(p, "C").size());
    EXPECT_EQ(textsOf(kept.pages, "C"), (QStringList{"c1", "c2", "c3", "c4", "c5"}));
}

TEST(ReportEngine, ColumnsSubreportsAndBandsWithoutData) {
    MemoryData d;
    d.add("T", {"N"}, {{1}, {2}, {3}, {4}, {5}});
    // A data band of three columns: records side by side.
    const RenderRun cols = run(makeReport({band("TfrxMasterData", "MasterData1", 0, 20,
                                                "DataSetName=\"T\" Columns=\"3\" ColumnWidth=\"200\"",
                                                {memo("N", 0, 0, 100, 18, "[T.\"N\"]")})}),
                               d);
    ASSERT_TRUE(cols.ok);
    // One item per record, because the band has a single memo.
    std::vector<QPointF> at;
    for (const auto& item : cols.pages.front().items)
        at.push_back(item.rect.topLeft());
    ASSERT_EQ(at.size(), 5u);
    // Records 1–3 sit side by side, 200 px apart. Record 4 wraps back to the first column, one
    // band height (20 px) lower.
    EXPECT_DOUBLE_EQ(at[1].x() - at[0].x(), 200);
    EXPECT_DOUBLE_EQ(at[1].y(), at[0].y());
    EXPECT_DOUBLE_EQ(at[3].x(), at[0].x());
    EXPECT_DOUBLE_EQ(at[3].y() - at[0].y(), 20);

    // A subreport prints its page in place; a band without data prints RowCount times.
    const RenderRun sub = run(makeReport({band("TfrxReportTitle", "Title", 0, 40, {},
                                               {memo("Before", 0, 0, 100, 18, "before"),
                                                "<TfrxSubreport Name=\"Sub\" Left=\"50\" Top=\"20\" "
                                                "Width=\"300\" Height=\"20\" Page=\"Page2\"/>"}) +
                                              band("TfrxMasterData", "Rows", 60, 20, "RowCount=\"2\"",
                                                   {memo("R", 0, 0, 100, 18, "row [Line#]")}),
                                          band("TfrxMasterData", "SubData", 0, 20, "DataSetName=\"T\"",
                                               {memo("S", 0, 0, 100, 18, "s[T.\"N\"]")})}),
                              d);
    ASSERT_TRUE(sub.ok);
    // The subreport's five rows and the two rows all fit on one page.
    ASSERT_EQ(sub.pages.size(), 1u);
    EXPECT_EQ(textsOf(sub.pages, "S"), (QStringList{"s1", "s2", "s3", "s4", "s5"}));
    // RowCount repeats a band that has no dataset, numbering the repeats 1 and 2.
    EXPECT_EQ(textsOf(sub.pages, "R"), (QStringList{"row 1", "row 2"}));
    // subLeft and lastSub end up holding the last S item's position; firstRow holds the first R
    // item's top.
    double subLeft = 0, lastSub = 0, firstRow = 0;
    for (const auto& item : sub.pages.front().items) {
        if (item.objectName == "S") {
            subLeft = item.rect.left();
            lastSub = item.rect.bottom();
        }
        if (item.objectName == "R" && firstRow == 0) firstRow = item.rect.top();
    }
    // The subreport's Left of 50 offsets its page's content from the printable left edge.
    EXPECT_NEAR(subLeft, sub.pages.front().printable.left() + 50, 0.01);
    // The Rows band comes after the subreport's output. A 2 px tolerance is allowed.
    EXPECT_GE(firstRow, lastSub - 2);
}

TEST(ReportEngine, WhatCannotBeDoneIsSaidOnceAndLeftVisible) {
    MemoryData d;
    d.add("T", {"N"}, {{1}, {2}, {3}});
    // A calls an unknown function, B names a missing field, C is a syntax error, E is valid, and
    // Chart1 is a view kind that is not rendered.
    const QString page =
        band("TfrxMasterData", "MasterData1", 0, 20, "DataSetName=\"T\"",
             {memo("A", 0, 0, 300, 18, "x [Foo(<T.\"N\">)] y"), memo("B", 0, 0, 300, 18, "[T.\"MISSING\"]"),
              memo("C", 0, 0, 300, 18, "[1 +]"), memo("E", 0, 0, 300, 18, "[T.\"N\"]"),
              "<TfrxChartView Name=\"Chart1\" Left=\"0\" Top=\"0\" Width=\"10\" Height=\"10\"/>"});
    const RenderRun r = run(makeReport({page}), d);
    ASSERT_TRUE(r.ok);
    // Exactly these four causes, each listed once even though the band prints three times.
    EXPECT_EQ(warningCauses(r.warnings), (QStringList{"unsupported:Chart1", "unknown-function:A",
                                                      "unknown-field:B", "expression-error:C"}));
    // A text whose expression fails is printed as written, so the problem stays visible on the
    // page.
    EXPECT_EQ(textsOf(r.pages, "A"),
              (QStringList{"x [Foo(<T.\"N\">)] y", "x [Foo(<T.\"N\">)] y", "x [Foo(<T.\"N\">)] y"}));
    EXPECT_EQ(textsOf(r.pages, "E"), (QStringList{"1", "2", "3"}));
    for (const auto& w : r.warnings.list())
        EXPECT_FALSE(w.message.isEmpty());

    // Report code: no warning when it runs (or is the empty block), one when it cannot be read.
    const RenderRun empty = run(makeReport({page}, "ScriptText.Text=\"begin&#13;&#10;&#13;&#10;end.\""), d);
    EXPECT_FALSE(warningCauses(empty.warnings).join(' ').contains("script:"));
    const RenderRun script =
        run(makeReport(
                {page},
                "ScriptText.Text=\"procedure A;&#13;&#10;begin x := 1; end;&#13;&#10;begin&#13;&#10;end.\""),
            d);
    EXPECT_FALSE(warningCauses(script.warnings).join(' ').contains("script:"));
    const RenderRun broken =
        run(makeReport(
                {page},
                "ScriptText.Text=\"procedure A;&#13;&#10;begin x := ; end;&#13;&#10;begin&#13;&#10;end.\""),
            d);
    // A procedure that cannot be parsed gives exactly one warning, whose cause names the
    // procedure.
    EXPECT_EQ(warningCauses(broken.warnings).count("script:A"), 1);
}

} // namespace

namespace {

TEST(ReportEngine, ABandThatMaySplitContinuesOnTheNextPages) {
    MemoryData d;
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << QStringLiteral("line %1").arg(i);
    // A single record whose text holds 150 lines joined by newlines.
    d.add("T", {"TXT"}, {{lines.join('\n')}});
    // The 300 px title pushes the data band down, so the first page has less room left for the
    // text.
    const auto page = [](const QString& split) {
        return band("TfrxReportTitle", "Title", 0, 300, {}, {memo("Top", 0, 0, 100, 18, "top")}) +
               band("TfrxMasterData", "MasterData1", 400, 30, "DataSetName=\"T\" Stretched=\"True\" " + split,
                    {memo("Txt", 0, 0, 300, 20, "[T.\"TXT\"]", "StretchMode=\"smActualHeight\""),
                     memo("After", 0, 22, 100, 6, "after")});
    };
    const RenderRun r = run(makeReport({page("AllowSplit=\"True\"")}), d);
    ASSERT_TRUE(r.ok);
    ASSERT_GE(r.pages.size(), 3u);
    // The text goes on from page to page, every line once and in order; the part on the first
    // page starts below the title, where the band began.
    const QStringList parts = textsOf(r.pages, "Txt");
    // Joined back together, the pieces from every page give each line exactly once and in order.
    EXPECT_EQ(parts.join('\n'), lines.join('\n'));
    EXPECT_EQ(textsOf(r.pages.front(), "Txt").size(), 1);
    EXPECT_EQ(textsOf(r.pages.back(), "After"), QStringList{"after"});
    EXPECT_FALSE(warningCauses(r.warnings).contains("unsupported:MasterData1"));
    // No piece of the split band runs past the bottom margin.
    for (const auto& p : r.pages)
        for (const auto& item : p.items)
            EXPECT_LE(item.rect.bottom(), p.printable.bottom() + 0.01);
    // Without AllowSplit the band starts on a page of its own and what does not fit is cut off.
    const RenderRun whole = run(makeReport({page({})}), d);
    EXPECT_EQ(whole.pages.size(), 2u);
    EXPECT_TRUE(warningCauses(whole.warnings).contains("unsupported:MasterData1"));
}

} // namespace
