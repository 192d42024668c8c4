// Work per mouse-move frame on the canvas: one move event of a drag plus the repaint it
// causes, on the largest corpus template (3.5 MB, mostly a picture) against the same
// gesture on a page with a single text object, measured in the same run.
#include "PageCanvas.h"
#include "PageLayout.h"
#include "PageView.h"
#include "report/Report.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct Scene {
    std::unique_ptr<TfrxReport> report;
    std::unique_ptr<PageCanvas> canvas;
    QPointF grab;
};

Scene open(const QString& path, const char* objectName, double zoom) {
    Scene s;
    s.report = std::make_unique<TfrxReport>();
    if (path.isEmpty()) {
        s.report->Clear();
        s.report->EnsureDesignPages();
    } else {
        s.report->LoadFromFile(path);
    }
    TfrxPage* page = s.report->Pages(s.report->PagesCount() - 1);
    if (path.isEmpty()) {
        s.canvas = std::make_unique<PageCanvas>();
        s.canvas->setPage(s.report.get(), page);
        s.canvas->insertAt(QStringLiteral("TfrxMasterData"), {});
        TfrxComponent* band = page->FindObject(QStringLiteral("MasterData1"));
        s.canvas->insertAt(QStringLiteral("TfrxMemoView"),
                           QRectF(canvas::pageRect(band).topLeft() + QPointF(20, 2), QSizeF(100, 18.9)));
    } else {
        const TfrxComponent* target = s.report->FindObject(QString::fromLatin1(objectName));
        page = const_cast<TfrxPage*>(static_cast<const TfrxPage*>(canvas::pageOf(target)));
        s.canvas = std::make_unique<PageCanvas>();
        s.canvas->setPage(s.report.get(), page);
    }
    s.canvas->resize(1280, 900);
    s.canvas->show();
    s.canvas->setZoom(zoom);
    s.canvas->setSnapToGrid(false);
    TfrxComponent* target = page->FindObject(QString::fromLatin1(objectName));
    s.grab = canvas::pageRect(target).center();
    s.canvas->view()->centerOn(s.grab);
    QApplication::processEvents();
    return s;
}

void send(PageCanvas& c, QEvent::Type type, const QPointF& scenePos, Qt::MouseButtons buttons) {
    QWidget* vp = c.view()->viewport();
    const QPointF local = c.sceneToViewport(scenePos);
    QMouseEvent e(type, local, vp->mapToGlobal(local),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(vp, &e);
}

// One frame: the move event and the repaint it asks for, done now rather than later.
void dragFrames(benchmark::State& state, Scene s) {
    PageCanvas& c = *s.canvas;
    send(c, QEvent::MouseButtonPress, s.grab, Qt::LeftButton);
    int i = 0;
    for (auto _ : state) {
        const double dx = 4 + (i++ % 40);
        send(c, QEvent::MouseMove, s.grab + QPointF(dx, dx / 2), Qt::LeftButton);
        c.view()->viewport()->repaint();
    }
    send(c, QEvent::MouseButtonRelease, s.grab, Qt::NoButton);
}

// Hovering (no button): hit tests and cursor updates, as the mouse crosses the page.
void hoverFrames(benchmark::State& state, Scene s) {
    PageCanvas& c = *s.canvas;
    int i = 0;
    for (auto _ : state) {
        send(c, QEvent::MouseMove, s.grab + QPointF(i % 50, 0), Qt::NoButton);
        ++i;
    }
}

// A zoom step with the repaint of the whole view.
void zoomFrames(benchmark::State& state, Scene s) {
    PageCanvas& c = *s.canvas;
    int i = 0;
    for (auto _ : state) {
        c.setZoom(i++ % 2 ? 1.0 : 1.25);
        c.view()->viewport()->repaint();
    }
}

const QString kLargest =
    QStringLiteral(ORLINDE_CORPUS_DIR "/IgorKukhtin__DSD__ShABLON_TM_NAShI_KOVBASI_-_Ukrayinskiy_70_70.fr3");

void BM_DragFrame_Baseline(benchmark::State& st) {
    dragFrames(st, open({}, "Memo1", 1.0));
}
void BM_DragFrame_Largest(benchmark::State& st) {
    dragFrames(st, open(kLargest, "MemoTare", 1.0));
}
void BM_DragFrame_Largest_Zoom300(benchmark::State& st) {
    dragFrames(st, open(kLargest, "MemoTare", 3.0));
}
// A4 page with a full-page photograph (2.75 MB template).
// Found by the template's own name: the corpus file name also carries its owner's.
QString photoPage() {
    const QStringList found = QDir(QStringLiteral(ORLINDE_CORPUS_DIR))
                                  .entryList({QStringLiteral("*__ReportApplication.fr3")}, QDir::Files);
    return found.isEmpty() ? QString()
                           : QDir(QStringLiteral(ORLINDE_CORPUS_DIR)).filePath(found.constFirst());
}
void BM_DragFrame_PhotoPage(benchmark::State& st) {
    const QString path = photoPage();
    if (path.isEmpty()) {
        st.SkipWithError("the corpus has no photo page template");
        return;
    }
    dragFrames(st, open(path, "Memo5", 1.0));
}
void BM_HoverFrame_Baseline(benchmark::State& st) {
    hoverFrames(st, open({}, "Memo1", 1.0));
}
void BM_HoverFrame_Largest(benchmark::State& st) {
    hoverFrames(st, open(kLargest, "MemoTare", 1.0));
}
void BM_ZoomFrame_Baseline(benchmark::State& st) {
    zoomFrames(st, open({}, "Memo1", 1.0));
}
void BM_ZoomFrame_Largest(benchmark::State& st) {
    zoomFrames(st, open(kLargest, "MemoTare", 1.0));
}

} // namespace

BENCHMARK(BM_DragFrame_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragFrame_Largest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragFrame_Largest_Zoom300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragFrame_PhotoPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HoverFrame_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HoverFrame_Largest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZoomFrame_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomFrame_Largest)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
