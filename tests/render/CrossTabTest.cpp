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

QString salesCross(const CrossGrid& g = salesGrid(), const QString& rows = "Region") {
    return crossView("TfrxDBCrossView",
                     QStringLiteral("DataSetName=\"Sales\" RowFields.Text=\"%1\" ColumnFields.Text=\"Year\" "
                                    "CellFields.Text=\"Amount\"")
                         .arg(QString(rows).replace(u'\n', QStringLiteral("&#13;&#10;"))),
                     g);
}

QByteArray titleReport(const QString& cross, const QString& pageAttributes = {}) {
    return makeReport(
        {band("TfrxReportTitle", "Title", 0, 30, {}, {memo("Heading", 0, 0, 200, 18, "Sales"), cross})}, {},
        pageAttributes);
}

// The cross-tab's texts by grid line: items with the same top, left to right.
std::vector<QStringList> gridLines(const render::PreparedPage& page) {
    std::map<int, std::map<int, QString>> lines;
    for (const auto& item : page.items)
        if (item.objectName == "Cross1")
            if (const auto* t = std::get_if<render::TextItem>(&item.content))
                lines[qRound(item.rect.top())][qRound(item.rect.left())] = t->text;
    std::vector<QStringList> out;
    for (const auto& [y, line] : lines) {
        QStringList texts;
        for (const auto& [x, text] : line)
            texts << text;
        out.push_back(texts);
    }
    return out;
}

QTemporaryDir csvFolder(const QByteArray& sales) {
    QTemporaryDir dir;
    QFile f(dir.filePath("Sales.csv"));
    f.open(QIODevice::WriteOnly);
    f.write(sales);
    return dir;
}

const QByteArray kSales = "Region,Year,Amount\n"
                          "North,2023,10\n"
                          "South,2024,2\n"
                          "North,2024,5\n"
                          "South,2023,7\n"
                          "North,2023,1.5\n";

TEST(CrossTab, CellsSumTheirRowAndColumnWithTotalsInTheStoredFormats) {
    const QTemporaryDir dir = csvFolder(kSales);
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
        EXPECT_TRUE(r.warnings.list().empty()) << warningCauses(r.warnings).join(u' ').toStdString();
    }

    // The stored looks: the cell memo's alignment, the column header's fill, the totals' bold.
    render::CsvDataProvider data(dir.path());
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
        EXPECT_TRUE(t.box->frame.any());
    }
    EXPECT_EQ(bold, 2);   // "Total" twice and never a cell
    EXPECT_EQ(filled, 3); // the two year headers, and the row title in their look
    EXPECT_EQ(right, 9);  // the cells
    // Where the object lies in its band.
    EXPECT_NEAR(top, r.pages.front().printable.top(), 0.5);
}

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
    for (const auto& item : r.pages.front().items)
        if (const auto* t = std::get_if<render::TextItem>(&item.content); t && t->text == "North") {
            EXPECT_DOUBLE_EQ(item.rect.height(), 3 * rowHeight);
        }
}

TEST(CrossTab, RowsGoOnToNextPagesUnderRepeatedHeadersAndColumnsPastThePageFollow) {
    // 80 regions: more rows than a page holds.
    QByteArray many = "Region,Year,Amount\n";
    for (int i = 0; i < 80; ++i)
        many += QStringLiteral("R%1,%2,%3\n").arg(i, 2, 10, QChar(u'0')).arg(2000 + i % 3).arg(i).toUtf8();
    const QTemporaryDir dir = csvFolder(many);
    render::CsvDataProvider data(dir.path());
    const RenderRun r = run(titleReport(salesCross()), data);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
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
    EXPECT_EQ(regions.size(), 81);
    EXPECT_EQ(regions.front(), "R00");
    EXPECT_EQ(regions.back(), "Total");
    EXPECT_EQ(gridLines(r.pages.back()).back(),
              (QStringList{"Total", "1053.00", "1080.00", "1027.00", "3160.00"}));

    // 20 years on a narrow page: the columns that do not fit follow on the next page, beside
    // the row headers again.
    QByteArray wide = "Region,Year,Amount\n";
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
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines.front().front(), "Region");
        EXPECT_EQ(lines[1].front(), "North");
        years << lines.front().mid(1);
        for (const auto& item : page.items)
            EXPECT_LE(item.rect.right(), page.printable.right() + 0.01);
    }
    EXPECT_EQ(years.size(), 21);
    EXPECT_EQ(years.back(), "Total");
    EXPECT_EQ(gridLines(w.pages.back())[3].back(), "60.00");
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
    auto totals = [](const RenderRun& r) {
        QStringList out;
        for (const auto& page : r.pages)
            for (const QStringList& line : gridLines(page))
                if (line.front() == "Total") out << line.back();
        return out;
    };
    const RenderRun own =
        run(makeReport({band("TfrxMasterData", "Rows", 0, 30, "DataSetName=\"Sales\"", {salesCross()})}), d);
    ASSERT_TRUE(own.ok) << own.error.toStdString();
    EXPECT_EQ(totals(own), QStringList{"25.50"});

    // Below it in the same band, a subreport starts as far below its end as designed (its
    // design box is 60 high, the subreport 10 below that).
    d.add("Notes", {"Text"}, {{"first"}, {"second"}});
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
    EXPECT_GT(crossBottom - below.pages.front().printable.top(), 60); // four rows of 20 and more
    EXPECT_NEAR(noteTop, crossBottom + 10, 0.01);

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
    g.corners = QStringList{crossMemo(70, 20, "Area"), crossMemo(120, 20, "Years"),
                            crossMemo(0, 0, "", "Visible=\"False\""), crossMemo(70, 20, "Region")};
    MemoryData none;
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
    sampleLines.back().back().toDouble(&ok);
    EXPECT_TRUE(ok) << sampleLines.back().back().toStdString();
}

} // namespace
