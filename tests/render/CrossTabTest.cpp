/*
 * Checks how cross-tabs render: each test builds report bytes holding a stored cross-tab with the
 * fixture helpers, feeds it rows from a CSV folder, an in-memory table set or generated sample
 * rows, and reads the output pages back as grid lines to compare texts, looks and placement.
 * salesGrid, salesCross and titleReport make up the common case: a cross-tab over the Sales table
 * with Region rows, Year columns and summed Amount cells, sitting in a report title. gridLines
 * groups a page's text items of the object named Cross1 by rounded position, so every expectation
 * written as lines of texts depends on that name. boxOf does the same for geometry, joining all
 * items of one object into one rectangle.
 */
#include "CrossTabFixture.h"
#include "RenderFixture.h"
#include "render/CsvDataProvider.h"
#include "render/SampleDataProvider.h"
#include "render/TableSchema.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using namespace rendertest;
using rendertest::CrossGrid;

namespace {

// The default grid keeps one memo per part: cells right-aligned with the numeric format "%2.2f",
// so a sum of 11.5 prints as "11.50"; column headers centred with a fill colour; and the two
// "Total" memos bold through Font.Style 1, which the look checks below count.
CrossGrid salesGrid() {
    CrossGrid g;
    g.cells = QStringList{crossMemo(60, 20, "0",
                                    "HAlign=\"haRight\" DisplayFormat.FormatStr=\"%2.2f\" "
                                    "DisplayFormat.Kind=\"fkNumeric\"")};
    g.columns = QStringList{crossMemo(60, 20, "", "HAlign=\"haCenter\" Color=\"16774348\"")};
    g.columnTotals = QStringList{crossMemo(60, 20, "Total", "Font.Style=\"1\"")};
    g.rows = QStringList{crossMemo(70, 20, "")};
    g.rowTotals = QStringList{crossMemo(70, 20, "Total", "Font.Style=\"1\"")};
    return g;
}

// The row list is one field per line; the newlines are written as character references because a
// raw newline inside an XML attribute value is read back as a space, which would merge
// "Region\nCity" into one field name.
QString salesCross(const CrossGrid& g = salesGrid(), const QString& rows = "Region") {
    return crossView("TfrxDBCrossView",
                     QStringLiteral("DataSetName=\"Sales\" RowFields.Text=\"%1\" ColumnFields.Text=\"Year\" "
                                    "CellFields.Text=\"Amount\"")
                         .arg(QString(rows).replace(u'\n', QStringLiteral("&#13;&#10;"))),
                     g);
}

// The title band is 30 high while the cross-tab's design box is 60 high, so any test that checks
// what follows the grid relies on the band stretching to the printed grid.
QByteArray titleReport(const QString& cross, const QString& pageAttributes = {}) {
    return makeReport(
        {band("TfrxReportTitle", "Title", 0, 30, {}, {memo("Heading", 0, 0, 200, 18, "Sales"), cross})}, {},
        pageAttributes);
}

// The cross-tab's texts by grid line: items with the same top, left to right.
std::vector<QStringList> gridLines(const render::PreparedPage& page) {
    // Keyed first by rounded top and then by rounded left, so iterating the maps yields lines top
    // to bottom and texts left to right; rounding merges items whose edges differ by a fraction of
    // a unit, and two items at the same rounded spot keep only the later text.
    std::map<int, std::map<int, QString>> lines;
    for (const auto& item : page.items)
        if (item.objectName == "Cross1")
            if (const auto* t = std::get_if<render::TextItem>(&item.content))
                lines[qRound(item.rect.top())][qRound(item.rect.left())] = t->text;
    // A header that spans several lines is stored only on its first line, so later lines of that
    // span come out one text shorter, as the subtotal test expects.
    std::vector<QStringList> out;
    for (const auto& [y, line] : lines) {
        QStringList texts;
        for (const auto& [x, text] : line)
            texts << text;
        out.push_back(texts);
    }
    return out;
}

// The file is closed and flushed by QFile's destructor before the folder is returned, so a
// provider opened on the path sees the full contents.
QTemporaryDir csvFolder(const QByteArray& sales) {
    QTemporaryDir dir;
    QFile f(dir.filePath("Sales.csv"));
    f.open(QIODevice::WriteOnly);
    f.write(sales);
    return dir;
}

// Worked sums used below: North 2023 is 10 + 1.5 = 11.5, North 2024 is 5, South 2023 is 7 and
// South 2024 is 2, giving column totals 18.5 and 7 and a grand total of 25.5.
const QByteArray kSales = "Region,Year,Amount\n"
                          "North,2023,10\n"
                          "South,2024,2\n"
                          "North,2024,5\n"
                          "South,2023,7\n"
                          "North,2023,1.5\n";

TEST(CrossTab, CellsSumTheirRowAndColumnWithTotalsInTheStoredFormats) {
    const QTemporaryDir dir = csvFolder(kSales);
    // The function codes follow the case names (1 sum, 3 maximum, 4 average, 5 count) and a row
    // sort item of 1 orders regions descending; an empty expected line is left unchecked, but the
    // number of lines must still match.
    struct Case {
        const char* name;
        int function;
        QString rowSort;
        std::vector<QStringList> lines;
    } cases[] = {
        {"sum",
         1,
         "<item 0/>",
         {{"Region", "2023", "2024", "Total"},
          {"North", "11.50", "5.00", "16.50"},
          {"South", "7.00", "2.00", "9.00"},
          {"Total", "18.50", "7.00", "25.50"}}},
        {"count, regions descending",
         5,
         "<item 1/>",
         {{"Region", "2023", "2024", "Total"},
          {"South", "1.00", "1.00", "2.00"},
          {"North", "2.00", "1.00", "3.00"},
          {"Total", "3.00", "2.00", "5.00"}}},
        {"maximum",
         3,
         "<item 0/>",
         {{}, {"North", "10.00", "5.00", "10.00"}, {}, {"Total", "10.00", "5.00", "10.00"}}},
        {"average", 4, "<item 0/>", {{}, {"North", "5.75", "5.00", "5.50"}, {}, {}}},
    };
    // Each case builds its own grid copy and its own provider, so no case sees the function or
    // sort order of another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CrossGrid g = salesGrid();
        g.function = c.function;
        g.rowSort = c.rowSort;
        render::CsvDataProvider data(dir.path());
        const RenderRun r = run(titleReport(salesCross(g)), data);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        ASSERT_EQ(r.pages.size(), 1u);
        const std::vector<QStringList> lines = gridLines(r.pages.front());
        ASSERT_EQ(lines.size(), c.lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
            if (!c.lines[i].isEmpty()) {
                EXPECT_EQ(lines[i], c.lines[i]) << i;
            }
        // A clean run is part of the expectation: any warning fails the case and prints its
        // causes.
        EXPECT_TRUE(r.warnings.list().empty()) << warningCauses(r.warnings).join(u' ').toStdString();
    }

    // The stored looks: the cell memo's alignment, the column header's fill, the totals' bold.
    render::CsvDataProvider data(dir.path());
    // With the default sum grid the 16 texts are four lines of four: the header line, two region
    // lines and the total line.
    const RenderRun r = run(titleReport(salesCross()), data);
    ASSERT_TRUE(r.ok);
    int bold = 0, filled = 0, right = 0;
    double top = 1e9;
    for (const auto& item : r.pages.front().items) {
        if (item.objectName != "Cross1") continue;
        const auto& t = std::get<render::TextItem>(item.content);
        bold += t.style->font.bold();
        filled += t.box->fill.isValid();
        right += (t.style->alignment & Qt::AlignRight) != 0;
        top = std::min(top, item.rect.top());
        // Frame.Typ 15 in every stored memo means each printed text must carry a frame.
        EXPECT_TRUE(t.box->frame.any());
    }
    // Average case worked: North 2023 is (10 + 1.5) / 2 = 5.75 and North's row total is (10 + 5 +
    // 1.5) / 3 = 5.5, not the mean of 5.75 and 5.
    EXPECT_EQ(bold, 2);   // "Total" twice and never a cell
    EXPECT_EQ(filled, 3); // the two year headers, and the row title in their look
    EXPECT_EQ(right, 9);  // the cells
    // Where the object lies in its band.
    EXPECT_NEAR(top, r.pages.front().printable.top(), 0.5);
}

// Two row levels each need their own row memo, and the totals list pairs with them: the first, 140
// wide, spans both header columns for the grand total, the second, 70 wide, totals each region.
TEST(CrossTab, SubtotalsFollowEachGroupWhoseTotalMemoIsVisible) {
    CrossGrid g = salesGrid();
    g.rows = QStringList{crossMemo(70, 20, ""), crossMemo(70, 20, "")};
    g.rowTotals = QStringList{crossMemo(140, 20, "Grand total", "Font.Style=\"1\""),
                              crossMemo(70, 20, "Region total", "Font.Style=\"1\"")};
    const QTemporaryDir dir = csvFolder("Region,City,Year,Amount\n"
                                        "North,Oslo,2023,10\n"
                                        "North,Bergen,2023,4\n"
                                        "South,Rome,2024,2\n"
                                        "North,Oslo,2024,1\n");
    render::CsvDataProvider csv(dir.path());
    const RenderRun r = run(titleReport(salesCross(g, "Region\nCity")), csv);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const std::vector<QStringList> lines = gridLines(r.pages.front());
    // Cities sort by name within a region, so Bergen precedes Oslo; a region with no amount in a
    // year shows an empty cell rather than 0.00; and the Oslo and second "Region total" lines lack
    // their region text because the header above covers them.
    const std::vector<QStringList> expected = {
        {"Region", "City", "2023", "2024", "Total"}, {"North", "Bergen", "4.00", "", "4.00"},
        {"Oslo", "10.00", "1.00", "11.00"},          {"Region total", "14.00", "1.00", "15.00"},
        {"South", "Rome", "", "2.00", "2.00"},       {"Region total", "", "2.00", "2.00"},
        {"Grand total", "14.00", "3.00", "17.00"},
    };
    EXPECT_EQ(lines, expected);
    // A region's header reaches down over its cities and its total.
    double rowHeight = 0;
    for (const auto& item : r.pages.front().items)
        if (const auto* t = std::get_if<render::TextItem>(&item.content); t && t->text == "Oslo") {
            rowHeight = item.rect.height();
        }
    EXPECT_GE(rowHeight, 20);
    // North covers Bergen, Oslo and North's Region total, hence exactly three line heights.
    for (const auto& item : r.pages.front().items)
        if (const auto* t = std::get_if<render::TextItem>(&item.content); t && t->text == "North") {
            EXPECT_DOUBLE_EQ(item.rect.height(), 3 * rowHeight);
        }
}

// Region i gets year 2000 + i % 3 and amount i, which spreads 80 regions over three years with
// known sums.
TEST(CrossTab, RowsGoOnToNextPagesUnderRepeatedHeadersAndColumnsPastThePageFollow) {
    // 80 regions: more rows than a page holds.
    QByteArray many = "Region,Year,Amount\n";
    for (int i = 0; i < 80; ++i)
        many += QStringLiteral("R%1,%2,%3\n").arg(i, 2, 10, QChar(u'0')).arg(2000 + i % 3).arg(i).toUtf8();
    const QTemporaryDir dir = csvFolder(many);
    render::CsvDataProvider data(dir.path());
    const RenderRun r = run(titleReport(salesCross()), data);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Every page must repeat the header line, and every item must stay above the printable bottom,
    // so a page break may not cut a grid line.
    ASSERT_EQ(r.pages.size(), 2u);
    QStringList regions;
    for (const auto& page : r.pages) {
        const std::vector<QStringList> lines = gridLines(page);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), (QStringList{"Region", "2000", "2001", "2002", "Total"}));
        for (size_t i = 1; i < lines.size(); ++i)
            regions << lines[i].front();
        for (const auto& item : page.items)
            EXPECT_LE(item.rect.bottom(), page.printable.bottom() + 0.01);
    }
    // 81 rows in all: the 80 regions once each across both pages, plus the Total line.
    EXPECT_EQ(regions.size(), 81);
    EXPECT_EQ(regions.front(), "R00");
    EXPECT_EQ(regions.back(), "Total");
    // Worked totals: 2000 takes i = 0, 3, …, 78, 27 values summing to 1053; 2001 takes 1, 4, …,
    // 79, the same 27 values plus one each, 1080; 2002 takes 2, 5, …, 77, 26 values, 1027; all
    // together 0 + … + 79 = 3160.
    EXPECT_EQ(gridLines(r.pages.back()).back(),
              (QStringList{"Total", "1053.00", "1080.00", "1027.00", "3160.00"}));

    // 20 years on a narrow page: the columns that do not fit follow on the next page, beside
    // the row headers again.
    QByteArray wide = "Region,Year,Amount\n";
    // Each year gets North 1 and South 2, so the grand total is 20 × 3 = 60.
    for (int y = 0; y < 20; ++y)
        wide += QStringLiteral("North,%1,1\nSouth,%1,2\n").arg(2000 + y).toUtf8();
    const QTemporaryDir wideDir = csvFolder(wide);
    render::CsvDataProvider wideData(wideDir.path());
    const RenderRun w = run(titleReport(salesCross()), wideData);
    ASSERT_TRUE(w.ok);
    ASSERT_EQ(w.pages.size(), 3u); // ten years a page beside the row headers
    QStringList years;
    for (const auto& page : w.pages) {
        const std::vector<QStringList> lines = gridLines(page);
        // Each column part prints the header line, North, South and the Total line beside the
        // repeated row headers.
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines.front().front(), "Region");
        EXPECT_EQ(lines[1].front(), "North");
        years << lines.front().mid(1);
        for (const auto& item : page.items)
            EXPECT_LE(item.rect.right(), page.printable.right() + 0.01);
    }
    // Ten years on each of the first two pages plus the Total column on the third give 21 column
    // headers.
    EXPECT_EQ(years.size(), 21);
    EXPECT_EQ(years.back(), "Total");
    EXPECT_EQ(gridLines(w.pages.back())[3].back(), "60.00");
}

