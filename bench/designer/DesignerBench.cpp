// Opening a 5 MB template in the designer window (load event, registry scan, read, page
// canvas, data tree) and one undo step (reload of the previous state through the same
// path), against one pugixml parse of the same bytes. Target: each under 150 ms.
#include "../ReportGenerator.h"
#include "DesignerDM.h"
#include "DesktopDesignerPlatform.h"
#include "designer/TfrxDesignerForm.h"
#include "report/Report.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <pugixml.hpp>

namespace {

struct TBenchPlatform : TDesktopDesignerPlatform {
    void DesignReport(TfrxReport*) override {}
};

struct TBenchDesigner {
    TBenchPlatform Platform;
    TDesignerDM DM{&Platform, {}};
    std::unique_ptr<TfrxDesignerForm> Form;
    TBenchDesigner() {
        DM.DataModuleCreate();
        Form = std::make_unique<TfrxDesignerForm>(DM.Report);
        Form->resize(1280, 860);
        Form->show();
    }
};

const QByteArray& Template() {
    static const QByteArray bytes = GenerateReport(5 * 1024 * 1024, 0.5, 42);
    return bytes;
}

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

TBenchDesigner& Designer() {
    static TBenchDesigner designer;
    return designer;
}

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
    TBenchDesigner& d = Designer();
    const QString& path = TemplateFile();
    for (auto _ : state) {
        d.Form->OpenReport(path);
        QCoreApplication::processEvents();
    }
    state.counters["tables"] = d.DM.tables->Count();
    state.SetBytesProcessed(state.iterations() * Template().size());
}
BENCHMARK(BM_OpenInWindow)->Unit(benchmark::kMillisecond);

// One user edit: the change is recorded as the whole report saved into memory.
void BM_RecordEdit(benchmark::State& state) {
    TBenchDesigner& d = Designer();
    d.Form->OpenReport(TemplateFile());
    TfrxComponent* memo = nullptr;
    d.DM.Report->Pages(1)->ForEachDescendant([&memo](TfrxComponent* c) {
        if (!dynamic_cast<TfrxCustomMemoView*>(c)) return true;
        memo = c;
        return false;
    });
    int n = 0;
    for (auto _ : state) {
        memo->SetLeft(++n % 50);
        d.Form->ReportChanged(QStringLiteral("Move"));
    }
}
BENCHMARK(BM_RecordEdit)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_UndoStep(benchmark::State& state) {
    TBenchDesigner& d = Designer();
    d.Form->OpenReport(TemplateFile());
    auto firstMemo = [&d] {
        TfrxComponent* memo = nullptr;
        d.DM.Report->Pages(1)->ForEachDescendant([&memo](TfrxComponent* c) {
            if (!dynamic_cast<TfrxCustomMemoView*>(c)) return true;
            memo = c;
            return false;
        });
        return memo;
    };
    for (auto _ : state) {
        state.PauseTiming();
        firstMemo()->SetLeft(7);
        d.Form->ReportChanged(QStringLiteral("Move"));
        state.ResumeTiming();
        d.Form->Undo();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_UndoStep)->Unit(benchmark::kMillisecond)->Iterations(10);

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
