#include "../DesignerTestSupport.h"
#include "../canvas/CanvasTestSupport.h"
#include "DesignerDM.h"
#include "designer/DesignerSettings.h"
#include "designer/TfrxDesignerForm.h"
#include "designer/canvas/PageCanvas.h"
#include "designer/tools/UserGuideWindow.h"
#include "report/Report.h"

#include <QAction>
#include <QDialog>
#include <QDockWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A 1366 x 768 screen less a panel: what a window may take with its frame.
constexpr int kRoomWidth = 1366;
constexpr int kRoomHeight = 768 - 40;

// The height with the window manager's frame; the offscreen platform draws none, so a title
// bar's worth is added there.
int FramedHeight(const QWidget* w) {
    const int frame = w->frameGeometry().height() - w->height();
    return w->height() + (frame > 0 ? frame : 32);
}

// Every dialog of the designer, opened as the user opens it, fits the screen, and so does
// its smallest size (a dialog made smaller by the user still shows its buttons).
TEST(DialogFit, EveryDialogFitsASmallScreen) {
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    const QString report = dir.filePath("kupci.fr3");
    ASSERT_TRUE(QFile::copy(Fixture("kupci.fr3"), report));
    QFile::setPermissions(report, QFile::ReadOwner | QFile::WriteOwner);
    RunDesigner({report}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        PageCanvas& canvas = *form.Canvas();
        TfrxComponent* memo = form.Report()->FindObject("Napomena");
        ASSERT_NE(memo, nullptr);
        auto action = [&form](const char* name) {
            return [&form, name] { form.FindAction(QString::fromLatin1(name))->trigger(); };
        };
        struct Case {
            const char* name;
            std::function<void()> open;
        };
        const Case cases[] = {
            {"Data Connection", action("actDataConnection")},
            {"Report Data", action("actReportData")},
            {"Page Setup", action("actPageSetup")},
            {"Report Options", action("actReportOptions")},
            {"Variables", action("actReportVariables")},
            {"Styles", action("actReportStyles")},
            {"Text and expression editor", [&] { canvas.editText(memo); }},
            {"Highlight", [&] { canvas.editHighlights(memo); }},
            {"Display format",
             [&] {
                 canvas.setSelectedObjects({memo});
                 form.findChild<QAction*>(QStringLiteral("actDisplayFormat"))->trigger();
             }},
            {"New data band",
             [&] {
                 canvas.beginInsert(QStringLiteral("TfrxDetailData"));
                 canvastest::click(canvas, QPointF(200, 400));
             }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            int seen = 0;
            ModalWatcher watcher([&](QWidget* w) {
                if (!qobject_cast<QDialog*>(w) || seen++) return;
                EXPECT_LE(w->frameGeometry().width(), kRoomWidth) << w->windowTitle().toStdString();
                EXPECT_LE(FramedHeight(w), kRoomHeight) << w->windowTitle().toStdString();
                EXPECT_LE(w->minimumSizeHint().height(), kRoomHeight) << w->windowTitle().toStdString();
                EXPECT_LE(w->minimumSizeHint().width(), kRoomWidth) << w->windowTitle().toStdString();
            });
            c.open();
            EXPECT_EQ(seen, 1);
        }
        form.ShowUserGuide();
        auto* guide = form.findChild<tools::UserGuideWindow*>();
        ASSERT_NE(guide, nullptr);
        EXPECT_LE(FramedHeight(guide), kRoomHeight);
        EXPECT_LE(guide->frameGeometry().width(), kRoomWidth);
        guide->close();
    });
}

// A first start (no saved layout): the properties get most of the side's height, the data
// and object trees the rest.
TEST(DialogFit, PropertiesGetMostOfTheSide) {
    QStandardPaths::setTestModeEnabled(true);
    // A settings key of its own, its layout forgotten: a first start.
    QTemporaryDir dir;
    const QString report = dir.filePath("docks.fr3");
    {
        QFile in(Fixture("kupci.fr3"));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QFile out(report);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        QByteArray bytes = in.readAll();
        ASSERT_TRUE(bytes.contains("IniFile=\"\\Software\\Reports\""));
        out.write(bytes.replace("IniFile=\"\\Software\\Reports\"", "IniFile=\"\\Software\\Orlinde Docks\""));
    }
    designer::DesignerSettings(QStringLiteral("\\Software\\Orlinde Docks")).setWindowLayout({}, {});
    RunDesigner({report}, [](TfrxDesignerForm& form, TDesignerDM&) {
        auto* data = form.findChild<QDockWidget*>(QStringLiteral("DataDock"));
        auto* properties = form.findChild<QDockWidget*>(QStringLiteral("InspectorDock"));
        ASSERT_NE(data, nullptr);
        ASSERT_NE(properties, nullptr);
        EXPECT_GT(properties->height(), data->height() * 5 / 4)
            << properties->height() << " against " << data->height();
    });
}

} // namespace