// Where the items of one object lie on a page (empty when it has none there).
QRectF boxOf(const render::PreparedPage& page, const QString& object) {
    QRectF box;
    for (const auto& item : page.items)
        if (item.objectName == object) box = box.isNull() ? item.rect : box.united(item.rect);
    return box;
}

// The extra attributes are appended after the field lists, which lets a test add DownThenAcross or
// NextCross to an otherwise default Sales cross-tab.
QString salesCrossNamed(const QString& name, const QString& box, const QString& more = {}) {
    return crossView("TfrxDBCrossView",
                     "DataSetName=\"Sales\" RowFields.Text=\"Region\" ColumnFields.Text=\"Year\" "
                     "CellFields.Text=\"Amount\" " +
                         more,
                     salesGrid(), name, box);
}

// Every region has an amount of 1 in every year, so every cell prints 1.00 and only the order of
// pages differs between cases.
TEST(CrossTab, TooBigBothWaysItContinuesDownThenAcrossOrAcrossThenDownAsStored) {
    // 80 regions by 20 years: two stretches of rows, three parts of columns on A4.
    QByteArray big = "Region,Year,Amount\n";
    for (int i = 0; i < 80; ++i)
        for (int y = 0; y < 20; ++y)
            big += QStringLiteral("R%1,%2,1\n").arg(i, 2, 10, QChar(u'0')).arg(2000 + y).toUtf8();
    const QTemporaryDir dir = csvFolder(big);
    // The expected first years show both orders: with DownThenAcross true both row stretches print
    // for one column part before the next part starts; false or absent finishes all three column
    // parts of one row stretch first.
    struct Case {
        const char* attribute;
        QStringList firstYears; // of each page, in page order
    } cases[] = {
        {"DownThenAcross=\"True\"", {"2000", "2000", "2010", "2010", "Total", "Total"}},
        {"DownThenAcross=\"False\"", {"2000", "2010", "Total", "2000", "2010", "Total"}},
        {"", {"2000", "2010", "Total", "2000", "2010", "Total"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        render::CsvDataProvider data(dir.path());
        const RenderRun r =
            run(titleReport(salesCrossNamed("Cross1", "Left=\"0\" Top=\"0\" Width=\"300\" Height=\"60\"",
                                            c.attribute)),
                data);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        QStringList firstYears;
        std::map<QString, int> seen; // region|year -> times printed
        std::vector<QStringList> rowsOfPage;
        for (const auto& page : r.pages) {
            const std::vector<QStringList> lines = gridLines(page);
            ASSERT_GE(lines.size(), 2u);
            // value(1) is the first year header beside the row header column, or an empty string
            // if a page had no year.
            firstYears << lines.front().value(1);
            QStringList rows;
            for (size_t i = 1; i < lines.size(); ++i) {
                rows << lines[i].front();
                // A cell is keyed by its row's first text and the header text in the same column,
                // so a cell printed twice, or on a page whose header line is misaligned, shows up
                // as a count above 1.
                for (qsizetype k = 1; k < lines[i].size(); ++k)
                    ++seen[lines[i].front() + u'|' + lines.front().value(k)];
            }
            rowsOfPage.push_back(rows);
            for (const auto& item : page.items) {
                EXPECT_LE(item.rect.bottom(), page.printable.bottom() + 0.01);
                EXPECT_LE(item.rect.right(), page.printable.right() + 0.01);
            }
        }
        EXPECT_EQ(firstYears, c.firstYears);
        // Every cell once: 81 rows (the total too) by 21 columns.
        EXPECT_EQ(seen.size(), 81u * 21u);
        for (const auto& [cell, times] : seen)
            EXPECT_EQ(times, 1) << cell.toStdString();
        // The sheets of one part of the columns hold the same rows side by side.
        ASSERT_EQ(rowsOfPage.size(), 6u);
        // Down-first pages alternate between the two row stretches (p % 2); across-first pages
        // share rows in groups of three ((p / 3) * 3).
        const bool down = QByteArray(c.attribute).contains("True");
        for (size_t p = 0; p < 6; ++p)
            EXPECT_EQ(rowsOfPage[p], rowsOfPage[down ? p % 2 : (p / 3) * 3]) << p;
    }
}

TEST(CrossTab, TheNextCrossTabPrintsBesideAtItsGapOrBelowWhenThereIsNoRoom) {
    MemoryData d;
    // Two rows give the years 2023 and 2024, so the first cross-tab is 70 for the row headers plus
    // three 60-wide columns, 2023, 2024 and Total, 250 in all.
    d.add("Sales", {"Region", "Year", "Amount"}, {{"North", 2023, 10}, {"South", 2024, 2}});
    const QString box = "Left=\"0\" Top=\"0\" Width=\"300\" Height=\"60\"";
    // Designed far below: it prints next to the first, not there.
    const QString second = salesCrossNamed("Cross2", "Left=\"0\" Top=\"400\" Width=\"300\" Height=\"60\"");
    const RenderRun beside =
        run(makeReport(
                {band("TfrxMasterData", "Once", 0, 480, "RowCount=\"1\"",
                      {salesCrossNamed("Cross1", box, "NextCross=\"Cross2\" NextCrossGap=\"20\""), second})}),
            d);
    ASSERT_TRUE(beside.ok) << beside.error.toStdString();
    ASSERT_EQ(beside.pages.size(), 1u);
    const QRectF first = boxOf(beside.pages.front(), "Cross1"), next = boxOf(beside.pages.front(), "Cross2");
    EXPECT_NEAR(first.width(), 250, 0.01); // row headers and three columns
    EXPECT_NEAR(next.left(), first.right() + 20, 0.01);
    EXPECT_NEAR(next.top(), first.top(), 0.01);

    // Ten years leave no room beside: below, the gap apart, at the first one's left.
    MemoryData wide;
    std::vector<QVariantList> rows;
    // Nine years plus Total make ten columns, 70 + 10 × 60 = 670 wide, which leaves no room beside
    // for Cross2, so it moves below at the first one's left.
    for (int y = 0; y < 9; ++y)
        rows.push_back(QVariantList{"North", 2000 + y, 1});
    wide.add("Sales", {"Region", "Year", "Amount"}, rows);
    const RenderRun under =
        run(makeReport(
                {band("TfrxMasterData", "Once", 0, 480, "RowCount=\"1\"",
                      {salesCrossNamed("Cross1", box, "NextCross=\"Cross2\" NextCrossGap=\"20\""), second})}),
            wide);
    ASSERT_TRUE(under.ok);
    const QRectF top = boxOf(under.pages.front(), "Cross1"), below = boxOf(under.pages.front(), "Cross2");
    EXPECT_NEAR(below.top(), top.bottom() + 20, 0.01);
    EXPECT_NEAR(below.left(), top.left(), 0.01);
    EXPECT_EQ(under.pages.size(), 1u);
}

TEST(CrossTab, InTheReportTitleItGrowsOnToNextPagesAndPushesWhatFollowsDown) {
    // The title holds the cross-tab, a note 10 below its box and one that is not to shift; its
    // child and the body follow.
    const QString title =
        band("TfrxReportTitle", "Title", 0, 100, "Child=\"TitleChild\"",
             {salesCross(), memo("Below", 0, 70, 200, 18, "below"),
              memo("Pinned", 320, 70, 100, 18, "pinned", "ShiftMode=\"smDontShift\"")}) +
        band("TfrxChild", "TitleChild", 120, 20, {}, {memo("InChild", 0, 0, 200, 18, "child")}) +
        band("TfrxMasterData", "Body", 160, 20, "RowCount=\"1\"", {memo("BodyText", 0, 0, 200, 18, "body")});
    struct Case {
        const char* name;
        int regions;
        size_t pages;
    } cases[] = {{"fits on the page", 2, 1}, {"two pages of rows", 80, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray sales = "Region,Year,Amount\n";
        for (int i = 0; i < c.regions; ++i)
            sales += QStringLiteral("R%1,2024,1\n").arg(i, 2, 10, QChar(u'0')).toUtf8();
        const QTemporaryDir dir = csvFolder(sales);
        render::CsvDataProvider data(dir.path());
        const RenderRun r = run(makeReport({title}), data);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        ASSERT_EQ(r.pages.size(), c.pages);
        const render::PreparedPage& first = r.pages.front();
        const render::PreparedPage& last = r.pages.back();
        // Pinned must stay at its designed place on the first page while the grid pushes
        // everything else down.
        EXPECT_NEAR(boxOf(first, "Pinned").top(), first.printable.top() + 70, 0.01);
        const QRectF cross = boxOf(last, "Cross1");
        // On the last page Below keeps its 10 gap to the grid's real bottom, the child keeps the
        // 12 gap under Below, and the body follows the 20-high child.
        EXPECT_NEAR(boxOf(last, "Below").top(), cross.bottom() + 10, 0.01);
        // The title's 12 under the note stay under it.
        EXPECT_NEAR(boxOf(last, "InChild").top(), boxOf(last, "Below").bottom() + 12, 0.01);
        EXPECT_NEAR(boxOf(last, "BodyText").top(), boxOf(last, "InChild").top() + 20, 0.01);
        for (const auto& page : r.pages)
            for (const auto& item : page.items)
                EXPECT_LE(item.rect.bottom(), page.printable.bottom() + 0.01)
                    << item.objectName.toStdString();
        EXPECT_TRUE(r.warnings.list().empty()) << warningCauses(r.warnings).join(u' ').toStdString();
    }

    // In a child of the title, under a page header: the rows go on below the header of the
    // next page, and the child after it follows their end there.
    QByteArray many = "Region,Year,Amount\n";
    for (int i = 0; i < 80; ++i)
        many += QStringLiteral("R%1,2024,1\n").arg(i, 2, 10, QChar(u'0')).toUtf8();
    const QTemporaryDir dir = csvFolder(many);
    render::CsvDataProvider data(dir.path());
    const RenderRun r =
        run(makeReport(
                {band("TfrxPageHeader", "Header", 0, 30, {}, {memo("HeaderText", 0, 0, 200, 18, "header")}) +
                 band("TfrxReportTitle", "Title", 40, 20, "Child=\"Grid\"",
                      {memo("Heading", 0, 0, 200, 18, "t")}) +
                 band("TfrxChild", "Grid", 70, 70, "Child=\"After\" Stretched=\"True\"", {salesCross()}) +
                 band("TfrxChild", "After", 150, 20, {}, {memo("AfterText", 0, 0, 200, 18, "after")})}),
            data);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.pages.size(), 2u);
    const render::PreparedPage& second = r.pages.back();
    EXPECT_GE(boxOf(second, "Cross1").top(), boxOf(second, "HeaderText").bottom());
    // After must start right where the grid ends on the second page, not at its designed band
    // position.
    EXPECT_NEAR(boxOf(second, "AfterText").top(), boxOf(second, "Cross1").bottom(), 0.01);
    for (const auto& page : r.pages)
        for (const auto& item : page.items)
            EXPECT_LE(item.rect.bottom(), page.printable.bottom() + 0.01) << item.objectName.toStdString();
    EXPECT_TRUE(r.warnings.list().empty()) << warningCauses(r.warnings).join(u' ').toStdString();
}

TEST(CrossTab, InABandOverItsOwnTableItPrintsOnceAndInAMasterBandItSumsThatRecordsDetails) {
    MemoryData d;
    d.add("Sales", {"Region", "Year", "Amount"},
          {{"North", 2023, 10},
           {"South", 2024, 2},
           {"North", 2024, 5},
           {"South", 2023, 7},
           {"North", 2023, 1.5}});
    d.add("Regions", {"Region"}, {{"North"}, {"South"}});
    // Collects the last text of each Total line on every page, so one entry per printed cross-tab.
    auto totals = [](const RenderRun& r) {
        QStringList out;
        for (const auto& page : r.pages)
            for (const QStringList& line : gridLines(page))
                if (line.front() == "Total") out << line.back();
        return out;
    };
    // A band over Sales itself with the cross-tab over Sales prints the grid once with the full
    // 25.50 total, not once per record.
    const RenderRun own =
        run(makeReport({band("TfrxMasterData", "Rows", 0, 30, "DataSetName=\"Sales\"", {salesCross()})}), d);
    ASSERT_TRUE(own.ok) << own.error.toStdString();
    EXPECT_EQ(totals(own), QStringList{"25.50"});

    // Below it in the same band, a subreport starts as far below its end as designed (its
    // design box is 60 high, the subreport 10 below that).
    d.add("Notes", {"Text"}, {{"first"}, {"second"}});
    // The cross-tab's design box ends at 60 and the subreport sits at 70, so the first note is
    // expected 10 below wherever the grid actually ends.
    const RenderRun below =
        run(makeReport({band("TfrxMasterData", "Once", 0, 100, "RowCount=\"1\"",
                             {salesCross(), "<TfrxSubreport Name=\"Sub\" Left=\"0\" Top=\"70\" Width=\"200\" "
                                            "Height=\"20\" Page=\"Page2\"/>"}),
                        band("TfrxMasterData", "NoteRows", 0, 20, "DataSetName=\"Notes\"",
                             {memo("Note", 0, 0, 100, 20, "[Notes.\"Text\"]")})}),
            d);
    ASSERT_TRUE(below.ok) << below.error.toStdString();
    double crossBottom = 0, noteTop = 1e9;
    for (const auto& item : below.pages.front().items) {
        if (item.objectName == "Cross1") crossBottom = std::max(crossBottom, item.rect.bottom());
        if (item.objectName == "Note") noteTop = std::min(noteTop, item.rect.top());
    }
    // The header, two regions and the total line are four lines of 20, 80 in all, so the printed
    // grid must reach past its 60-high design box.
    EXPECT_GT(crossBottom - below.pages.front().printable.top(), 60); // four rows of 20 and more
    EXPECT_NEAR(noteTop, crossBottom + 10, 0.01);

    // Relating Sales to Regions by Region makes each Regions record sum only its own sales: North
    // 10 + 5 + 1.5 = 16.50 and South 2 + 7 = 9.00.
    d.relate("Sales", "Region", "Region");
    const RenderRun perRegion = run(
        makeReport({band("TfrxMasterData", "RegionRows", 0, 30, "DataSetName=\"Regions\"", {salesCross()})}),
        d);
    ASSERT_TRUE(perRegion.ok) << perRegion.error.toStdString();
    EXPECT_EQ(totals(perRegion), (QStringList{"16.50", "9.00"}));
}

TEST(CrossTab, WithoutDataTheGridPrintsAsDesignedAndSampleDataFillsABoundOne) {
    // A cross-tab that code fills: with no code run, its stored headers and cells.
    CrossGrid g = salesGrid();
    // Four corner memos: Area and Years form a line above the headers, the invisible one prints
    // nothing, and Region heads the row header column.
    g.corners = QStringList{crossMemo(70, 20, "Area"), crossMemo(120, 20, "Years"),
                            crossMemo(0, 0, "", "Visible=\"False\""), crossMemo(70, 20, "Region")};
    MemoryData none;
    // TfrxCrossView has no DataSetName, and with an empty MemoryData the expected grid is one line
    // of stored memos: field names as headers and the cells' stored text 0.
    const RenderRun design =
        run(titleReport(crossView(
                "TfrxCrossView",
                "RowFields.Text=\"Region\" ColumnFields.Text=\"Year\" CellFields.Text=\"Amount\"", g)),
            none);
    ASSERT_TRUE(design.ok);
    const std::vector<QStringList> lines = gridLines(design.pages.front());
    const std::vector<QStringList> expected = {
        {"Area", "Years"}, {"Region", "Year", "Total"}, {"Region", "0", "0"}, {"Total", "0", "0"}};
    EXPECT_EQ(lines, expected);

    // Sample rows for the cross-tab's table, with numbers in its cells.
    const QByteArray bytes = titleReport(salesCross());
    auto loaded = load(bytes);
    // reportTables derives the one table the cross-tab reads, with its row, column and cell
    // fields, and must mark the cell field Amount as numeric so that the sample rows can be
    // summed.
    const QList<render::TableSchema> tables = render::reportTables(*loaded);
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(tables.front().fields, (QStringList{"Region", "Year", "Amount"}));
    EXPECT_TRUE(tables.front().numericFields.contains("Amount"));
    render::SampleDataProvider sample(tables);
    const RenderRun filled = run(bytes, sample);
    ASSERT_TRUE(filled.ok);
    const std::vector<QStringList> sampleLines = gridLines(filled.pages.front());
    ASSERT_GE(sampleLines.size(), 3u);
    EXPECT_EQ(sampleLines.back().front(), "Total");
    bool ok = false;
    // The grand total must parse as a number, showing the sample rows filled the numeric cells.
    sampleLines.back().back().toDouble(&ok);
    EXPECT_TRUE(ok) << sampleLines.back().back().toStdString();
}

} // namespace
