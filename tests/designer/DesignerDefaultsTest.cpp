// The designer component's default font is what new text objects get, through the window the
// desktop platform opens.
#include "DesignerDM.h"
#include "DesignerTestSupport.h"
#include "DesktopDesignerPlatform.h"
#include "designer/TfrxDesignerForm.h"
#include "designer/canvas/PageCanvas.h"
#include "designer/canvas/PageLayout.h"
#include "report/Report.h"

#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct Inserted {
    QString name, height, charset, color, style;
    QString droppedName;
};

// Opens the fixture in the desktop platform's designer window and inserts a memo plus a dropped
// data field. It returns their font properties, or empty strings if a step failed. Unsaved changes
// are answered with Discard so the window can close without asking.
Inserted insertWith(TfrxDesigner& designer) {
    TfrxReport report;
    EXPECT_TRUE(report.LoadFromFile(Fixture(QStringLiteral("kupci.fr3"))));
    ScriptedDialogs dialogs;
    dialogs.saveChanges = [](const QString&) { return int(QMessageBox::Discard); };
    app::DesktopDesignerPlatform platform(dialogs);
    platform.setDesigner(&designer);
    Inserted out;
    bool ran = false;
    QTimer timer;
    timer.setInterval(10);
    // The timer polls every 10 ms until the form is visible, then does its work once; the ran flag
    // and stop() keep a late tick from repeating it.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        TfrxDesignerForm* form = platform.designerForm();
        if (!form || !form->isVisible() || ran) return;
        ran = true;
        timer.stop();
        PageCanvas& canvas = *form->Canvas();
        TfrxComponent* band = form->Report()->FindObject(QStringLiteral("MasterData1"));
        const QRectF box = canvas::pageRect(band);
        // The memo goes 300 points right of the band's top-left corner, and the dropped field goes
        // 500 points right of it, so the two new objects do not overlap.
        TfrxComponent* memo = canvas.insertAt(QStringLiteral("TfrxMemoView"),
                                              QRectF(box.topLeft() + QPointF(300, 0), QSizeF(80, 16)));
        if (memo) {
            out = {memo->Prop(u"Font.Name"),  memo->Prop(u"Font.Height"), memo->Prop(u"Font.Charset"),
                   memo->Prop(u"Font.Color"), memo->Prop(u"Font.Style"),  {}};
        }
        if (canvas.dropDataField(QByteArrayLiteral("Kupci\nIme"), box.topLeft() + QPointF(500, 2)) &&
            !canvas.selectedObjects().isEmpty())
            out.droppedName = canvas.selectedObjects().first()->Prop(u"Font.Name");
        // The timer's work runs while designReport is active; closing the form lets that call
        // return to the checks below.
        form->close();
    });
    timer.start();
    platform.designReport(&report);
    // If the window never showed, out keeps its empty strings and every later expectation fails
    // alongside this one.
    EXPECT_TRUE(ran) << "the designer window never showed";
    return out;
}

TEST(DesignerDefaults, NewTextObjectsTakeTheDesignersFont) {
    QStandardPaths::setTestModeEnabled(true);
    const struct {
        const char* fontName;
        int fontHeight;
        const char* storedName;
        const char* storedHeight;
    } cases[] = {
        {nullptr, 0, "Arial", "-13"}, // the component as the program sets it up
        {"DejaVu Sans", -16, "DejaVu Sans", "-16"},
        {"Liberation Serif", 20, "Liberation Serif", "-20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fontName ? c.fontName : "(default)");
        TfrxDesigner designer(nullptr);
        if (c.fontName) {
            designer.DefaultFontName = QString::fromLatin1(c.fontName);
            designer.DefaultFontHeight = c.fontHeight;
        }
        const Inserted got = insertWith(designer);
        EXPECT_EQ(got.name, QString::fromLatin1(c.storedName));
        EXPECT_EQ(got.height, QString::fromLatin1(c.storedHeight));
        // Charset, colour and style are checked to be the same for every case, whatever font the
        // designer names.
        EXPECT_EQ(got.charset, QStringLiteral("1"));
        EXPECT_EQ(got.color, QStringLiteral("0"));
        EXPECT_EQ(got.style, QStringLiteral("0"));
        // A field dropped from the data tree gets the same font name as a memo inserted from the
        // toolbar.
        EXPECT_EQ(got.droppedName, QString::fromLatin1(c.storedName));
    }
}

} // namespace
