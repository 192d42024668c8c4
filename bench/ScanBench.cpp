// The scanner's speed on generated templates of 1, 10 and 50 MB and on a 10 MB one that is
// 85% picture data, with the baselines measured in the same run: one pugixml parse, one plain
// PCRE2-JIT find-all of the field pattern, one memchr-class scan for `."`.
#include "ReportGenerator.h"
#include "app/DesignerDM.h"
#include "app/HeadlessDesignerPlatform.h"
#include "data/DesignerTables.h"
#include "scan/ReportText.h"
#include "scan/ReportTextPasses.h"
#include "scan/ScanForDataSets.h"
#include "scan/ScanPatterns.h"

#include <QBuffer>
#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <map>
#include <pugixml.hpp>

namespace {

// One generated input: a label for the results, the target size in bytes and the picture share
// passed to GenerateReport.
struct Input {
    const char* name;
    std::int64_t bytes;
    double pictureShare;
};
// A benchmark's argument is an index into this table. 1<<20 is 1048576 bytes, 10<<20 is 10485760
// and 50<<20 is 52428800.
constexpr Input kInputs[] = {
    {"text1MB", 1 << 20, 0.0},
    {"text10MB", 10 << 20, 0.0},
    {"text50MB", 50 << 20, 0.0},
    {"picture10MB", 10 << 20, 0.85},
};

// Each input is generated once and cached for the whole run, with a fixed seed and the default 12
// tables. References stay valid because std::map does not move its nodes when new entries are
// added.
const QByteArray& makeReport(int index) {
    static std::map<int, QByteArray> cache;
    auto it = cache.find(index);
    if (it == cache.end())
        it = cache.emplace(index, GenerateReport(kInputs[index].bytes, kInputs[index].pictureShare, 2026))
                 .first;
    return it->second;
}

// The view does not own the bytes, so it is valid only while the QByteArray lives unchanged.
std::string_view view(const QByteArray& b) {
    return {b.constData(), static_cast<size_t>(b.size())};
}

// Uses range(0) as the index for the label, so it suits only benchmarks registered through
// inputs().
void setBytes(benchmark::State& state, const QByteArray& bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes.size());
    state.SetLabel(kInputs[state.range(0)].name);
}

// Each iteration starts with an empty TDesignerTables, so the count reflects one scan; the owner
// is shared across iterations.
void BM_ScanForDataSets(benchmark::State& state) {
    const QByteArray& bytes = makeReport(static_cast<int>(state.range(0)));
    TComponent owner;
    for (auto _ : state) {
        TDesignerTables tables;
        // QBuffer needs a non-const QByteArray, so a copy is taken; QByteArray's implicit sharing
        // keeps the copy cheap while the cached bytes stay unchanged.
        QByteArray copy = bytes;
        QBuffer stream(&copy);
        stream.open(QIODevice::ReadOnly);
        ScanForDataSets(stream, tables, &owner);
        benchmark::DoNotOptimize(tables.Count());
    }
    setBytes(state, bytes);
}

// Decode + repair + both patterns: what the scan does after its temporary report.
void BM_TextPasses(benchmark::State& state) {
    const QByteArray& bytes = makeReport(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::size_t n = 0;
        // Both callbacks add to the same counter, so n is data-set names plus field references.
        scan::ReportTextPasses::run(
            view(bytes), [&](std::string_view) { ++n; }, [&](std::string_view, std::string_view) { ++n; });
        benchmark::DoNotOptimize(n);
    }
    setBytes(state, bytes);
}

// The text passes one by one: the decoder and each pattern over already decoded text.
void BM_Part_Decode(benchmark::State& state) {
    const QByteArray& bytes = makeReport(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Decoding is inside the loop, so this measures only the decoder.
        const scan::ReportText text = scan::ReportText::decode(view(bytes));
        benchmark::DoNotOptimize(text.view().size());
    }
    setBytes(state, bytes);
}

void BM_Part_DataSetPass(benchmark::State& state) {
    const QByteArray& bytes = makeReport(static_cast<int>(state.range(0)));
    // The text is decoded once outside the loop, so only the data-set pattern is timed.
    const scan::ReportText text = scan::ReportText::decode(view(bytes));
    for (auto _ : state) {
        std::size_t n = 0;
        scan::ScanPatterns::instance().forEachDataSetName(text.view(), [&](std::string_view) { ++n; });
        benchmark::DoNotOptimize(n);
    }
    setBytes(state, bytes);
}

void BM_Part_FieldPass(benchmark::State& state) {
    const QByteArray& bytes = makeReport(static_cast<int>(state.range(0)));
    const scan::ReportText text = scan::ReportText::decode(view(bytes));
    for (auto _ : state) {
        std::size_t n = 0;
        scan::ScanPatterns::instance().forEachFieldReference(
            text.view(), [&](std::string_view, std::string_view) { ++n; });
        benchmark::DoNotOptimize(n);
    }
    // The matches are counted once more after the timed loop, so the counter is one run's total
    // rather than a sum over iterations.
    state.counters["matches"] = [&] {
        std::size_t n = 0;
        scan::ScanPatterns::instance().forEachFieldReference(
            text.view(), [&](std::string_view, std::string_view) { ++n; });
        return static_cast<double>(n);
    }();
    setBytes(state, bytes);
}

