/*
 * Drives the designer's look tools as a user would: the highlight editor behind the inspector's
 * Highlight row, the Styles dialog together with the inspector's Style row, and the object tree's
 * Lock column. Each test runs the designer on the kupci.fr3 fixture and handles dialogs through a
 * ModalWatcher. It then checks the report's parsed data, the undo stack count and the saved
 * template's bytes. Shot writes a picture of a dialog only when the screenshot directory variable
 * is set and does nothing otherwise.
 */
#include "../DesignerTestSupport.h"
#include "../canvas/CanvasTestSupport.h"
#include "DesignerDM.h"
#include "designer/TfrxDesignerForm.h"
#include "designer/canvas/ColorButton.h"
#include "designer/canvas/HighlightDialog.h"
#include "designer/canvas/LookEditor.h"
#include "designer/canvas/ObjectInspector.h"
#include "designer/canvas/PageCanvas.h"
#include "designer/canvas/PageLayout.h"
#include "designer/tools/ObjectTreeWidget.h"
#include "designer/tools/StylesDialog.h"
#include "report/Highlight.h"
#include "report/NamedStyle.h"
#include "report/ObjectLock.h"
#include "report/Report.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using canvastest::drag;

class LookWindow : public ::testing::Test {
protected:
    // Standard-path test mode keeps the suite's settings away from a user's own.
    static void SetUpTestSuite() { QStandardPaths::setTestModeEnabled(true); }
};

// Pictures of the dialogs for looking at, when asked for.
void Shot(QWidget* w, const char* name) {
    const QString dir = qEnvironmentVariable("ORLINDE_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QCoreApplication::processEvents();
    // grab with no rectangle takes the whole widget; the result of save is ignored.
    w->grab().save(dir + u'/' + QString::fromLatin1(name) + QStringLiteral(".png"));
}

// Empty on a failed open, so the byte checks fail instead of the test stopping.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The Highlight row's "…" opens the editor: conditions are added, checked as typed and
// given a look; OK is one history step, saved in the report's form, undone as one.
TEST_F(LookWindow, HighlightEditorFromTheInspector) {
    QTemporaryDir dir;
    const QString saved = dir.filePath("highlight.fr3");
    RunDesigner({Fixture("kupci.fr3")}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        TfrxComponent* memo = form.Report()->FindObject("Grad");
        form.Canvas()->setSelectedObjects({memo});
        auto* inspector = form.findChild<ObjectInspector*>();
        // The row shows "(none)" before any highlight exists.
        EXPECT_EQ(inspector->value("Text", "Highlight"), QStringLiteral("(none)"));
        const int before = form.UndoStack().undoCount();
        bool seen = false;
        ModalWatcher watcher([&](QWidget* w) {
            auto* d = qobject_cast<HighlightDialog*>(w);
            if (!d) return;
            seen = true;
            // The Add button, found by object name, starts the first condition; addHighlight below
            // adds the second one directly.
            d->findChild<QPushButton*>("HighlightAdd")->click();
            // A condition ending at "=" must not get the success text; the completed comparison
            // must.
            d->conditionEdit()->setText(QStringLiteral("<Kupci.\"Grad\"> = "));
            EXPECT_NE(d->checkLabel()->text(), QStringLiteral("The condition reads."));
            d->conditionEdit()->setText(QStringLiteral("<Kupci.\"Grad\"> = 'Split'"));
            EXPECT_EQ(d->checkLabel()->text(), QStringLiteral("The condition reads."));
            d->lookEditor()->bold()->setChecked(true);
            // The look is set through the look editor: bold, fill as a number string and frame
            // side 8. These are read back below as fontStyle bit 1, fill 65535 and frameTyp 8.
            d->lookEditor()->fill()->setValue(QStringLiteral("65535"));
            d->lookEditor()->frameSide(8)->setChecked(true);
            EXPECT_FALSE(d->lookEditor()->preview()->pixmap().isNull());
            Shot(d, "highlight-dialog");
            // A second one, then removed again.
            d->addHighlight();
            d->conditionEdit()->setText(QStringLiteral("Value = ''"));
            // With the second condition current, removeCurrent takes it away and leaves the Split
            // one.
            EXPECT_EQ(d->conditionList()->count(), 2);
            d->removeCurrent();
            EXPECT_EQ(d->conditionList()->count(), 1);
            d->accept();
        });
        QWidget* editor = inspector->edit("Text", "Highlight");
        ASSERT_NE(editor, nullptr);
        // The row's editor widget carries a tool button, the "…" that opens the highlight dialog.
        editor->findChild<QToolButton*>()->click();
        ASSERT_TRUE(seen);
        memo = form.Report()->FindObject("Grad");
        // readAll parses the highlights stored on the memo; exactly one must survive the dialog.
        const std::vector<report::Highlight> list = report::Highlight::readAll(memo);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].condition, QStringLiteral("<Kupci.\"Grad\"> = 'Split'"));
        EXPECT_EQ(list[0].look.fontStyle & 1, 1);
        EXPECT_EQ(list[0].look.fill, 65535);
        EXPECT_EQ(list[0].look.frameTyp, 8);
        EXPECT_EQ(form.UndoStack().undoCount(), before + 1);
        form.Canvas()->setSelectedObjects({memo});
        // The Highlight row now shows the first condition's text instead of "(none)".
        EXPECT_EQ(inspector->value("Text", "Highlight"), list[0].condition);
        // Saved before the undo, so the file keeps the highlight; a single Undo then takes the
        // whole dialog edit away.
        ASSERT_TRUE(form.SaveAs(saved));
        form.Undo();
        EXPECT_TRUE(report::Highlight::readAll(form.Report()->FindObject("Grad")).empty());
    });
    const QByteArray bytes = ReadFile(saved);
    EXPECT_TRUE(bytes.contains("<Highlights>")) << bytes.toStdString();
    // In the file, the condition's <, " and > are written as character references.
    EXPECT_TRUE(bytes.contains("Condition=\"&#60;Kupci.&#34;Grad&#34;&#62; = 'Split'\""))
        << bytes.toStdString();
}

