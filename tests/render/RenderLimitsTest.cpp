// Templates built to exhaust the engine: each must end, with a warning or a clear error,
// instead of crashing, hanging or eating the machine's memory.
#include "RenderFixture.h"
#include "render/BandLayout.h"
#include "render/CsvDataProvider.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

using namespace rendertest;

namespace {

// A template whose root holds the given report variables (name, expression).
QByteArray withVariables(QByteArray bytes, const std::vector<std::pair<QString, QString>>& variables) {
    QString items;
    for (const auto& [name, value] : variables) {
        QString v = value;
        v.replace(u'&', QStringLiteral("&#38;")).replace(u'"', QStringLiteral("&#34;"));
        v.replace(u'<', QStringLiteral("&#60;")).replace(u'>', QStringLiteral("&#62;"));
        items += QStringLiteral("<item Name=\"%1\" Value=\"%2\"/>").arg(name, v);
    }
    const QByteArray marker = "<TfrxDataPage";
    return bytes.replace(marker, "<Variables>" + items.toUtf8() + "</Variables>\n" + marker);
}

QByteArray oneMemo(const QString& text) {
    return rendertest::makeReport(
        {band("TfrxReportTitle", "Title", 0, 30, {}, {memo("M", 0, 0, 400, 20, text)})});
}

bool hasWarning(const render::RenderWarnings& w, const QString& part) {
    for (const auto& x : w.list())
        if (x.message.contains(part)) return true;
    return false;
}

QString allWarnings(const render::RenderWarnings& w) {
    QStringList out;
    for (const auto& x : w.list())
        out << x.toString();
    return out.join(u'\n');
}

} // namespace

// Chains of variables: each refers to the one before.
TEST(RenderLimits, VariableChainsEndAndStayLinear) {
    struct Case {
        const char* name;
        int length;
        QString first;
        QString step; // %1: the previous variable
        QString shown;
        QString warning;
    } cases[] = {
        // Deeper than the stack allows: an error for the memo, not a crash.
        {"10000 deep", 10000, "1", "%1 + 1", QString(), "levels deep"},
        // Each uses the one before twice: 2^60 evaluations without memoising.
        {"doubling", 60, "1", "%1 + %1", "576460752303423488", QString()},
        // Doubling text: too long long before the memory is gone.
        {"doubling text", 60, "'ab'", "%1 + %1", QString(), "characters long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<QString, QString>> vars{{"v0", c.first}};
        for (int i = 1; i < c.length; ++i)
            vars.emplace_back(QStringLiteral("v%1").arg(i), c.step.arg(QStringLiteral("v%1").arg(i - 1)));
        MemoryData d;
        const RenderRun r = run(withVariables(oneMemo(QStringLiteral("[v%1]").arg(c.length - 1)), vars), d);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(textsOf(r.pages, "M"), QStringList{c.shown});
        }
        if (!c.warning.isEmpty()) {
            EXPECT_TRUE(hasWarning(r.warnings, c.warning)) << allWarnings(r.warnings).toStdString();
        }
    }
}

