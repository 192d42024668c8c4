#pragma once

#include "../../support/ReportBytes.h"
#include "../../support/TestFiles.h"
#include "designer/canvas/DataFieldMime.h"
#include "report/Report.h"

#include <QDir>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Qt scales and converts large pictures on its global thread pool; the idle threads must
// be gone before the leak checker stops the process at exit (it cannot stop them).
class ThreadPoolDrain : public ::testing::Environment {
public:
    void TearDown() override {
        QThreadPool::globalInstance()->setExpiryTimeout(1);
        QThreadPool::globalInstance()->waitForDone();
        QThread::msleep(100);
    }
};
inline ::testing::Environment* const kThreadPoolDrain =
    ::testing::AddGlobalTestEnvironment(new ThreadPoolDrain);

// Test names and failure messages show paths, not bytes.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}

// Helpers shared by the canvas tests.
namespace canvastest {

inline std::unique_ptr<TfrxReport> loadReport(const QString& path) {
    auto report = std::make_unique<TfrxReport>();
    report->LoadFromFile(path);
    return report;
}

// Where screenshots go when ORLINDE_SCREENSHOT_DIR is set; empty otherwise.
inline QString screenshotDir() {
    return qEnvironmentVariable("ORLINDE_SCREENSHOT_DIR");
}

// Pixels that are not (nearly) the background colour.
inline int inkPixels(const QImage& image, QRgb background) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAbs(qGray(line[x]) - qGray(background)) > 40) ++n;
    }
    return n;
}

} // namespace canvastest

#include "PageCanvas.h"
#include "PageView.h"

#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <vector>

namespace canvastest {

// What the designer window does with the canvas's edits: a copy of the report per edit,
// and undo/redo by loading a copy back.
class UndoHarness {
public:
    UndoHarness(TfrxReport& report, PageCanvas& canvas) : m_report(report), m_canvas(canvas) {
        record();
        QObject::connect(&canvas, &PageCanvas::modelChanged, [this](const QString& text) {
            ++edits;
            lastText = text;
            record();
        });
    }
    // Another source of edits (the inspector) that the window records as well.
    template <typename Sender> void watch(Sender* sender) {
        QObject::connect(sender, &Sender::modelChanged, [this](const QString& text) {
            ++edits;
            lastText = text;
            record();
        });
    }
    void record() {
        m_states.resize(m_index + 1);
        m_states.push_back(reportbytes::save(m_report));
        m_index = static_cast<int>(m_states.size()) - 1;
    }
    bool undo() { return go(m_index - 1); }
    bool redo() { return go(m_index + 1); }
    int edits = 0;
    QString lastText;

private:
    bool go(int index) {
        if (index < 0 || index >= static_cast<int>(m_states.size())) return false;
        m_index = index;
        const QString pageName = m_canvas.page() ? m_canvas.page()->Name() : QString();
        reportbytes::load(m_report, m_states[static_cast<size_t>(index)]);
        TfrxPage* page = nullptr;
        for (int i = 0; i < m_report.PagesCount(); ++i)
            if (m_report.Pages(i)->Name() == pageName) page = m_report.Pages(i);
        m_canvas.setPage(&m_report, page);
        return true;
    }
    TfrxReport& m_report;
    PageCanvas& m_canvas;
    std::vector<QByteArray> m_states;
    int m_index = -1;
};

inline QWidget* viewport(PageCanvas& canvas) {
    return canvas.view()->viewport();
}

inline QPoint toViewport(PageCanvas& canvas, const QPointF& scenePos) {
    return canvas.sceneToViewport(scenePos).toPoint();
}

// Mouse gestures on the canvas, in scene coordinates (page pixels).
inline void mouse(PageCanvas& canvas, QEvent::Type type, const QPointF& scenePos, Qt::MouseButtons buttons,
                  Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QPointF local = toViewport(canvas, scenePos);
    const QPointF global = viewport(canvas)->mapToGlobal(local);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, local, global, button, buttons, mods);
    QApplication::sendEvent(viewport(canvas), &e);
}

inline void click(PageCanvas& canvas, const QPointF& at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    mouse(canvas, QEvent::MouseButtonPress, at, Qt::LeftButton, mods);
    mouse(canvas, QEvent::MouseButtonRelease, at, Qt::NoButton, mods);
}

inline void drag(PageCanvas& canvas, const QPointF& from, const QPointF& to,
                 Qt::KeyboardModifiers mods = Qt::NoModifier) {
    mouse(canvas, QEvent::MouseButtonPress, from, Qt::LeftButton, mods);
    for (int i = 1; i <= 4; ++i)
        mouse(canvas, QEvent::MouseMove, from + (to - from) * (i / 4.0), Qt::LeftButton, mods);
    mouse(canvas, QEvent::MouseButtonRelease, to, Qt::NoButton, mods);
}

// A drop from the data tree, as the window's drag would deliver it.
inline bool dropPayload(PageCanvas& canvas, const QByteArray& payload, const QPointF& scenePos) {
    QMimeData mime;
    mime.setData(QString::fromLatin1(canvas::kDataFieldMimeType), payload);
    const QPointF local = toViewport(canvas, scenePos);
    QDragEnterEvent enter(local.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport(canvas), &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(local, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport(canvas), &drop);
    return drop.isAccepted();
}

// A shown canvas, without grid snapping, on the report page of a new report whose data
// includes Orders (Customer, Total).
class OrdersCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        orders = new TfrxUserDataSet(&owner);
        orders->SetName(QStringLiteral("Orders"));
        orders->Fields() = {QStringLiteral("Customer"), QStringLiteral("Total")};
        report.Clear();
        report.EnsureDesignPages();
        report.AddDataSet(orders);
        page = report.Pages(report.PagesCount() - 1);
        canvas.resize(1000, 800);
        canvas.show();
        canvas.setPage(&report, page);
        canvas.setSnapToGrid(false);
    }

    TComponent owner;
    TfrxUserDataSet* orders = nullptr;
    TfrxReport report;
    TfrxPage* page = nullptr;
    PageCanvas canvas;
};

} // namespace canvastest