// Report > Styles... makes a style; the inspector's Style row gives it to an object (its
// look copied); changing and renaming the style carries the object along; all saved.
TEST_F(LookWindow, StylesEditorAndTheInspectorsStyleRow) {
    QTemporaryDir dir;
    const QString saved = dir.filePath("styles.fr3");
    RunDesigner({Fixture("kupci.fr3")}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        const int before = form.UndoStack().undoCount();
        {
            ModalWatcher watcher([&](QWidget* w) {
                auto* d = qobject_cast<tools::StylesDialog*>(w);
                if (!d) return;
                // addStyle makes a new current row, and the style is renamed by setting that
                // item's text.
                d->addStyle();
                d->styleList()->currentItem()->setText(QStringLiteral("Heading"));
                d->lookEditor()->bold()->setChecked(true);
                d->lookEditor()->fontSize()->setValue(14);
                d->lookEditor()->fontColor()->setValue(QStringLiteral("255"));
                // A second style of the same name is refused until renamed.
                d->addStyle();
                // A name that differs only in letter case counts as a duplicate: the message shows
                // for "heading" and clears once the row is renamed to Body.
                d->styleList()->currentItem()->setText(QStringLiteral("heading"));
                EXPECT_FALSE(d->message()->text().isEmpty());
                d->styleList()->currentItem()->setText(QStringLiteral("Body"));
                EXPECT_TRUE(d->message()->text().isEmpty());
                Shot(d, "styles-dialog");
                d->accept();
            });
            form.FindAction("actReportStyles")->trigger();
        }
        std::vector<report::NamedStyle> sheet = report::NamedStyle::readAll(*form.Report());
        ASSERT_EQ(sheet.size(), 2u);
        EXPECT_EQ(sheet[0].name, QStringLiteral("Heading"));
        // Size 14 is stored as font height -19, and the face name stays the one the style names.
        EXPECT_EQ(sheet[0].look.fontHeight, -19);
        EXPECT_EQ(sheet[0].look.fontName, QStringLiteral("Arial")); // not the face standing in for it
        EXPECT_EQ(form.UndoStack().undoCount(), before + 1);

        form.Canvas()->setSelectedObjects({form.Report()->FindObject("Naziv")});
        auto* inspector = form.findChild<ObjectInspector*>();
        // setValue reports whether the row took the value. Giving the style copies its bold flag
        // and colour onto the object as well as its name.
        ASSERT_TRUE(inspector->setValue("Text", "Style", "Heading"));
        TfrxComponent* naziv = form.Report()->FindObject("Naziv");
        EXPECT_EQ(naziv->Prop(u"Style"), QStringLiteral("Heading"));
        EXPECT_EQ(naziv->Prop(u"Font.Style"), QStringLiteral("1"));
        EXPECT_EQ(naziv->Prop(u"Font.Color"), QStringLiteral("255"));
        // The style assignment is a history step of its own, after the dialog's step.
        EXPECT_EQ(form.UndoStack().undoCount(), before + 2);

        // The style changes and is renamed: the object follows.
        {
            ModalWatcher watcher([&](QWidget* w) {
                auto* d = qobject_cast<tools::StylesDialog*>(w);
                if (!d) return;
                // Row 0 is Heading; it gets a new colour and becomes Title in one dialog visit.
                // The object's Style and Font.Color must follow with a single further step.
                d->styleList()->setCurrentRow(0);
                d->lookEditor()->fontColor()->setValue(QStringLiteral("16711680"));
                d->styleList()->currentItem()->setText(QStringLiteral("Title"));
                d->accept();
            });
            form.FindAction("actReportStyles")->trigger();
        }
        naziv = form.Report()->FindObject("Naziv");
        EXPECT_EQ(naziv->Prop(u"Style"), QStringLiteral("Title"));
        EXPECT_EQ(naziv->Prop(u"Font.Color"), QStringLiteral("16711680"));
        EXPECT_EQ(form.UndoStack().undoCount(), before + 3);
        ASSERT_TRUE(form.SaveAs(saved));
    });
    const QByteArray bytes = ReadFile(saved);
    EXPECT_TRUE(bytes.contains("<Styles>")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("<item Name=\"Title\"")) << bytes.toStdString();
    // Both the style sheet and the object's reference carry the new name in the saved file.
    EXPECT_TRUE(bytes.contains("Style=\"Title\""));
}

