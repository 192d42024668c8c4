/*
 * Checks how rendered reports flow across pages: nested group headers that start new pages,
 * subreports placed in one band either stacked or side by side, and column header and footer bands
 * over a two-column page. Each test builds a report from fixture helpers (makeReport, band, memo)
 * over in-memory tables and runs it. It then checks either the texts of named objects per page or,
 * through rectsOf, where they were drawn. Positions are compared with small tolerances, because
 * layout arithmetic in doubles may differ from the designed values by rounding.
 */
#include "RenderFixture.h"

#include <gtest/gtest.h>

using namespace rendertest;

namespace {

// Gathers the rectangles of every item drawn for the named object, in the page's item order, so
// front() and [0] mean the first one placed; an object that never printed gives an empty vector,
// which the tests guard with size assertions before indexing.
std::vector<QRectF> rectsOf(const render::PreparedPage& page, const QString& object) {
    std::vector<QRectF> out;
    for (const auto& item : page.items)
        if (item.objectName == object) out.push_back(item.rect);
    return out;
}

// Every subreport is designed 200 wide and 20 high; Page names the report page whose bands are
// rendered inside it, so a Top of 30 leaves a designed gap of 30 - (0 + 20) = 10 below a subreport
// at Top 0.
QString subreport(const QString& name, double left, double top, const QString& page) {
    return QStringLiteral(
               "<TfrxSubreport Name=\"%1\" Left=\"%2\" Top=\"%3\" Width=\"200\" Height=\"20\" Page=\"%4\"/>")
        .arg(name)
        .arg(left)
        .arg(top)
        .arg(page);
}

TEST(PageFlow, NestedNewPageGroupsGiveOnePagePerInnerGroupAndNoEmptyOnes) {
    MemoryData d;
    // Outer A holds inner a1 (two records) and a2, outer B holds b1 and b2 (two records), so there
    // are four inner groups and every valid layout has exactly four pages.
    d.add("T", {"Outer", "Inner", "N"},
          {{"A", "a1", 1}, {"A", "a1", 2}, {"A", "a2", 3}, {"B", "b1", 4}, {"B", "b2", 5}, {"B", "b2", 6}});
    // Both cases expect four pages: whether or not the outer header is reprinted, an outer break
    // that coincides with an inner break must not add a page of its own.
    struct Case {
        const char* name;
        QString outerExtra;
        int pages;
    } cases[] = {
        {"outer reprinted", "ReprintOnNewPage=\"True\"", 4},
        {"outer once", "", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RenderRun r =
            run(makeReport({band("TfrxGroupHeader", "G1", 0, 20,
                                 "Condition=\"T.&#34;Outer&#34;\" StartNewPage=\"True\" " + c.outerExtra,
                                 {memo("OuterText", 0, 0, 100, 18, "[T.\"Outer\"]")}) +
                            band("TfrxGroupHeader", "G2", 30, 20,
                                 "Condition=\"T.&#34;Inner&#34;\" StartNewPage=\"True\"",
                                 {memo("InnerText", 0, 0, 100, 18, "[T.\"Inner\"]")}) +
                            band("TfrxMasterData", "Rows", 60, 20, "DataSetName=\"T\"",
                                 {memo("N", 0, 0, 100, 18, "[T.\"N\"]")})}),
                d);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        ASSERT_EQ(r.pages.size(), static_cast<size_t>(c.pages));
        const QStringList inner = {"a1", "a2", "b1", "b2"};
        // Page i must belong to the i-th inner group in data order, so a blank page would shift
        // every later group and fail here.
        for (size_t i = 0; i < r.pages.size(); ++i) {
            // Every page starts with its inner group under its outer one and holds records.
            EXPECT_EQ(textsOf(r.pages[i], "InnerText"), QStringList{inner.at(static_cast<qsizetype>(i))});
            EXPECT_FALSE(textsOf(r.pages[i], "N").isEmpty());
        }
        // Across all pages the records appear once each and in order, so no record is lost or
        // repeated when a new page starts.
        EXPECT_EQ(textsOf(r.pages, "N"), (QStringList{"1", "2", "3", "4", "5", "6"}));
        EXPECT_EQ(textsOf(r.pages.front(), "OuterText"), QStringList{"A"});
    }
}

TEST(PageFlow, SubreportsInOneBandStackOrStandSideBySideAndTheBandEndsBelowTheLongest) {
    MemoryData d;
    // With 20-high rows the Long subreport grows to 5 × 20 = 100 and the Short one to 2 × 20 = 40,
    // so the two clearly differ in height.
    d.add("Long", {"N"}, {{1}, {2}, {3}, {4}, {5}});
    d.add("Short", {"N"}, {{1}, {2}});
    const QString longPage = band("TfrxMasterData", "LongRows", 0, 20, "DataSetName=\"Long\"",
                                  {memo("L", 0, 0, 100, 20, "[Long.\"N\"]")});
    const QString shortPage = band("TfrxMasterData", "ShortRows", 0, 20, "DataSetName=\"Short\"",
                                   {memo("S", 0, 0, 100, 20, "[Short.\"N\"]")});
    const QString after =
        band("TfrxReportSummary", "Summary", 200, 20, {}, {memo("After", 0, 0, 100, 18, "end")});

    // One under the other: the lower one starts as far below the upper one's end as designed.
    const RenderRun stacked =
        run(makeReport({band("TfrxReportTitle", "Title", 0, 60, {},
                             {subreport("Upper", 0, 0, "Page2"), subreport("Lower", 0, 30, "Page3")}) +
                            after,
                        longPage, shortPage}),
            d);
    ASSERT_TRUE(stacked.ok) << stacked.error.toStdString();
    ASSERT_EQ(stacked.pages.size(), 1u);
    const auto longRows = rectsOf(stacked.pages.front(), "L");
    const auto shortRows = rectsOf(stacked.pages.front(), "S");
    ASSERT_EQ(longRows.size(), 5u);
    ASSERT_EQ(shortRows.size(), 2u);
    // The designed gap of 10 between the two subreports is kept after Upper grows: Lower starts 10
    // below Upper's last row, not at its designed Top of 30.
    EXPECT_NEAR(shortRows.front().top(), longRows.back().bottom() + 10, 0.01);
    // The summary must not overlap the last Short row; 0.01 absorbs rounding.
    EXPECT_GE(rectsOf(stacked.pages.front(), "After").front().top(), shortRows.back().bottom() - 0.01);

    // Side by side, the short one first in the file: both start at the band's top, each at
    // its own left, and what follows the band comes after the long one.
    const RenderRun beside =
        run(makeReport({band("TfrxReportTitle", "Title", 0, 30, {},
                             {subreport("Right", 300, 0, "Page3"), subreport("Left", 0, 0, "Page2")}) +
                            after,
                        longPage, shortPage}),
            d);
    ASSERT_TRUE(beside.ok);
    const auto left = rectsOf(beside.pages.front(), "L");
    const auto right = rectsOf(beside.pages.front(), "S");
    ASSERT_EQ(left.size(), 5u);
    ASSERT_EQ(right.size(), 2u);
    // Both subreports start at the band's top even though Right is listed first in the band.
    EXPECT_DOUBLE_EQ(left.front().top(), right.front().top());
    EXPECT_DOUBLE_EQ(right.front().left() - left.front().left(), 300);
    // The band ends below the longer Left subreport (100 high), not below the one listed last, so
    // the summary follows Left's fifth row.
    EXPECT_GE(rectsOf(beside.pages.front(), "After").front().top(), left.back().bottom() - 0.01);
}

TEST(PageFlow, ColumnHeaderAndFooterPrintOverEveryPageColumn) {
    MemoryData d;
    std::vector<QVariantList> rows;
    // Two columns of some 50 records a page: the second page uses both too.
    for (int i = 0; i < 160; ++i)
        rows.push_back({i});
    // 160 records are more than two columns of about 50 fit on one page, so a second page is
    // needed and, as the expected count of two pages implies, it also fills its second column.
    d.add("T", {"N"}, rows);
    const RenderRun r =
        run(makeReport(
                {band("TfrxColumnHeader", "ColHead", 0, 20, {}, {memo("Head", 0, 0, 100, 18, "Number")}) +
                 band("TfrxMasterData", "Rows", 40, 20, "DataSetName=\"T\"",
                      {memo("N", 0, 0, 100, 18, "[T.\"N\"]")}) +
                 band("TfrxColumnFooter", "ColFoot", 80, 20, {}, {memo("Foot", 0, 0, 100, 18, "continued")})},
                {}, "Columns=\"2\" ColumnWidth=\"95\""),
            d);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.pages.size(), 2u);
    for (const auto& page : r.pages) {
        for (const QString& object : {QStringLiteral("Head"), QStringLiteral("Foot")}) {
            SCOPED_TRACE(object.toStdString());
            const auto at = rectsOf(page, object);
            ASSERT_EQ(at.size(), 2u);
            EXPECT_DOUBLE_EQ(at[0].top(), at[1].top());
            // ColumnWidth is in millimetres and item positions in pixels at 96 per inch, so
            // columns stand 95 × 96 / 25.4 ≈ 359.06 apart.
            EXPECT_NEAR(at[1].left() - at[0].left(), 95 * 96 / 25.4, 0.01);
        }
        // Records of the second column start under its own header.
        const auto numbers = rectsOf(page, "N");
        const auto head = rectsOf(page, "Head");
        // The 1e9 sentinel stays if no record lies in the second column, so the check below then
        // fails.
        double secondColumnTop = 1e9;
        for (const QRectF& n : numbers)
            if (n.left() > head[0].left() + 1) secondColumnTop = std::min(secondColumnTop, n.top());
        // The column header is 20 high, so the column's first record starts right below it.
        EXPECT_NEAR(secondColumnTop, head[1].top() + 20, 0.01);
    }
}

} // namespace
