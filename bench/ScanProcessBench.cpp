// orlinde-scan as a whole process against the bare pipeline process, run alternately on the
// same generated files: wall time and peak resident memory of each.
#include "ReportGenerator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct Measured {
    double Seconds = 0;
    long MaxRssKb = 0;
};

QTemporaryDir& workDir() {
    static QTemporaryDir dir;
    return dir;
}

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
        if (std::fscanf(f, "%lf %ld %d", &m.Seconds, &m.MaxRssKb, &exitCode) != 3) m = {};
        std::fclose(f);
    }
    return m;
}

QByteArray generatedFile(const char* name, std::int64_t bytes, double pictureShare) {
    const QString path = workDir().filePath(QString::fromLatin1(name) + QStringLiteral(".fr3"));
    if (!QFile::exists(path)) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(GenerateReport(bytes, pictureShare, 2026));
    }
    return QFile::encodeName(path);
}

void BM_Process(benchmark::State& state, const char* name, std::int64_t bytes, double pictureShare) {
    const QByteArray file = generatedFile(name, bytes, pictureShare);
    const double fileMb = static_cast<double>(QFileInfo(QString::fromLocal8Bit(file)).size()) / (1 << 20);
    double scanTotal = 0, pipelineTotal = 0;
    long scanRss = 0, pipelineRss = 0;
    for (auto _ : state) {
        const Measured pipeline = runProcess(ORLINDE_SCAN_PIPELINE_EXE, file);
        const Measured scan = runProcess(ORLINDE_SCAN_EXE, file);
        state.SetIterationTime(scan.Seconds);
        scanTotal += scan.Seconds;
        pipelineTotal += pipeline.Seconds;
        scanRss = std::max(scanRss, scan.MaxRssKb);
        pipelineRss = std::max(pipelineRss, pipeline.MaxRssKb);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["scan_ms"] = scanTotal / n * 1000;
    state.counters["pipeline_ms"] = pipelineTotal / n * 1000;
    state.counters["time_ratio"] = scanTotal / pipelineTotal;
    state.counters["scan_rss_MB"] = static_cast<double>(scanRss) / 1024;
    state.counters["pipeline_rss_MB"] = static_cast<double>(pipelineRss) / 1024;
    state.counters["rss_per_file"] = static_cast<double>(scanRss) / 1024 / fileMb;
}

BENCHMARK_CAPTURE(BM_Process, text50MB, "text50MB", 50 << 20, 0.0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_Process, picture10MB, "picture10MB", 10 << 20, 0.85)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

} // namespace

BENCHMARK_MAIN();
