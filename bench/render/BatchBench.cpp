// orlinde-render over one SQLite file of invoices with --split-by (one PDF per invoice) on one
// worker, against the same invoices rendered by one orlinde-render process each (a sample of
// them, counted per invoice), both measured in this run as processor time (user and system,
// every thread), which is what a core is busy for whatever else the machine runs; then the
// batch's peak memory at 20,000 invoices against 2,000, each in a process of its own.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>

// environ is passed to posix_spawn so the launcher and the renderer inherit this process's
// environment.
extern char** environ;

namespace {

// This is both the number of invoices written to the database and the size of the larger split
// run.
constexpr int kInvoices = 20000;

// A one-page invoice: the customer in the title, its lines, the total and the page number.
const char* const kInvoiceTemplate = R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<TfrxReport Version="6.2.1">
<TfrxDataPage Name="Data" Height="1000" Left="0" Top="0" Width="1000"/>
<TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297">
<TfrxReportTitle Name="ReportTitle1" Left="0" Top="0" Width="718" Height="60">
<TfrxMemoView Name="Title" Left="0" Top="0" Width="500" Height="24" Font.Height="-16" Text="Invoice [Invoices.&#34;Id&#34;]"/>
<TfrxMemoView Name="Customer" Left="0" Top="28" Width="500" Height="20" Text="[Invoices.&#34;Customer&#34;], [Invoices.&#34;City&#34;]"/>
</TfrxReportTitle>
<TfrxMasterData Name="MasterData1" Left="0" Top="80" Width="718" Height="4" DataSetName="Invoices"/>
<TfrxDetailData Name="DetailData1" Left="0" Top="100" Width="718" Height="20" DataSetName="Lines">
<TfrxMemoView Name="Item" Left="0" Top="0" Width="400" Height="18" Text="[Lines.&#34;Item&#34;]"/>
<TfrxMemoView Name="Price" Left="420" Top="0" Width="120" Height="18" HAlign="haRight" DisplayFormat.FormatStr="%2.2n" DisplayFormat.Kind="fkNumeric" Text="[Lines.&#34;Price&#34;]"/>
</TfrxDetailData>
<TfrxFooter Name="Footer1" Left="0" Top="140" Width="718" Height="24">
<TfrxMemoView Name="Total" Left="300" Top="0" Width="240" Height="20" HAlign="haRight" DisplayFormat.FormatStr="%2.2n" DisplayFormat.Kind="fkNumeric" Text="Total [SUM(&#60;Lines.&#34;Price&#34;&#62;,DetailData1)]"/>
</TfrxFooter>
<TfrxPageFooter Name="PageFooter1" Left="0" Top="200" Width="718" Height="20">
<TfrxMemoView Name="PageNo" Left="0" Top="0" Width="300" Height="18" Text="Page [Page#] of [TotalPages#]"/>
</TfrxPageFooter>
</TfrxReportPage>
</TfrxReport>
)";

// The Invoices query is inserted unescaped into a JSON string, so it must contain no double
// quotes. :Id in the Lines query takes the current invoice's Id, which gives each invoice its own
// lines.
QString dataConfig(const QString& invoicesQuery) {
    return QStringLiteral(
               R"({"connections": [{"name": "db", "driver": "sqlite", "database": "invoices.sqlite"}],
  "tables": [{"name": "Invoices", "connection": "db", "query": "%1"},
             {"name": "Lines", "connection": "db",
              "query": "SELECT * FROM lines WHERE InvoiceId = :Id ORDER BY Item"}]})")
        .arg(invoicesQuery);
}

// Returns true only when the file opened and every byte was written.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The invoices, three lines each, and the template with its configurations.
class Fixture {
public:
    Fixture() {
        QDir d(dir.path());
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench-invoices");
            db.setDatabaseName(d.filePath("invoices.sqlite"));
            db.open();
            QSqlQuery q(db);
            q.exec("CREATE TABLE invoices (Id INTEGER PRIMARY KEY, Customer TEXT, City TEXT)");
            q.exec("CREATE TABLE lines (InvoiceId INTEGER, Item TEXT, Price REAL)");
            // The index serves the Lines query, which looks up one InvoiceId per invoice.
            q.exec("CREATE INDEX lines_invoice ON lines (InvoiceId)");
            // A single transaction wraps all 80,000 inserts, so they reach the disk in one commit
            // instead of one per row.
            db.transaction();
            for (int i = 1; i <= kInvoices; ++i) {
                q.exec(QStringLiteral("INSERT INTO invoices VALUES (%1, 'Customer %1', 'City %2')")
                           .arg(i)
                           .arg(i % 97));
                // Prices come from (i * 37 + n * 11) % 500 + 0.25. For invoice 1 they are 37.25,
                // 48.25 and 59.25. Cities repeat every 97 invoices.
                for (int n = 0; n < 3; ++n)
                    q.exec(QStringLiteral("INSERT INTO lines VALUES (%1, 'Item %2', %3)")
                               .arg(i)
                               .arg(n)
                               .arg((i * 37 + n * 11) % 500 + 0.25));
            }
            db.commit();
            db.close();
        }
        QSqlDatabase::removeDatabase("bench-invoices");
        writeFile(d.filePath("invoice.fr3"), kInvoiceTemplate);
        // One configuration is written for each run size. Each takes the first count invoices in
        // Id order.
        for (int count : {2000, kInvoices})
            writeFile(
                d.filePath(QStringLiteral("first-%1.json").arg(count)),
                dataConfig(QStringLiteral("SELECT * FROM invoices WHERE Id <= %1 ORDER BY Id").arg(count))
                    .toUtf8());
    }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    // The directory and everything written into it are removed when the fixture is destroyed,
    // which happens at program exit.
    QTemporaryDir dir;
};

