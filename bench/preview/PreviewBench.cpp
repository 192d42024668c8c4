// The preview's first page of a 10,000-record list makeReport (a group, page header and footer,
// "Page [Page#] of [TotalPages#]", so the engine counts all pages before it sends the first),
// rendered by the preview's own render job over generated rows. Baseline in the same run:
// reading the same 10,000 records and turning every value into text, which any report over
// them must do at least. Target: first page under a second.
#include "designer/preview/PreviewRenderJob.h"
#include "render/SampleDataProvider.h"
#include "report/Report.h"

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

// The render and the baseline read the same number of rows, which is what makes their ratio
// meaningful.
constexpr int kRecords = 10000;

// The field names match the ones the report's memos and group condition refer to: ID, Customer,
// City, Date and Total.
const QList<render::TableSchema> kTables{
    {QStringLiteral("Orders"),
     {QStringLiteral("ID"), QStringLiteral("Customer"), QStringLiteral("City"), QStringLiteral("Date"),
      QStringLiteral("Total")},
     {QStringLiteral("Total")},
     {QStringLiteral("Date")}}};

// The extra attributes and the text are filled in one multi-argument arg call. If they were filled
// one at a time, the "%2.2n" inside a money format would be taken for a placeholder and replaced.
// Text is inserted as given, so callers pass it already XML-escaped.
QString memo(const char* name, int left, int width, const char* text, const char* extra = "") {
    return QStringLiteral(
               "<TfrxMemoView Name=\"%1\" Left=\"%2\" Top=\"0\" Width=\"%3\" Height=\"18\" %4 Text=\"%5\"/>")
        .arg(QLatin1String(name))
        .arg(left)
        .arg(width)
        .arg(QLatin1String(extra), QString::fromUtf8(text));
}

QByteArray listReport() {
    const char* money = "DisplayFormat.FormatStr=\"%2.2n\" DisplayFormat.Kind=\"fkNumeric\"";
    QString s =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
                       "<TfrxReport Version=\"6.2.1\" ReportOptions.Name=\"Orders\">\n"
                       "<TfrxDataPage Name=\"Data\" Height=\"1000\" Left=\"0\" Top=\"0\" Width=\"1000\"/>\n"
                       "<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" "
                       "LeftMargin=\"10\" RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">\n");
    // objects is filled together with attrs for the same reason as in memo: nested memos may carry
    // "%2.2n".
    auto band = [&s](const char* cls, const char* name, int top, const QString& attrs,
                     const QString& objects) {
        s += QStringLiteral("<%1 Name=\"%2\" Left=\"0\" Top=\"%3\" Width=\"718\" Height=\"20\" %4>%5</%1>\n")
                 .arg(QLatin1String(cls), QLatin1String(name))
                 .arg(top)
                 .arg(attrs, objects);
    };
    band("TfrxPageHeader", "PageHeader1", 0, {}, memo("Head", 0, 400, "Orders by city"));
    // The group header breaks on City, so the engine emits a header and a footer each time the
    // City value changes between consecutive rows.
    band("TfrxGroupHeader", "GroupHeader1", 30, QStringLiteral("Condition=\"Orders.&#34;City&#34;\""),
         memo("City", 0, 300, "[Orders.&#34;City&#34;]"));
    band("TfrxMasterData", "MasterData1", 60, QStringLiteral("DataSetName=\"Orders\""),
         memo("Id", 0, 60, "[Orders.&#34;ID&#34;]") +
             memo("Customer", 70, 250, "[Orders.&#34;Customer&#34;]") +
             memo("Date", 330, 120, "[Orders.&#34;Date&#34;]") +
             memo("Total", 460, 120, "[Orders.&#34;Total&#34;]", money));
    band("TfrxGroupFooter", "GroupFooter1", 90, {},
         memo("CityTotal", 460, 120, "[SUM(&#60;Orders.&#34;Total&#34;&#62;)]", money));
    // TotalPages# makes the engine count every page before the first one is sent, which is the
    // cost this benchmark exists to show.
    band("TfrxPageFooter", "PageFooter1", 120, {}, memo("PageNo", 0, 300, "Page [Page#] of [TotalPages#]"));
    s += QStringLiteral("</TfrxReportPage>\n</TfrxReport>\n");
    return s.toUtf8();
}

// The report is parsed once, on the first call, and every render job then reuses the same object.
// The load result is kept only so that the loading happens at static initialization of the local.
TfrxReport& makeReport() {
    static TfrxReport r;
    static const bool loaded = [] {
        QByteArray bytes = listReport();
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        return r.LoadFromStream(in);
    }();
    (void)loaded;
    return r;
}

using Clock = std::chrono::steady_clock;

// Starting the render until the preview is told its first page is there.
double firstPageSeconds() {
    // The factory builds a fresh provider for each job, so each render reads the rows from the
    // start. The error out-parameter is not used.
    PreviewRenderJob job(makeReport(), [](QString*) -> std::unique_ptr<render::DataProvider> {
        return std::make_unique<render::SampleDataProvider>(kTables, kRecords, 1);
    });
    QEventLoop loop;
    // The loop stops on the first pagesAdded or on finished, whichever comes first. Without the
    // finished connection, a render that made no page would never end exec().
    QObject::connect(&job, &PreviewRenderJob::pagesAdded, &loop, &QEventLoop::quit);
    QObject::connect(&job, &PreviewRenderJob::finished, &loop, &QEventLoop::quit);
    const auto t0 = Clock::now();
    job.start();
    loop.exec();
    const auto t1 = Clock::now();
    // -1 tells the caller that no page was made.
    if (job.pageCount() == 0) return -1;
    // t1 is already taken, so cancelling the rest of the render does not count against the first
    // page.
    job.cancel();
    return std::chrono::duration<double>(t1 - t0).count();
}

// Building the provider is timed together with the reads. The characters are summed and passed to
// DoNotOptimize, so the text conversions cannot be dropped.
double readRecordsSeconds() {
    const auto t0 = Clock::now();
    render::SampleDataProvider data(kTables, kRecords, 1);
    QString error;
    auto cursor = data.open(QStringLiteral("Orders"), nullptr, &error);
    qsizetype chars = 0;
    while (cursor->next())
        for (int i = 0; i < cursor->fieldNames().size(); ++i)
            chars += cursor->value(i).toString().size();
    benchmark::DoNotOptimize(chars);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_ReadRecords(benchmark::State& state) {
    for (auto _ : state)
        state.SetIterationTime(readRecordsSeconds());
}
BENCHMARK(BM_ReadRecords)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_Ratio_PreviewFirstPageToReadRecords(benchmark::State& state) {
    double first = 0, baseline = 0, worst = 0;
    for (auto _ : state) {
        baseline += readRecordsSeconds();
        const double s = firstPageSeconds();
        // If any run makes no page, the whole benchmark is skipped rather than averaging in the
        // -1.
        if (s < 0) {
            state.SkipWithError("the report made no page");
            return;
        }
        first += s;
        worst = std::max(worst, s);
        state.SetIterationTime(s);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["records"] = kRecords;
    // Totals are in seconds and are averaged over iterations. For example, 1.5 s over 3 iterations
    // is reported as 500 ms.
    state.counters["first_page_ms"] = 1000 * first / n;
    state.counters["worst_first_page_ms"] = 1000 * worst;
    state.counters["read_records_ms"] = 1000 * baseline / n;
    // Both totals come from the same iterations, so the ratio compares runs made under the same
    // conditions.
    state.counters["time_ratio"] = first / baseline;
}
BENCHMARK(BM_Ratio_PreviewFirstPageToReadRecords)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orlinde"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
