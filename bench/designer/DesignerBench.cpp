// Opening a 5 MB template in the designer window (load event, registry scan, read, page
// canvas, data tree) and one undo step (reload of the previous state through the same
// path), against one pugixml parse of the same bytes. Target: each under 150 ms.
// Recording an edit of the same template protected by a password, against the same edit of
// the plain template in the same run: the history keeps plain states, so the password's key
// derivation and the compression stay out of every edit. Target: under 150 ms, ratio near 1.
#include "../ReportGenerator.h"
#include "DesignerDM.h"
#include "DesktopDesignerPlatform.h"
#include "designer/DialogService.h"
#include "designer/TfrxDesignerForm.h"
#include "report/Report.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <pugixml.hpp>

namespace {

// Only the designReport hook is overridden, and it does nothing, so anything the base platform
// routes through it has no effect during a benchmark.
struct BenchPlatform : app::DesktopDesignerPlatform {
    using app::DesktopDesignerPlatform::DesktopDesignerPlatform;
    void designReport(TfrxReport*) override {}
};

// Benchmarks open one report after editing another: nobody is there to answer. Protected
// reports are opened with their password.
struct BenchDialogs : designer::DialogService {
    // Each answer is fixed so that no benchmark waits on a dialog. Changes are discarded when
    // another report is opened after an edit, database passwords and server approval are refused,
    // and errors are swallowed. The report password must equal the one ProtectedTemplateFile sets,
    // or the protected template cannot be opened.
    QString reportFileName(QWidget*, bool, const QString&, const QString&) override { return {}; }
    int askToSaveChanges(QWidget*, const QString&) override { return int(QMessageBox::Discard); }
    std::optional<QString> reportPassword(QWidget*) override { return QStringLiteral("tajna"); }
    void showLoadErrors(QWidget*, const QStringList&) override {}
    std::optional<QString> databasePassword(const render::DataConnectionConfig&, const QString&) override {
        return std::nullopt;
    }
    bool approveDatabaseServer(const render::DataConnectionConfig&) override { return false; }
    void showError(QWidget*, const QString&) override {}
};

// The members must stay in this declaration order, because they are built in that order. The
// platform takes a reference to dialogs, and dm takes a pointer to the platform. Reordering them
// would hand each one an object that is not built yet.
struct BenchDesigner {
    BenchDialogs dialogs;
    BenchPlatform platform{dialogs};
    TDesignerDM dm{&platform, {}};
    std::unique_ptr<TfrxDesignerForm> designerForm;
    // DataModuleCreate must run before the form is made, because the form is given dm.Report. The
    // window is sized and shown so that opening a report also builds and lays out its page canvas.
    BenchDesigner() {
        dm.DataModuleCreate();
        designerForm = std::make_unique<TfrxDesignerForm>(dm.Report, dialogs);
        designerForm->resize(1280, 860);
        designerForm->show();
    }
};

// The generated bytes are built on the first call only and then shared. The parse baseline, the
// files and every byte counter all refer to the same 5 MiB input.
const QByteArray& Template() {
    static const QByteArray bytes = GenerateReport(5 * 1024 * 1024, 0.5, 42);
    return bytes;
}

// The static temporary directory lives until the program exits, so the file stays on disk for
// every benchmark. If the write fails, the path is still returned, with no file behind it.
const QString& TemplateFile() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("large.fr3"));
        QFile f(p);
        if (f.open(QIODevice::WriteOnly)) f.write(Template());
        return p;
    }();
    return path;
}

// The template with a password (and compressed storage), as a file.
const QString& ProtectedTemplateFile() {
    static QTemporaryDir dir;
    static const QString path = [] {
        TfrxReport report;
        QByteArray bytes = Template();
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        report.LoadFromStream(in);
        report.SetPassword(QStringLiteral("tajna"));
        report.SetCompressed(true);
        const QString p = dir.filePath(QStringLiteral("protected.fr3"));
        report.SaveToFile(p);
        return p;
    }();
    return path;
}

// Only the page at index 1 is searched. The walk stops at the first descendant that is a
// TfrxCustomMemoView, because returning false ends ForEachDescendant. If no memo is found, nullptr
// is returned.
TfrxComponent* FirstMemo(TfrxReport* Report) {
    TfrxComponent* memo = nullptr;
    Report->Pages(1)->ForEachDescendant([&memo](TfrxComponent* c) {
        if (!dynamic_cast<TfrxCustomMemoView*>(c)) return true;
        memo = c;
        return false;
    });
    return memo;
}

// A single designer serves every benchmark, so each benchmark starts from whatever report the one
// before it left open.
BenchDesigner& Designer() {
    static BenchDesigner designer;
    return designer;
}

// DoNotOptimize on the first child keeps the parse from being optimized away. The byte count turns
// the timing into throughput that can be compared with BM_OpenInWindow.
void BM_PugixmlParse(benchmark::State& state) {
    const QByteArray& bytes = Template();
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()));
        benchmark::DoNotOptimize(doc.first_child());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond);

