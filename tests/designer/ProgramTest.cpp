#include "DesignerTestSupport.h"
#include "DesktopDesignerPlatform.h"
#include "HiddenMainFormUnit.h"
#include "OrlindeMain.h"
#include "designer/TfrxDesignerForm.h"
#include "report/Exception.h"
#include "ui/DefaultErrorDisplay.h"

#include <QApplication>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(Program, HiddenMainFormIsTheOneOfTheOriginal) {
    THiddenMainForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("HiddenMainForm"));
    EXPECT_EQ(form.size(), QSize(613, 323));
    EXPECT_FALSE(form.isVisible());
}

TEST(Program, RunsTheDesignerOnceAndEndsWithNoWindowLeft) {
    QStandardPaths::setTestModeEnabled(true);
    int shown = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TfrxDesignerForm*>(w); form && form->isVisible()) {
                ++shown;
                EXPECT_EQ(form->PageTabs()->count(), 3); // Data, Page1, Code
                form->close();
            }
    });
    timer.start();
    EXPECT_EQ(OrlindeMain({ExampleReport()}), 0);
    timer.stop();
    EXPECT_EQ(shown, 1);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
}

TEST(Program, AFailureThatEscapesTheStartIsShownAndEndsWithAFailureStatus) {
    struct TBrokenDesktop : TDesktopDesignerPlatform {
        using TDesktopDesignerPlatform::TDesktopDesignerPlatform;
        void DesignReport(TfrxReport*) override {
            throw Exception(QStringLiteral("The designer cannot start"));
        }
    };
    ScriptedDialogs dialogs;
    TBrokenDesktop desktop(dialogs);
    QStringList shown;
    const auto previous = SetDefaultErrorHandler([&](QWidget*, const QString& m) { shown << m; });
    const int status = OrlindeMain({ExampleReport()}, &desktop);
    SetDefaultErrorHandler(previous);
    EXPECT_NE(status, 0);
    EXPECT_EQ(shown, QStringList({"The designer cannot start"}));
    EXPECT_FALSE(desktop.TerminateRequested());
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
}

} // namespace
