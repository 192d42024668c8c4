// The render engine against a bare QPdfWriter: a 10,000-record list report with a group, a
// page header and footer and "Page [Page#] / [TotalPages#]" to PDF, and a baseline that
// writes the same text items with QPdfWriter and nothing else, run alternately. Then the
// engine's peak memory at 10,000 records against 1,000, each in a process of its own.
#include "ListReport.h"
#include "render/CollectingSink.h"
#include "render/PagePainter.h"
#include "render/PdfSink.h"
#include "render/ReportEngine.h"
#include "report/Report.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>

// Times the report engine writing the list report to PDF against a bare QPdfWriter that draws the
// same text items, then measures the engine's peak memory in child processes. loadListReport
// parses the report once, and textItems runs the engine untimed into a CollectingSink to pull out
// each page's texts for the baseline. BM_ListReportToPdf alternates barePdf and enginePdf on every
// iteration. peakRssKb spawns a measuring executable around the render executable and reads its
// result file.
extern char** environ;

namespace {

std::unique_ptr<TfrxReport> loadListReport() {
    auto report = std::make_unique<TfrxReport>();
    QBuffer in;
    in.setData(renderbench::listReport());
    in.open(QIODevice::ReadOnly);
    report->LoadFromStream(in);
    return report;
}

struct TextPage {
    QSizeF paper;
    struct Text {
        QRectF rect;
        QFont font;
        int flags;
        QString text;
    };
    std::vector<Text> texts;
};

// The text items the engine made, as plain data for the baseline.
std::vector<TextPage> textItems(const TfrxReport& report, int records) {
    // One untimed engine run, so the baseline draws exactly the pages and texts the engine
    // produced.
    renderbench::GeneratedOrders data(records);
    render::ReportEngine engine(report, data);
    render::CollectingSink sink;
    engine.run(sink);
    std::vector<TextPage> pages;
    for (const render::PreparedPage& p : sink.pages) {
        TextPage t;
        t.paper = p.paperSize;
        // Only text items are kept. Each rect is shrunk by the style's gaps on every side, so gapX
        // 2 on a 100-wide item leaves 96.
        for (const render::PreparedItem& item : p.items)
            if (const auto* text = std::get_if<render::TextItem>(&item.content))
                t.texts.push_back({item.rect.adjusted(text->style->gapX, text->style->gapY,
                                                      -text->style->gapX, -text->style->gapY),
                                   text->style->font, text->style->drawFlags(), text->text});
        pages.push_back(std::move(t));
    }
    return pages;
}

double barePdf(const std::vector<TextPage>& pages) {
    QElapsedTimer timer;
    timer.start();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter writer(&out);
    writer.setResolution(1200);
    QPainter p;
    for (size_t i = 0; i < pages.size(); ++i) {
        // Paper sizes are in 1/96-inch units and become points here: 96 units give 72 points, one
        // inch.
        writer.setPageLayout(QPageLayout(QPageSize(pages[i].paper * 72.0 / 96.0, QPageSize::Point),
                                         QPageLayout::Portrait, QMarginsF()));
        // The layout is set before begin or newPage, so each page opens at its own size. begin
        // opens the first page, and newPage opens the later ones.
        if (i == 0)
            p.begin(&writer);
        else
            writer.newPage();
        // save and restore keep the scale from compounding from page to page.
        p.save();
        // Maps 1/96-inch item units to the 1200 dpi device, at 12.5 device units per unit.
        p.scale(1200 / 96.0, 1200 / 96.0);
        for (const TextPage::Text& t : pages[i].texts) {
            p.setFont(t.font);
            p.drawText(t.rect, t.flags, t.text);
        }
        p.restore();
    }
    p.end();
    // Uses the output size so the write cannot be optimized away.
    benchmark::DoNotOptimize(out.size());
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// The timed span includes building the data provider and engine, not just writing.
double enginePdf(const TfrxReport& report, int records) {
    QElapsedTimer timer;
    timer.start();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    renderbench::GeneratedOrders data(records);
    render::ReportEngine engine(report, data);
    render::PdfSink sink(&out);
    engine.run(sink);
    benchmark::DoNotOptimize(out.size());
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

void BM_ListReportToPdf(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    const auto report = loadListReport();
    const std::vector<TextPage> pages = textItems(*report, records);
    double engineTotal = 0, bareTotal = 0;
    for (auto _ : state) {
        const double bare = barePdf(pages);
        const double engine = enginePdf(*report, records);
        // Only the engine's time is reported as the iteration time. The baseline goes into
        // counters.
        state.SetIterationTime(engine);
        engineTotal += engine;
        bareTotal += bare;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["pages"] = static_cast<double>(pages.size());
    state.counters["engine_ms"] = engineTotal / n * 1000;
    state.counters["bare_pdf_ms"] = bareTotal / n * 1000;
    state.counters["time_ratio"] = engineTotal / bareTotal; // target: within 2
}
BENCHMARK(BM_ListReportToPdf)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

long peakRssKb(int records) {
    // Static, so one directory serves every spawn, and each run overwrites result.txt.
    static QTemporaryDir dir;
    const QByteArray result = QFile::encodeName(dir.filePath(QStringLiteral("result.txt")));
    const QByteArray count = QByteArray::number(records);
    // The measuring executable gets the result path, then the render executable and its record
    // count.
    char* argv[] = {const_cast<char*>(ORLINDE_MEASURE_PROCESS_EXE), const_cast<char*>(result.constData()),
                    const_cast<char*>(ORLINDE_RENDER_LIST_EXE), const_cast<char*>(count.constData()),
                    nullptr};
    pid_t pid = 0;
    // A failed spawn reports 0 KB.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) return 0;
    int status = 0;
    waitpid(pid, &status, 0);
    double seconds = 0;
    long rss = 0;
    int exitCode = 0;
    if (std::FILE* f = std::fopen(result.constData(), "r")) {
        // The file must hold seconds, RSS and exit code. A parse failure or a nonzero exit gives
        // 0, as does a missing file.
        if (std::fscanf(f, "%lf %ld %d", &seconds, &rss, &exitCode) != 3 || exitCode != 0) rss = 0;
        std::fclose(f);
    }
    return rss;
}

void BM_ListReportPeakMemory(benchmark::State& state) {
    long small = 0, large = 0;
    for (auto _ : state) {
        // Keeps the largest peak seen across iterations for each size.
        small = std::max(small, peakRssKb(1000));
        large = std::max(large, peakRssKb(10000));
    }
    state.counters["rss_1000_MB"] = static_cast<double>(small) / 1024;
    state.counters["rss_10000_MB"] = static_cast<double>(large) / 1024;
    // Gives a ratio of 0 rather than dividing by zero when the small run failed.
    state.counters["rss_ratio"] =
        small > 0 ? static_cast<double>(large) / static_cast<double>(small) : 0; // target: within 1.2
}
BENCHMARK(BM_ListReportPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    // Defaults to the offscreen platform but keeps a value already set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