void BM_OpenInWindow(benchmark::State& state) {
    BenchDesigner& d = Designer();
    const QString& path = TemplateFile();
    for (auto _ : state) {
        // processEvents runs inside the timed loop, so events queued by the load are counted as
        // part of opening the report.
        d.designerForm->OpenReport(path);
        QCoreApplication::processEvents();
    }
    state.counters["tables"] = d.dm.tables->Count();
    state.SetBytesProcessed(state.iterations() * Template().size());
}
BENCHMARK(BM_OpenInWindow)->Unit(benchmark::kMillisecond);

// One user edit: the change is recorded as the whole report saved into memory.
void BM_RecordEdit(benchmark::State& state) {
    BenchDesigner& d = Designer();
    d.designerForm->OpenReport(TemplateFile());
    TfrxComponent* memo = FirstMemo(d.dm.Report);
    int n = 0;
    for (auto _ : state) {
        // ++n % 50 moves the memo to 1, 2, … 49, then 0, so every iteration is a real change. With
        // 10 iterations the positions are 1 to 10.
        memo->SetLeft(++n % 50);
        d.designerForm->ReportChanged(QStringLiteral("Move"));
    }
}
BENCHMARK(BM_RecordEdit)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_UndoStep(benchmark::State& state) {
    BenchDesigner& d = Designer();
    d.designerForm->OpenReport(TemplateFile());
    for (auto _ : state) {
        // Making the edit is left out of the timing, so only the undo and the events it queues are
        // measured.
        state.PauseTiming();
        FirstMemo(d.dm.Report)->SetLeft(7);
        d.designerForm->ReportChanged(QStringLiteral("Move"));
        state.ResumeTiming();
        d.designerForm->Undo();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_UndoStep)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Ratio_ProtectedEditToPlainEdit(benchmark::State& state) {
    BenchDesigner& d = Designer();
    const QString& plainFile = TemplateFile();
    const QString& protectedFile = ProtectedTemplateFile();
    using Clock = std::chrono::steady_clock;
    Clock::duration plain{}, protectedEdit{}, worst{};
    int n = 0;
    // Only SetLeft and ReportChanged fall between t0 and the second clock read. Opening and
    // processing events happen before t0. ++n % 50 + 1 gives 1 to 50, for example n = 50 gives 1,
    // so the value never repeats from one call to the next.
    auto timedEdit = [&](const QString& File) {
        d.designerForm->OpenReport(File);
        QCoreApplication::processEvents();
        TfrxComponent* memo = FirstMemo(d.dm.Report);
        const auto t0 = Clock::now();
        memo->SetLeft(++n % 50 + 1);
        d.designerForm->ReportChanged(QStringLiteral("Move"));
        return Clock::now() - t0;
    };
    for (auto _ : state) {
        plain += timedEdit(plainFile);
        const Clock::duration p = timedEdit(protectedFile);
        protectedEdit += p;
        worst = std::max(worst, p);
        // The reported iteration time is the protected edit alone. The plain edit appears only in
        // the counters.
        state.SetIterationTime(std::chrono::duration<double>(p).count());
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["plain_ms"] = std::chrono::duration<double, std::milli>(plain).count() / iterations;
    state.counters["protected_ms"] =
        std::chrono::duration<double, std::milli>(protectedEdit).count() / iterations;
    state.counters["worst_protected_ms"] = std::chrono::duration<double, std::milli>(worst).count();
    // The ratio is taken from totals, not per iteration. For example, 600 ms protected against 500
    // ms plain over 5 iterations gives 1.2.
    state.counters["time_ratio"] =
        std::chrono::duration<double>(protectedEdit).count() / std::chrono::duration<double>(plain).count();
}
BENCHMARK(BM_Ratio_ProtectedEditToPlainEdit)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Fifty edits of the 5 MB template: what the history holds, against its budget.
void BM_HistoryMemory(benchmark::State& state) {
    BenchDesigner& d = Designer();
    for (auto _ : state) {
        d.designerForm->OpenReport(TemplateFile());
        TfrxComponent* memo = FirstMemo(d.dm.Report);
        for (int i = 0; i < 50; ++i) {
            memo->SetLeft(i + 1);
            d.designerForm->ReportChanged(QStringLiteral("Move"));
        }
    }
    // The counters are read after the single iteration, so they describe the history left by the
    // 50 edits. They are converted from bytes to MiB by dividing by 1 << 20.
    const designer::DesignerUndoStack& history = d.designerForm->UndoStack();
    state.counters["steps"] = history.undoCount();
    state.counters["history_MB"] = static_cast<double>(history.memoryUse()) / (1 << 20);
    state.counters["budget_MB"] = static_cast<double>(history.budget()) / (1 << 20);
    state.counters["state_MB"] = static_cast<double>(history.current().size()) / (1 << 20);
}
BENCHMARK(BM_HistoryMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform is used only when QT_QPA_PLATFORM is unset, so a display is not
    // required, while an explicit setting still wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orlinde"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