// Band structures that nest or repeat without end.
TEST(RenderLimits, BandChainsSubreportsAndEmptyBandsEnd) {
    MemoryData d;
    {
        // 30,000 child bands, each the child of the one before.
        QStringList bands{band("TfrxReportTitle", "Title", 0, 1, "Child=\"C1\"")};
        for (int i = 1; i <= 30000; ++i)
            bands << band("TfrxChild", QStringLiteral("C%1").arg(i), 0, 0,
                          i < 30000 ? QStringLiteral("Child=\"C%1\"").arg(i + 1) : QString());
        const RenderRun r = run(rendertest::makeReport({bands.join(QString())}), d);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_TRUE(hasWarning(r.warnings, "chain of child bands is longer than"));
        EXPECT_EQ(bandCount(r.pages, "C99"), 1);
        EXPECT_EQ(bandCount(r.pages, "C30000"), 0);
    }
    {
        // Ten subreports on every level, nine levels: 10^8 prints if nothing stopped it.
        QStringList pages;
        for (int level = 1; level <= 9; ++level) {
            QStringList objects{memo(QStringLiteral("L%1").arg(level), 0, 0, 50, 10, "x")};
            if (level < 9)
                for (int k = 0; k < 10; ++k)
                    objects << QStringLiteral(
                                   "<TfrxSubreport Name=\"S%1_%2\" Left=\"%3\" Top=\"0\" Width=\"10\" "
                                   "Height=\"10\" Page=\"Page%4\"/>")
                                   .arg(level)
                                   .arg(k)
                                   .arg(k * 10)
                                   .arg(level + 1);
            pages << band("TfrxMasterData", QStringLiteral("B%1").arg(level), 0, 10, "RowCount=\"1\"",
                          objects);
        }
        const RenderRun r = run(rendertest::makeReport(pages), d);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains("subreports of page Page1")) << r.error.toStdString();
    }
    {
        // A band of no height repeated 2^31-1 times.
        const RenderRun r = run(
            rendertest::makeReport({band("TfrxMasterData", "Empty", 0, 0, "RowCount=\"2147483647\"")}), d);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_TRUE(hasWarning(r.warnings, "repeats without taking any space"));
        EXPECT_EQ(bandCount(r.pages, "Empty"), 10000);
    }
}

TEST(RenderLimits, CancelTimeAndMemoryStopTheRunWithTheirReason) {
    MemoryData d;
    // A million rows a page can hold only a few of: a long run.
    const QByteArray endless = rendertest::makeReport({band(
        "TfrxMasterData", "Rows", 0, 20, "RowCount=\"1000000\"", {memo("R", 0, 0, 100, 18, "[Line#]")})});
    {
        std::atomic<bool> cancel{false};
        render::RenderOptions options;
        options.cancel = &cancel;
        options.maxPages = 10'000'000;
        QThread* canceller = QThread::create([&cancel] {
            QThread::msleep(200);
            cancel.store(true);
        });
        canceller->start();
        const RenderRun r = run(endless, d, options);
        canceller->wait();
        delete canceller;
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, "cancelled");
    }
    {
        render::RenderOptions options;
        options.maxPages = 10'000'000;
        options.timeLimitMs = 1;
        const RenderRun r = run(endless, d, options);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains("longer than the time limit")) << r.error.toStdString();
    }
    {
        // Every page is kept: the process grows until the limit stops it.
        render::RenderOptions options;
        options.maxPages = 10'000'000;
        options.memoryLimitBytes = 32 << 20;
        const RenderRun r = run(endless, d, options);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains("memory limit of 32 MiB")) << r.error.toStdString();
    }
}

