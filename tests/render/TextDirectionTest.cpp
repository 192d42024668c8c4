// Right-to-left paragraphs: the order in which the engine's painter puts text runs on the page.
#include "RenderFixture.h"
#include "render/PagePainter.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>
#include <algorithm>
#include <gtest/gtest.h>

using namespace rendertest;

namespace {

// Keeps the runs of text a painter draws, with where each starts.
class RunRecorder : public QPaintEngine {
public:
    // One text item as the painter delivered it: x is the horizontal coordinate of the point
    // passed to drawTextItem, text its characters.
    struct Run {
        double x;
        QString text;
    };
    // Kept in drawing order; the test sorts a copy by x, so only positions matter.
    std::vector<Run> runs;

    // Claims every feature so QPainter hands text items straight to this engine.
    RunRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    // Whitespace-only items are dropped, so the expected lists count words, numbers and
    // punctuation but never a lone space.
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        if (!item.text().trimmed().isEmpty()) runs.push_back({p.x(), item.text()});
    }
    Type type() const override { return QPaintEngine::User; }
};

class RecordingDevice : public QPaintDevice {
public:
    // Mutable because paintEngine() is const yet must return a non-const engine.
    mutable RunRecorder recorder;
    QPaintEngine* paintEngine() const override { return &recorder; }

protected:
    // 2000 px at 96 dpi is 2000 / 96 = 20.83 in, about 529 mm, so the millimetre sizes agree with
    // the pixel ones.
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 2000;
        case PdmWidthMM:
        case PdmHeightMM:
            return 529;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 0;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }
};

TEST(TextDirection, RunsLieInTheOrderARightToLeftReaderExpects) {
    struct Case {
        const char* text;
        bool rtlReading;
        QStringList leftToRight; // a piece of each run, by its place from the left
    } cases[] = {
        {"ABC نام", false, {"ABC", "نام"}},
        {"ABC نام", true, {"نام", "ABC"}},
        {"نام ABC", false, {"ABC", "نام"}},
        // A colon-first label keeps its colon to the right of the word it starts.
        {":نام ABC", false, {"ABC", "نام", ":"}},
        // Amount, number and currency of a Persian invoice line.
        {"مبلغ: 1,250 ریال", false, {"ریال", "1,250", ":", "مبلغ"}},
        {"Total 1,250 ریال", false, {"Total 1,250", "ریال"}},
    };
    // Each case becomes one memo named M0, M1 and so on; that name is how the loop below finds its
    // prepared item.
    QStringList memos;
    for (size_t i = 0; i < std::size(cases); ++i)
        memos << memo(QStringLiteral("M%1").arg(i), 0, 20.0 * i, 500, 18, QString::fromUtf8(cases[i].text),
                      cases[i].rtlReading ? QStringLiteral("RTLReading=\"True\"") : QString());
    MemoryData d;
    const RenderRun r = run(makeReport({band("TfrxReportTitle", "ReportTitle1", 0, 200, {}, memos)}), d);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.text);
        const auto item =
            std::find_if(r.pages.at(0).items.begin(), r.pages.at(0).items.end(),
                         [&](const auto& it) { return it.objectName == QStringLiteral("M%1").arg(i); });
        ASSERT_NE(item, r.pages.at(0).items.end());
        // A fresh device per case keeps one memo's runs out of the next one's list.
        RecordingDevice device;
        {
            // The painter lives in its own block so it is ended before the runs are read.
            QPainter p(&device);
            render::paintPreparedItem(p, *item);
        }
        std::vector<RunRecorder::Run> runs = device.recorder.runs;
        // Sorting by x gives the visual order, whatever order the engine drew the runs in.
        std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
        QStringList seen;
        for (const RunRecorder::Run& run : runs)
            seen << run.text.trimmed();
        // Counts must match exactly; the message lists what was painted.
        ASSERT_EQ(seen.size(), c.leftToRight.size()) << seen.join(" | ").toStdString();
        for (qsizetype k = 0; k < seen.size(); ++k)
            EXPECT_TRUE(seen.at(k).contains(QString::fromUtf8(c.leftToRight.at(k).toUtf8())))
                << seen.join(" | ").toStdString();
        // Left-aligned memos start at their left edge whatever the direction.
        ASSERT_FALSE(runs.empty());
        // The first run must start within one unit of two units right of the item's left edge.
        EXPECT_NEAR(runs.front().x, item->rect.left() + 2, 1.0);
    }
}

} // namespace