// The object tree's Lock column: a locked object neither moves nor resizes under the
// mouse or the arrow keys; the lock is a history step and saved; unlocked, it moves again.
TEST_F(LookWindow, LockInTheObjectTree) {
    QTemporaryDir dir;
    const QString saved = dir.filePath("lock.fr3");
    RunDesigner({Fixture("kupci.fr3")}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        auto* tree = form.findChild<tools::ObjectTreeWidget*>();
        form.findChild<QDockWidget*>("ObjectTreeDock")->raise();
        PageCanvas& canvas = *form.Canvas();
        const int before = form.UndoStack().undoCount();
        // Column 2 of the object's row is the Lock check; events are processed so the change
        // reaches the report before it is read.
        tree->itemFor(form.Report()->FindObject("Grad"))->setCheckState(2, Qt::Checked);
        QCoreApplication::processEvents();
        TfrxComponent* grad = form.Report()->FindObject("Grad");
        EXPECT_TRUE(report::ObjectLock::isLocked(grad));
        EXPECT_EQ(form.UndoStack().undoCount(), before + 1);
        Shot(form.findChild<QDockWidget*>("ObjectTreeDock"), "object-tree-lock");

        // Position and width are taken before the attempts and compared exactly afterwards.
        const double left = grad->Left(), width = grad->Width();
        const QRectF box = canvas::pageRect(grad);
        canvas.setSelectedObjects({grad});
        // Three attempts on the locked memo: dragging its body 40 to the right, the Right arrow
        // key, and dragging its right edge 30 further. None may move or resize it or add a history
        // step.
        drag(canvas, box.center(), box.center() + QPointF(40, 0));
        QTest::keyClick(canvas.view()->viewport(), Qt::Key_Right);
        // The right-hand resize handle.
        drag(canvas, QPointF(box.right(), box.center().y()), QPointF(box.right() + 30, box.center().y()));
        grad = form.Report()->FindObject("Grad");
        EXPECT_DOUBLE_EQ(grad->Left(), left);
        EXPECT_DOUBLE_EQ(grad->Width(), width);
        EXPECT_EQ(form.UndoStack().undoCount(), before + 1);
        // Saved while locked, so the file's Restrictions value is the locked object's.
        ASSERT_TRUE(form.SaveAs(saved));

        // Unchecking the Lock column releases the memo. The same drag must then move it, checked
        // against a bound of 20 rather than the exact 40.
        tree->itemFor(grad)->setCheckState(2, Qt::Unchecked);
        QCoreApplication::processEvents();
        grad = form.Report()->FindObject("Grad");
        EXPECT_FALSE(report::ObjectLock::isLocked(grad));
        canvas.setSelectedObjects({grad});
        drag(canvas, box.center(), box.center() + QPointF(40, 0));
        EXPECT_GT(form.Report()->FindObject("Grad")->Left(), left + 20);
    });
    EXPECT_TRUE(ReadFile(saved).contains("Restrictions=\"6\""));
}

} // namespace
