// Report code on every record: the 10,000-record list report whose data band handler keeps a
// counter, calls IIF and changes a visibility, against the same report without code, run
// alternately in the same process. Engine only (no PDF), so that the code's share shows.
#include "ListReport.h"
#include "render/CollectingSink.h"
#include "render/PageSink.h"
#include "render/ReportEngine.h"
#include "report/Report.h"

#include <QBuffer>
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <ctime>

namespace {

std::unique_ptr<TfrxReport> load(const QByteArray& bytes) {
    auto report = std::make_unique<TfrxReport>();
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    report->LoadFromStream(in);
    return report;
}

double runSeconds(const TfrxReport& report, int records, int* warnings, int* pages) {
    // Processor time of this thread: other work on the machine does not count.
    timespec start{}, end{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    renderbench::GeneratedOrders data(records);
    render::ReportEngine engine(report, data);
    render::CollectingSink sink;
    engine.run(sink);
    benchmark::DoNotOptimize(sink.pages.size());
    *warnings = static_cast<int>(engine.warnings().size());
    *pages = static_cast<int>(sink.pages.size());
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    return static_cast<double>(end.tv_sec - start.tv_sec) +
           static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9;
}

void BM_ListReportWithCodeOnEveryRecord(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    const auto plain = load(renderbench::listReport());
    const auto scripted = load(renderbench::listReportWithCode());
    double plainTotal = 0, codeTotal = 0;
    int warnings = 0, plainPages = 0, codePages = 0;
    for (auto _ : state) {
        int w = 0;
        plainTotal += runSeconds(*plain, records, &w, &plainPages);
        const double code = runSeconds(*scripted, records, &warnings, &codePages);
        state.SetIterationTime(code);
        codeTotal += code;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["plain_ms"] = plainTotal / n * 1000;
    state.counters["code_ms"] = codeTotal / n * 1000;
    state.counters["warnings"] = warnings; // 0: the code ran without a fault
    state.counters["pages"] = codePages;   // as many as without code: all records ran
    if (plainPages == 0 || codePages != plainPages)
        state.SkipWithError("the two reports made different pages");
    state.counters["time_ratio"] = codeTotal / plainTotal; // target: within 1.3
}
BENCHMARK(BM_ListReportWithCodeOnEveryRecord)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
