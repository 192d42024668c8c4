#include "../support/TestFiles.h"
#include "render/PageSink.h"
#include "render/ReportEngine.h"
#include "render/SampleDataProvider.h"
#include "render/TableSchema.h"
#include "report/Report.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

// Checks each page as it comes instead of keeping them.
class CheckingSink : public render::PageSink {
public:
    QStringList problems;
    int pages = 0;
    QString rawExpression; // the first text that shows an expression as written: [Name], [T."F"]
    bool addPage(render::PreparedPage&& page) override {
        ++pages;
        static const QRegularExpression raw(QStringLiteral("\\[[<\\w][^\\]\\[]*\\]"));
        for (const render::PreparedItem& item : page.items)
            if (const auto* t = std::get_if<render::TextItem>(&item.content))
                if (const QRegularExpressionMatch m = raw.match(t->text);
                    m.hasMatch() && rawExpression.isEmpty())
                    rawExpression = m.captured();
        // Lines have no width or no height: compare the edges, not QRectF::contains.
        auto inside = [](const QRectF& area, const QRectF& r) {
            return r.left() >= area.left() && r.right() <= area.right() && r.top() >= area.top() &&
                   r.bottom() <= area.bottom();
        };
        const QRectF paper(QPointF(0, 0), page.paperSize);
        for (const render::PreparedItem& item : page.items) {
            // Objects print where they are, in the margins too; the paper's edge cuts them.
            if (!inside(paper, item.rect))
                problems << QStringLiteral("page %1: %2 at (%3, %4, %5 x %6) lies outside the paper")
                                .arg(page.number)
                                .arg(item.objectName)
                                .arg(item.rect.x())
                                .arg(item.rect.y())
                                .arg(item.rect.width())
                                .arg(item.rect.height());
        }
        return true;
    }
};

struct Tally {
    int files = 0, rendered = 0, clean = 0;
    std::map<QString, int> causes;   // cause -> templates
    std::map<QString, int> messages; // cause: message shape -> templates
    int fontFallbacks = 0, cutAtPaper = 0;
    QStringList rawExpressions; // template: the first such text
    std::set<QString> fallbackFamilies;
    std::map<QString, int> undrawn; // kind of object or band -> templates

    QString summary() const {
        std::vector<std::pair<int, QString>> top;
        for (const auto& [m, n] : messages)
            top.push_back({n, m});
        std::sort(top.rbegin(), top.rend());
        QString s = QStringLiteral("%1 templates, %2 rendered, %3 without a warning\ncauses (templates):")
                        .arg(files)
                        .arg(rendered)
                        .arg(clean);
        for (const auto& [c, n] : causes)
            s += QStringLiteral(" %1 %2;").arg(c).arg(n);
        s += QStringLiteral(
                 "\nexpressions printed as written: %1 templates; font fallbacks with a warning: %2 "
                 "templates (%3 families); objects cut at the paper's edge: %4 templates")
                 .arg(rawExpressions.size())
                 .arg(fontFallbacks)
                 .arg(fallbackFamilies.size())
                 .arg(cutAtPaper);
        for (const QString& raw : rawExpressions)
            s += QStringLiteral("\n  %1").arg(raw);
        s += QStringLiteral("\nnot drawn, with a warning (templates):");
        for (const auto& [kind, n] : undrawn)
            s += QStringLiteral(" %1 %2;").arg(kind).arg(n);
        s += QStringLiteral("\ncommonest messages (templates):");
        for (size_t i = 0; i < top.size() && i < 15; ++i)
            s += QStringLiteral("\n  %1  %2").arg(top[i].first, 3).arg(top[i].second);
        return s;
    }
};

// Each template runs over generated sample rows: no crash, no endless run, nothing outside
// its page. A template that does not load is passed over (the report layer's tests cover it).
Tally renderAll(const QStringList& files) {
    Tally tally;
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        ++tally.files;
        TfrxReport report;
        if (!report.LoadFromFile(path, false)) continue;
        render::SampleDataProvider data(render::reportTables(report), 5, 1);
        render::RenderOptions options;
        options.now = QDateTime(QDate(2024, 5, 17), QTime(9, 0));
        // A runaway layout would make pages without end; a few hundred is plenty for 5 rows.
        options.maxPages = 500;
        render::ReportEngine engine(report, data, options);
        CheckingSink sink;
        QElapsedTimer timer;
        timer.start();
        const bool ok = engine.run(sink);
        EXPECT_TRUE(ok || engine.errorString() == u"the report has no page to print")
            << engine.errorString().toStdString();
        EXPECT_TRUE(sink.problems.isEmpty()) << sink.problems.join('\n').toStdString();
        EXPECT_LT(timer.elapsed(), 60000);
        if (!ok) continue;
        ++tally.rendered;
        if (engine.warnings().isEmpty()) ++tally.clean;
        if (!sink.rawExpression.isEmpty())
            tally.rawExpressions << QFileInfo(path).fileName() + QStringLiteral(": ") + sink.rawExpression;
        std::set<QString> seen, seenMessages, kinds;
        bool fallback = false, cut = false;
        static const QRegularExpression notDrawn(
            QStringLiteral("^(\\w+) (objects are not drawn|bands are not printed)"));
        for (const render::RenderWarning& w : engine.warnings().list()) {
            if (w.cause == render::WarningCause::FontSubstituted) {
                fallback = true;
                tally.fallbackFamilies.insert(w.text.toLower());
            }
            cut = cut || w.message.contains(QStringLiteral("beyond the paper")) ||
                  w.message.contains(QStringLiteral("outside the paper"));
            if (const QRegularExpressionMatch m = notDrawn.match(w.message); m.hasMatch())
                if (kinds.insert(m.captured(1)).second) ++tally.undrawn[m.captured(1)];
            const QString cause = render::RenderWarning::causeName(w.cause);
            if (seen.insert(cause).second) ++tally.causes[cause];
            // The message without the names in it, for a tally of kinds.
            QString shape = w.message;
            shape.replace(QRegularExpression(QStringLiteral("\\b[A-Z][\\w#]*[0-9]\\w*|'[^']*'|\\([^)]*\\)")),
                          "…");
            if (seenMessages.insert(cause + ": " + shape).second) ++tally.messages[cause + ": " + shape];
        }
        tally.fontFallbacks += fallback;
        tally.cutAtPaper += cut;
    }
    return tally;
}

TEST(CorpusRender, OurFixturesRenderWithSampleData) {
    const QStringList files = testfiles::fixtureFiles();
    ASSERT_FALSE(files.isEmpty());
    const Tally tally = renderAll(files);
    EXPECT_GT(tally.rendered, 0);
}

// Prints how many corpus templates render without a warning and the commonest causes.
TEST(CorpusRender, EveryTemplateRendersWithSampleData) {
    ORLINDE_REQUIRE_CORPUS();
    const Tally tally = renderAll(testfiles::corpusFiles());
    std::printf("%s\n", tally.summary().toUtf8().constData());
}

} // namespace