// Date arithmetic beyond the calendar and text beyond what a page can lay out.
TEST(RenderLimits, DatesClampAndHugeTextsAreCut) {
    struct Case {
        const char* expression;
        QString shown;
    } cases[] = {
        {"[FormatDateTime('dd mmmm yyyy', Date + 1e300)]", "31 December 9999"},
        {"[FormatDateTime('dd mmm yyyy', Date - 1e300)]", "01 Jan 0001"},
        {"[FormatDateTime('dd mmm yyyy', IncMonth(Date, 120000))]", "31 Dec 9999"},
        {"[FormatDateTime('dd mmmm yyyy', Date + 3)]", "20 May 2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        MemoryData d;
        const RenderRun r = run(oneMemo(c.expression), d);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(textsOf(r.pages, "M"), QStringList{c.shown});
        EXPECT_EQ(hasWarning(r.warnings, "outside the years 1 to 9999"), c.shown != "20 May 2024");
    }
    // Seventeen doublings of ten characters: 1.3 million.
    std::vector<std::pair<QString, QString>> vars{{"t0", "'0123456789'"}};
    for (int i = 1; i <= 17; ++i)
        vars.emplace_back(QStringLiteral("t%1").arg(i), QStringLiteral("t%1 + t%1").arg(i - 1));
    MemoryData d;
    const RenderRun r = run(withVariables(oneMemo("[t17]"), vars), d);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(hasWarning(r.warnings, "the rest is not printed"));
    qsizetype shown = 0;
    for (const QString& t : textsOf(r.pages, "M"))
        shown += t.size();
    EXPECT_LE(shown, render::BandLayout::kMaxMemoText);
    EXPECT_GT(shown, 0);
}

// A CSV field longer than a memo prints reaches the page cut, with one warning on the band
// that reads it; the records after it print whole.
TEST(RenderLimits, AHugeCsvFieldIsCutWithOneWarning) {
    QTemporaryDir dir;
    QFile f(dir.filePath("Notes.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ID,BODY\n1,\"" + QByteArray(2'500'000, 'x') + "\"\n2,short\n");
    f.close();
    render::CsvDataProvider data(dir.path());
    const RenderRun r =
        run(rendertest::makeReport({band("TfrxMasterData", "MasterData1", 0, 20, "DataSetName=\"Notes\"",
                                         {memo("M", 0, 0, 400, 18, "[Notes.\"BODY\"]")})}),
            data);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QStringList texts = textsOf(r.pages, "M");
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.last(), "short");
    qsizetype shown = 0;
    for (qsizetype i = 0; i + 1 < texts.size(); ++i)
        shown += texts.at(i).size();
    EXPECT_GT(shown, 0);
    EXPECT_LE(shown, render::CsvDataProvider::kMaxFieldLength);
    int cuts = 0;
    for (const auto& w : r.warnings.list())
        if (w.message.contains("record 1, field BODY is longer than 1000000 characters")) {
            ++cuts;
            EXPECT_EQ(w.object, "MasterData1");
            EXPECT_EQ(w.cause, render::WarningCause::DataError);
        }
    EXPECT_EQ(cuts, 1) << allWarnings(r.warnings).toStdString();
}

// What the engine cannot draw as stored is drawn otherwise, and says so.
TEST(RenderLimits, SubstitutionsAreWarnings) {
    struct Case {
        const char* name;
        QByteArray report;
        const char* warning;
    } cases[] = {
        {"paper",
         rendertest::makeReport(
             {band("TfrxReportTitle", "Title", 0, 30, {}, {memo("M", 0, 0, 100, 20, "x")})})
             .replace("PaperWidth=\"210\"", "PaperWidth=\"1e300\""),
         "the paper width of 1e+300 mm is more than 5080 mm; 210 mm is used"},
        {"font", oneMemo("x").replace("Text=", "Font.Height=\"-2147483648\" Text="),
         "the font is 2.14748e+09 pixels high, more than 5000; it is drawn 5000 pixels high"},
        {"picture",
         rendertest::makeReport(
             {band("TfrxReportTitle", "Title", 0, 60, {},
                   {"<TfrxPictureView Name=\"P\" Left=\"0\" Top=\"0\" Width=\"50\" Height=\"50\" "
                    "Picture.PropData=\"03504E470A00FFFFFF8950\"/>"})}),
         "the picture's stored data is damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryData d;
        const RenderRun r = run(c.report, d);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_TRUE(hasWarning(r.warnings, QString::fromUtf8(c.warning)))
            << allWarnings(r.warnings).toStdString();
        if (QByteArrayView(c.name) == "paper") {
            EXPECT_NEAR(r.pages.front().paperSize.width(), 210 * 96 / 25.4, 1);
        }
    }
}

// The script is not run, only looked at for statements: a million unclosed braces are read
// in one pass.
TEST(RenderLimits, AScriptOfAMillionOpenBracesIsReadOnce) {
    for (const QString& script :
         {QString(1'000'000, u'{'), QString(500'000, u'{') + QString(500'000, u'}')}) {
        MemoryData d;
        const RenderRun r = run(rendertest::makeReport({band("TfrxReportTitle", "Title", 0, 30, {},
                                                             {memo("M", 0, 0, 100, 20, "x")})},
                                                       QStringLiteral("ScriptText.Text=\"%1\"").arg(script)),
                                d);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(textsOf(r.pages, "M"), QStringList{"x"});
    }
}
