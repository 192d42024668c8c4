// orlinde-scan as a whole process against the bare pipeline process, run alternately on the
// same generated files: wall time and peak resident memory of each. And orlinde-scan alone
// on text templates of 10 to 100 MB: time per megabyte, which must not grow with the size.
#include "ReportGenerator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Passed to posix_spawn so the launcher and the measured program inherit this process's
// environment.
extern char** environ;

namespace {

// All zeros stands for a measurement that failed, from a failed spawn or an unreadable result.
struct Measured {
    double seconds = 0;
    long maxRssKb = 0;
};

// One temporary directory for the whole process; QTemporaryDir removes it when it is destroyed at
// exit. Generated files are reused between benchmarks in the same run.
QTemporaryDir& workDir() {
    static QTemporaryDir dir;
    return dir;
}

// Spawns the measuring launcher with exe and file, waits for it, and reads back the wall time and
// peak memory it wrote. Every call writes the same result.txt, so calls must run one at a time.
Measured runProcess(const char* exe, const QByteArray& file) {
    const QByteArray result = QFile::encodeName(workDir().filePath(QStringLiteral("result.txt")));
    char* argv[] = {const_cast<char*>(ORLINDE_MEASURE_PROCESS_EXE), const_cast<char*>(result.constData()),
                    const_cast<char*>(exe), const_cast<char*>(file.constData()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) return {};
    int status = 0;
    waitpid(pid, &status, 0);
    Measured m;
    if (std::FILE* f = std::fopen(result.constData(), "r")) {
        int exitCode = 0;
        // Only the first three fields are read, and the processor time after them is ignored; a
        // result that cannot be parsed is reset to zeros.
        if (std::fscanf(f, "%lf %ld %d", &m.seconds, &m.maxRssKb, &exitCode) != 3) m = {};
        std::fclose(f);
    }
    return m;
}

// The file name is the cache key: a file is generated only if missing, so one name must always be
// used with the same arguments.
QByteArray generatedFile(const char* name, std::int64_t bytes, double pictureShare, int tables = 12) {
    const QString path = workDir().filePath(QString::fromLatin1(name) + QStringLiteral(".fr3"));
    if (!QFile::exists(path)) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(GenerateReport(bytes, pictureShare, 2026, tables));
    }
    return QFile::encodeName(path);
}

// Uses the real file size, in units of 2^20 bytes, rather than the requested size.
double megabytes(const QByteArray& file) {
    return static_cast<double>(QFileInfo(QString::fromLocal8Bit(file)).size()) / (1 << 20);
}

// Each iteration runs the pipeline and then orlinde-scan, but only the scan's time is reported as
// iteration time. The pipeline figures go into the counters.
void BM_Process(benchmark::State& state, const char* name, std::int64_t bytes, double pictureShare,
                int tables) {
    const QByteArray file = generatedFile(name, bytes, pictureShare, tables);
    const double fileMb = megabytes(file);
    double scanTotal = 0, pipelineTotal = 0;
    long scanRss = 0, pipelineRss = 0;
    for (auto _ : state) {
        const Measured pipeline = runProcess(ORLINDE_SCAN_PIPELINE_EXE, file);
        const Measured scan = runProcess(ORLINDE_SCAN_EXE, file);
        state.SetIterationTime(scan.seconds);
        scanTotal += scan.seconds;
        pipelineTotal += pipeline.seconds;
        scanRss = std::max(scanRss, scan.maxRssKb);
        pipelineRss = std::max(pipelineRss, pipeline.maxRssKb);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["scan_ms"] = scanTotal / n * 1000;
    state.counters["pipeline_ms"] = pipelineTotal / n * 1000;
    // A value of 1.5 means orlinde-scan took 1.5 times as long as the bare pipeline over all
    // iterations.
    state.counters["time_ratio"] = scanTotal / pipelineTotal;
    state.counters["scan_rss_MB"] = static_cast<double>(scanRss) / 1024;
    state.counters["pipeline_rss_MB"] = static_cast<double>(pipelineRss) / 1024;
    // Peak memory relative to file size, for example a 150 MB peak on a 50 MB file gives 3.0.
    state.counters["rss_per_file"] = static_cast<double>(scanRss) / 1024 / fileMb;
}

// Each iteration scans the four sizes in turn; the figures per megabyte are compared with
// the 10 MB one of the same run. Goal: 100 MB within 1.2x of 10 MB, peak memory within 4x
// of the file.
void BM_ScanPerMegabyte(benchmark::State& state) {
    struct Size {
        const char* name;
        int megabytes;
        QByteArray file;
        double seconds = 0;
        long maxRssKb = 0;
    };
    // The first and last entries must stay 10 MB and 100 MB, because the ratio below reads
    // sizes.front() and sizes.back().
    std::vector<Size> sizes = {{"10MB", 10, {}}, {"25MB", 25, {}}, {"50MB", 50, {}}, {"100MB", 100, {}}};
    for (Size& s : sizes)
        s.file =
            generatedFile((QByteArray("text") + s.name).constData(), std::int64_t{s.megabytes} << 20, 0.0);
    for (auto _ : state) {
        double total = 0;
        for (Size& s : sizes) {
            const Measured m = runProcess(ORLINDE_SCAN_EXE, s.file);
            s.seconds += m.seconds;
            s.maxRssKb = std::max(s.maxRssKb, m.maxRssKb);
            total += m.seconds;
        }
        // Iteration time is the sum over all four files, so the headline figure is the total.
        state.SetIterationTime(total);
    }
    const double n = static_cast<double>(state.iterations());
    auto msPerMb = [&](const Size& s) { return s.seconds / n * 1000 / megabytes(s.file); };
    double worstRss = 0;
    for (const Size& s : sizes) {
        state.counters[std::string("ms_per_MB_") + s.name] = msPerMb(s);
        worstRss = std::max(worstRss, static_cast<double>(s.maxRssKb) / 1024 / megabytes(s.file));
    }
    // Divides the 100 MB time per megabyte by the 10 MB one, so 1.0 means no growth with size.
    state.counters["ratio_100MB_vs_10MB"] = msPerMb(sizes.back()) / msPerMb(sizes.front());
    state.counters["worst_rss_per_file"] = worstRss;
}

// Iteration counts are fixed because each iteration spawns whole processes on a file of tens of
// megabytes.
BENCHMARK_CAPTURE(BM_Process, text50MB, "text50MB", 50 << 20, 0.0, 12)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
// Many datasets, each bound by bands and texts all over the template.
BENCHMARK_CAPTURE(BM_Process, text50MB_200tables, "text50MB_200tables", 50 << 20, 0.0, 200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_Process, picture10MB, "picture10MB", 10 << 20, 0.85, 12)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);
BENCHMARK(BM_ScanPerMegabyte)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
