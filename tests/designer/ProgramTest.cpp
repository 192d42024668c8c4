/*
 * Tests the program's entry function and its hidden main form: the designer runs once and leaves
 * no visible window, a failure thrown while starting becomes an error dialog and a nonzero status,
 * and ending waits for a preview render still blocked in a query. The tests that run the program
 * drive its real event loop with a 10 ms timer. On each tick the timer looks among the top-level
 * widgets for the visible designer form, acts on it and closes it, which lets OrlindeMain return.
 * The timer is stopped only after that return.
 */
#include "DesignerTestSupport.h"
#include "DesktopDesignerPlatform.h"
#include "HiddenMainFormUnit.h"
#include "OrlindeMain.h"
#include "designer/TfrxDesignerForm.h"
#include "designer/preview/PreviewDialog.h"
#include "designer/preview/PreviewRenderJob.h"
#include "report/Exception.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The form is built but never shown; the test pins its fixed title and size.
TEST(Program, HiddenMainFormIsTheOneOfTheOriginal) {
    THiddenMainForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("HiddenMainForm"));
    EXPECT_EQ(form.size(), QSize(613, 323));
    EXPECT_FALSE(form.isVisible());
}

TEST(Program, RunsTheDesignerOnceAndEndsWithNoWindowLeft) {
    // Test mode points QStandardPaths at test locations, so the run does not read or write the
    // user's real settings.
    QStandardPaths::setTestModeEnabled(true);
    int shown = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Every tick scans all top-level widgets and closes each visible designer form it finds,
        // so a second designer window would push shown above 1.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TfrxDesignerForm*>(w); form && form->isVisible()) {
                ++shown;
                EXPECT_EQ(form->PageTabs()->count(), 3); // Data, Page1, Code
                form->close();
            }
    });
    timer.start();
    // Returns only when the program's event loop ends, which happens once the timer has closed the
    // form.
    EXPECT_EQ(OrlindeMain({ExampleReport()}), 0);
    timer.stop();
    EXPECT_EQ(shown, 1);
    // Nothing may stay visible after the return; the class name is printed to identify any
    // leftover window.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
}

TEST(Program, AFailureThatEscapesTheStartIsShownAndEndsWithAFailureStatus) {
    // Only designReport is overridden, so the exception comes from the step that opens the
    // designer, after the platform has been built.
    struct BrokenDesktop : app::DesktopDesignerPlatform {
        using app::DesktopDesignerPlatform::DesktopDesignerPlatform;
        void designReport(TfrxReport*) override {
            throw Exception(QStringLiteral("The designer cannot start"));
        }
    };
    // ScriptedDialogs records error texts instead of showing boxes, so the test sees exactly which
    // message the failure produced.
    ScriptedDialogs dialogs;
    BrokenDesktop desktop(dialogs);
    const int status = OrlindeMain({ExampleReport()}, &desktop);
    EXPECT_NE(status, 0);
    EXPECT_EQ(dialogs.errors, QStringList({"The designer cannot start"}));
    // A failure at the start ends through the returned status, not through a terminate request on
    // the platform.
    EXPECT_FALSE(desktop.terminateRequested());
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
}

// A preview closed while its render waits inside a query, where cancel cannot reach, leaves
// the thread running; the program, when it ends, cancels it and waits for it a bounded time
// rather than tearing down what it uses.
TEST(Program, EndsOnlyAfterAPreviewRenderStillInAQuery) {
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    {
        // An empty SQLite file is created under its own connection name, which is then removed so
        // it cannot clash with the connection the program opens.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "make-slow");
        db.setDatabaseName(dir.filePath("slow.sqlite"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE t (n INTEGER)"));
        db.close();
    }
    QSqlDatabase::removeDatabase("make-slow");
    {
        QFile config(dir.filePath("slow.data.json"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        // The recursive query counts up to 600000 before it returns one row, which keeps the
        // render busy inside the query while the preview is closed.
        config.write(R"({"connections": [{"name": "db", "driver": "sqlite", "database": "slow.sqlite"}],
            "tables": [{"name": "Slow", "connection": "db", "query":
            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 600000) SELECT max(x) AS N FROM c"}]})");
        QFile report(dir.filePath("slow.fr3"));
        ASSERT_TRUE(report.open(QIODevice::WriteOnly));
        report.write(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.2.1"><TfrxReportPage Name="Page1">
<TfrxMasterData Name="Rows" Top="0" Width="700" Height="20" DataSetName="Slow">
<TfrxMemoView Name="M" Width="400" Height="18" Text="[Slow.&#34;N&#34;]"/></TfrxMasterData></TfrxReportPage></TfrxReport>)");
    }
    bool previewed = false, closed = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* form = qobject_cast<TfrxDesignerForm*>(w);
            // The previewed flag makes the preview start once, although the timer keeps firing
            // while the form closes.
            if (!form || !form->isVisible() || previewed) continue;
            previewed = true;
            // Only the preview dialog is acted on. It must still be rendering when it appears; it
            // is closed at once, and closed records that it really went away.
            ModalWatcher watcher([&](QWidget* shown) {
                auto* preview = qobject_cast<PreviewDialog*>(shown);
                if (!preview) return;
                EXPECT_TRUE(preview->isRendering());
                preview->close();
                closed = !preview->isVisible();
            });
            // The form is closed right after the preview starts, so the program ends while the
            // render thread is still in the query.
            form->FindAction("actPreview")->trigger();
            form->close();
        }
    });
    timer.start();
    EXPECT_EQ(OrlindeMain({dir.filePath("slow.fr3")}), 0);
    timer.stop();
    EXPECT_TRUE(closed);
    // A zero count after OrlindeMain has returned shows that the end waited for the render job
    // instead of leaving it running.
    EXPECT_EQ(PreviewRenderJob::runningCount(), 0);
}

} // namespace