// The whole load path: the hook empties the registry and scans, then the real load reads.
void BM_LoadPath(benchmark::State& state) {
    const QByteArray& bytes = makeReport(static_cast<int>(state.range(0)));
    app::HeadlessDesignerPlatform platform;
    // The data module is created once, and every iteration loads into the same dm.Report, so each
    // load runs the hook against the registry left by the one before.
    TDesignerDM dm(&platform, {});
    dm.DataModuleCreate();
    for (auto _ : state) {
        QByteArray copy = bytes;
        QBuffer stream(&copy);
        stream.open(QIODevice::ReadOnly);
        if (!dm.Report->LoadFromStream(stream)) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(dm.tables->Count());
    }
    setBytes(state, bytes);
}

void BM_Baseline_PugixmlParse(benchmark::State& state) {
    const QByteArray& bytes = makeReport(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        pugi::xml_document doc;
        const auto result = doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()));
        if (!result) state.SkipWithError("pugixml parse failed");
        benchmark::DoNotOptimize(doc.first_child());
    }
    setBytes(state, bytes);
}

// The field pattern as a plain PCRE2-JIT find-all over the already decoded text.
void BM_Baseline_FieldFindAllPlain(benchmark::State& state) {
    const QByteArray& bytes = makeReport(static_cast<int>(state.range(0)));
    // Decoding happens before the loop, so this times only the find-all, with no decode or repair.
    const scan::ReportText text = scan::ReportText::decode(view(bytes));
    const scan::ScanPatterns& patterns = scan::ScanPatterns::instance();
    for (auto _ : state) {
        std::size_t n = 0;
        patterns.forEachFieldReferencePlain(text.view(), [&](std::string_view, std::string_view) { ++n; });
        benchmark::DoNotOptimize(n);
    }
    setBytes(state, bytes);
}

void BM_Baseline_MemchrDotQuote(benchmark::State& state) {
    const QByteArray& bytes = makeReport(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::size_t n = 0;
        const char* p = bytes.constData();
        const char* const end = p + bytes.size();
        // Jumps from one quote to the next with memchr. The check p > bytes.constData() keeps a
        // quote at the first byte from reading before the buffer.
        while (p < end) {
            const void* hit = std::memchr(p, '"', static_cast<size_t>(end - p));
            if (!hit) break;
            p = static_cast<const char*>(hit);
            if (p > bytes.constData() && p[-1] == '.') ++n;
            ++p;
        }
        benchmark::DoNotOptimize(n);
    }
    setBytes(state, bytes);
}

// The text passes and the plain find-all taken in turn, so that both see the same load on a
// shared machine: speed_ratio is how many times faster the passes are.
void BM_Ratio_TextPassesToFindAll(benchmark::State& state) {
    const QByteArray& bytes = makeReport(static_cast<int>(state.range(0)));
    const scan::ReportText text = scan::ReportText::decode(view(bytes));
    const scan::ScanPatterns& patterns = scan::ScanPatterns::instance();
    using Clock = std::chrono::steady_clock;
    Clock::duration plain{}, passes{};
    for (auto _ : state) {
        std::size_t n = 0;
        auto t0 = Clock::now();
        patterns.forEachFieldReferencePlain(text.view(), [&](std::string_view, std::string_view) { ++n; });
        auto t1 = Clock::now();
        scan::ReportTextPasses::run(
            view(bytes), [&](std::string_view) { ++n; }, [&](std::string_view, std::string_view) { ++n; });
        auto t2 = Clock::now();
        plain += t1 - t0;
        passes += t2 - t1;
        benchmark::DoNotOptimize(n);
    }
    state.counters["speed_ratio"] =
        std::chrono::duration<double>(plain).count() / std::chrono::duration<double>(passes).count();
    setBytes(state, bytes);
}

// Registers one run for each entry of kInputs, with the index as argument 0, and reports in
// milliseconds.
void inputs(benchmark::internal::Benchmark* b) {
    for (int i = 0; i < static_cast<int>(std::size(kInputs)); ++i)
        b->Arg(i);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Baseline_MemchrDotQuote)->Apply(inputs);
BENCHMARK(BM_Baseline_FieldFindAllPlain)->Apply(inputs);
BENCHMARK(BM_TextPasses)->Apply(inputs);
BENCHMARK(BM_Ratio_TextPassesToFindAll)->Apply(inputs);
BENCHMARK(BM_Part_Decode)->Apply(inputs);
BENCHMARK(BM_Part_DataSetPass)->Apply(inputs);
BENCHMARK(BM_Part_FieldPass)->Apply(inputs);
BENCHMARK(BM_Baseline_PugixmlParse)->Apply(inputs);
BENCHMARK(BM_ScanForDataSets)->Apply(inputs);
BENCHMARK(BM_LoadPath)->Apply(inputs);

} // namespace

// The Qt application object is created before any benchmark runs and lasts for the whole run; that
// is why this main replaces BENCHMARK_MAIN.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