// The database is built on the first call, inside whichever benchmark calls it first. The counters
// come from the child's own measurements, so this build does not enter them.
const Fixture& fixture() {
    static Fixture f;
    return f;
}

// exitCode stays -1 when the launch failed or the result file could not be read in full.
struct Measured {
    double seconds = 0;
    double cpuSeconds = 0; // all threads: what a core is busy for
    long rssKb = 0;
    int exitCode = -1;
};

// Runs orlinde-render with args through the measuring launcher.
Measured measure(const QStringList& args) {
    const QByteArray result = QFile::encodeName(fixture().path("result.txt"));
    // argv is the launcher, then the result file, then the renderer and its arguments. bytes is
    // filled completely before any pointer is taken, so no reallocation can leave argv pointing at
    // freed buffers.
    std::vector<QByteArray> bytes{ORLINDE_MEASURE_PROCESS_EXE, result, ORLINDE_RENDER_EXE};
    for (const QString& a : args)
        bytes.push_back(a.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    Measured m;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return m;
    int status = 0;
    // The wait status is not read. The renderer's exit code comes from the launcher's result file.
    waitpid(pid, &status, 0);
    if (std::FILE* f = std::fopen(result.constData(), "r")) {
        // The file holds wall seconds, peak RSS in KB, exit code and CPU seconds, in that order.
        // If fewer than 4 values are read, the run counts as failed.
        if (std::fscanf(f, "%lf %ld %d %lf", &m.seconds, &m.rssKb, &m.exitCode, &m.cpuSeconds) != 4)
            m.exitCode = -1;
        std::fclose(f);
    }
    return m;
}

Measured splitRun(int invoices) {
    const Fixture& f = fixture();
    const QString out = f.path(QStringLiteral("split-%1").arg(invoices));
    // The output directory is cleared first, so PDFs from an earlier run are not counted or mixed
    // in.
    QDir(out).removeRecursively();
    return measure({"--data", f.path(QStringLiteral("first-%1.json").arg(invoices)), "--split-by",
                    "<Invoices.\"Id\">", "--name", "invoice-[<Invoices.\"Id\">].pdf", "--workers", "1", "-o",
                    out, f.path("invoice.fr3")});
}

// One process per invoice, as a shell loop over the invoices would do it.
double processPerInvoice(int sample) {
    const Fixture& f = fixture();
    double total = 0;
    for (int i = 1; i <= sample; ++i) {
        const QString config = f.path(QStringLiteral("one-%1.json").arg(i));
        writeFile(config, dataConfig(QStringLiteral("SELECT * FROM invoices WHERE Id = %1").arg(i)).toUtf8());
        const Measured m = measure(
            {"--data", config, "-o", f.path(QStringLiteral("one-%1.pdf").arg(i)), f.path("invoice.fr3")});
        if (m.exitCode != 0) return 0;
        total += m.cpuSeconds;
    }
    return total / sample;
}

void BM_SplitAgainstProcessPerInvoice(benchmark::State& state) {
    const int invoices = static_cast<int>(state.range(0));
    double batch = 0, process = 0;
    for (auto _ : state) {
        const Measured m = splitRun(invoices);
        if (m.exitCode != 0) {
            state.SkipWithError("the split run failed");
            return;
        }
        // This is the CPU cost per invoice. For example, 40 s for 2,000 invoices gives 0.02 s, and
        // 1 / batch reports 50 invoices per CPU second.
        batch = m.cpuSeconds / invoices;
        process = processPerInvoice(50);
        if (process <= 0) {
            state.SkipWithError("a single run failed");
            return;
        }
    }
    state.counters["batch_invoices_per_cpu_s"] = 1 / batch;
    state.counters["process_invoices_per_cpu_s"] = 1 / process;
    // If one process per invoice costs 0.2 s against the batch's 0.02 s, the speedup is 10.
    state.counters["speedup"] = process / batch; // target: at least 5 per core
}
BENCHMARK(BM_SplitAgainstProcessPerInvoice)->Arg(2000)->Unit(benchmark::kSecond)->Iterations(1);

void BM_SplitPeakMemory(benchmark::State& state) {
    Measured small, large;
    for (auto _ : state) {
        // Both sizes are run in the same iteration, so the memory ratio compares runs made under
        // the same conditions.
        small = splitRun(2000);
        large = splitRun(kInvoices);
    }
    if (small.exitCode != 0 || large.exitCode != 0) {
        state.SkipWithError("a split run failed");
        return;
    }
    state.counters["rss_2000_MB"] = static_cast<double>(small.rssKb) / 1024;
    state.counters["rss_20000_MB"] = static_cast<double>(large.rssKb) / 1024;
    state.counters["rss_ratio"] =
        static_cast<double>(large.rssKb) / static_cast<double>(small.rssKb); // target: within 1.2
    state.counters["invoices_per_cpu_s_20000"] = kInvoices / large.cpuSeconds;
}
BENCHMARK(BM_SplitPeakMemory)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    // A core application is enough. It is needed for the SQL drivers the fixture uses.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
