// Loading and saving a generated 10 MB template, against one pugixml parse of the same
// bytes measured in the same run. The goal is a whole load within twice the baseline.
#include "report/Report.h"

#include <QBuffer>

#include <benchmark/benchmark.h>
#include <memory>
#include <pugixml.hpp>

namespace {

// A template shaped like real ones: pages of bands holding memos with a dozen attributes,
// Cyrillic memo text, references and numbers with a decimal comma.
const QByteArray& generatedTemplate() {
    // The template is built once, on first use, and all three benchmarks share it, so they measure
    // exactly the same bytes.
    static const QByteArray bytes = [] {
        QByteArray b =
            "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
            "<TfrxReport Version=\"4.15.6\" DotMatrixReport=\"False\" ScriptLanguage=\"PascalScript\" "
            "PropData=\"0844617461736574730100095661726961626C65730100055374796C650100\">\n"
            "  <TfrxDataPage Name=\"Data\" Height=\"1000\" Left=\"0\" Top=\"0\" Width=\"1000\"/>\n";
        int memo = 0;
        // Whole pages of 20 bands with 10 memos each are added until the template reaches 10 MiB,
        // so the final size passes that by up to one page.
        for (int page = 1; b.size() < 10 * 1024 * 1024; ++page) {
            b += "  <TfrxReportPage Name=\"Page" + QByteArray::number(page) +
                 "\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" LeftMargin=\"10\" "
                 "RightMargin=\"10\" "
                 "TopMargin=\"10\" BottomMargin=\"10\">\n";
            for (int band = 0; band < 20; ++band) {
                // A band's number is page*100+band, for example 307 for page 3, band 7; it stays
                // unique because there are fewer than 100 bands. Its numbers use a decimal comma.
                b += "    <TfrxMasterData Name=\"MasterData" + QByteArray::number(page * 100 + band) +
                     "\" Height=\"18,89765\" Left=\"0\" Top=\"" + QByteArray::number(band * 20) +
                     ",5\" Width=\"718,1107\" DataSet=\"frxDBDataset1\" DataSetName=\"Orders\" "
                     "RowCount=\"0\">\n";
                // The memo counter runs across all pages, so every memo name is unique.
                for (int i = 0; i < 10; ++i, ++memo) {
                    // Left is i*70 followed by ",5118", for example "210,5118" for i = 3.
                    b += "      <TfrxMemoView Name=\"Memo" + QByteArray::number(memo) + "\" Left=\"" +
                         QByteArray::number(i * 70) +
                         ",5118\" Top=\"0\" Width=\"68,03154\" Height=\"18,89765\" DataSet=\"frxDBDataset1\" "
                         "DataSetName=\"Orders\" Font.Charset=\"1\" Font.Color=\"0\" Font.Height=\"-13\" "
                         "Font.Name=\"Arial\" Font.Style=\"0\" Frame.Typ=\"15\" HAlign=\"haRight\" "
                         "ParentFont=\"False\" Text=\"[Orders.&#34;Сума&#34;] Итого: "
                         "[SUM(&#60;Orders.&#34;Total&#34;&#62;)]\"/>\n";
                }
                b += "    </TfrxMasterData>\n";
            }
            b += "  </TfrxReportPage>\n";
        }
        b += "</TfrxReport>\n";
        return b;
    }();
    return bytes;
}

// The document is built and freed inside the timed loop, so this baseline includes freeing it,
// unlike BM_ReportLoad.
void BM_PugixmlParse(benchmark::State& state) {
    const QByteArray& bytes = generatedTemplate();
    for (auto _ : state) {
        pugi::xml_document doc;
        const pugi::xml_parse_result result =
            doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()));
        if (!result) state.SkipWithError("pugixml could not parse the generated template");
        benchmark::DoNotOptimize(doc.first_child());
    }
    // Bytes processed turn the timing into throughput that can be compared with the load and save
    // benchmarks.
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond);

// Each iteration reads from a new buffer into a new report, so no state carries over between
// loads.
void BM_ReportLoad(benchmark::State& state) {
    const QByteArray& bytes = generatedTemplate();
    for (auto _ : state) {
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        auto report = std::make_unique<TfrxReport>();
        if (!report->LoadFromStream(in)) state.SkipWithError("the generated template did not load");
        // DoNotOptimize keeps the result in use, so the compiler cannot drop the load as unused
        // work.
        benchmark::DoNotOptimize(report->PagesCount());
        state.PauseTiming(); // freeing the objects is not part of the load
        report.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ReportLoad)->Unit(benchmark::kMillisecond);

// The template is loaded once outside the timed loop, and each iteration saves that same report to
// a new buffer. Throughput is counted on the input size, not on the size written.
void BM_ReportSave(benchmark::State& state) {
    const QByteArray& bytes = generatedTemplate();
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    TfrxReport report;
    if (!report.LoadFromStream(in)) state.SkipWithError("the generated template did not load");
    for (auto _ : state) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        report.SaveToStream(out);
        benchmark::DoNotOptimize(out.data().size());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ReportSave)->Unit(benchmark::kMillisecond);

} // namespace

// Supplies main, which parses the benchmark flags and runs every registered benchmark.
BENCHMARK_MAIN();
