// The property inspector in the designer window, through the window's own hook-up: it
// follows every change of the model, writes nothing the user did not change, and shows the
// page and its setup.
#include "../support/TestFiles.h"
#include "DesignerDM.h"
#include "DesignerTestSupport.h"
#include "canvas/CanvasTestSupport.h"
#include "canvas/InspectorTestSupport.h"
#include "designer/PageSetupDialog.h"
#include "designer/TfrxDesignerForm.h"
#include "designer/canvas/CanvasUnits.h"
#include "designer/canvas/MemoEditorDialog.h"
#include "designer/canvas/ObjectInspector.h"
#include "designer/canvas/PageLayout.h"
#include "designer/canvas/PageScene.h"
#include "designer/canvas/PropertyModel.h"
#include "report/Report.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace canvastest;
using namespace inspectortest;

namespace {

class InspectorWindow : public ::testing::Test {
protected:
    // QStandardPaths test mode is switched on once for the suite, so the standard locations the
    // designer uses are Qt's separate test locations.
    static void SetUpTestSuite() { QStandardPaths::setTestModeEnabled(true); }
};

ObjectInspector& InspectorOf(TfrxDesignerForm& Form) {
    // Dereferences the first ObjectInspector child without a null check, so the form must already
    // have built its inspector.
    return *Form.findChild<ObjectInspector*>();
}

void Units(TfrxDesignerForm& Form, const char* Key) {
    // Triggers the action named actUnits_ followed by Key; for example, "mm" gives actUnits_mm.
    // That action must exist.
    Form.FindAction(QStringLiteral("actUnits_") + QString::fromLatin1(Key))->trigger();
}

// Clicks an object on the canvas.
TfrxComponent* Select(TfrxDesignerForm& Form, const QString& Name) {
    // Clicks the centre of the object's page rectangle. If no object has that name, it clicks
    // nothing and returns null.
    TfrxComponent* o = Form.Report()->FindObject(Name);
    if (o) click(*Form.Canvas(), canvas::pageRect(o).center());
    return o;
}

// Opens every box of the selection's rows and leaves it without typing.
int ClickThroughEveryBox(ObjectInspector& Inspector) {
    PropertyModel* m = Inspector.model();
    // Every row's (group caption, row caption) pair, for example ("Position", "Left"), is
    // collected from the two-level model before any editor opens.
    QList<std::pair<QString, QString>> rows;
    for (int g = 0; g < m->rowCount(); ++g) {
        const QModelIndex group = m->index(g, 0);
        for (int r = 0; r < m->rowCount(group); ++r)
            rows.append({group.data().toString(), m->index(r, 0, group).data().toString()});
    }
    int opened = 0;
    for (const auto& [group, caption] : rows) {
        QWidget* editor = Inspector.edit(group, caption);
        // Rows for which edit returns no editor are skipped and not counted.
        if (!editor) continue;
        ++opened;
        // A line editor gets Return with its text untouched, which commits the same value. Every
        // editor is then left by clearing the current index.
        if (QLineEdit* line = lineOf(editor)) QTest::keyClick(line, Qt::Key_Return);
        Inspector.view()->setCurrentIndex({});
        // Lets the editor close and commit before the next one opens.
        QApplication::processEvents();
    }
    return opened;
}

TEST_F(InspectorWindow, FollowsMovesTextEditsAndUndoAndTabbingThroughWritesNothing) {
    RunDesigner({Fixture("kupci.fr3")}, [](TfrxDesignerForm& form, TDesignerDM&) {
        ObjectInspector& inspector = InspectorOf(form);
        // Pixel units make Left read as plain numbers such as "0" and "40". With snapping off, a
        // 40 px drag moves the memo by exactly 40.
        Units(form, "px");
        form.Canvas()->setSnapToGrid(false);
        TfrxComponent* naziv = Select(form, "Naziv");
        ASSERT_EQ(inspector.objects(), QList<TfrxComponent*>({naziv}));
        EXPECT_EQ(inspector.value("Position", "Left"), "0");

        // A drag on the canvas: Left shows where the memo went.
        const QRectF box = canvas::pageRect(naziv);
        drag(*form.Canvas(), box.center(), box.center() + QPointF(40, 0));
        // The drag must be recorded as one step labelled Move.
        ASSERT_EQ(form.UndoStack().undoText(), "Move");
        EXPECT_EQ(naziv->Left(), 40);
        EXPECT_EQ(inspector.value("Position", "Left"), "40");

        // Tabbing into Left and out again changes nothing and records nothing.
        const int steps = form.UndoStack().undoCount();
        QLineEdit* line = lineOf(inspector.edit("Position", "Left"));
        ASSERT_NE(line, nullptr);
        QTest::keyClick(line, Qt::Key_Tab);
        // The second Tab goes to whichever widget has focus after the first one, or back to line
        // if no widget has focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : line, Qt::Key_Tab);
        inspector.view()->setCurrentIndex({});
        click(*form.Canvas(), QPointF(5, 5)); // and away, onto the canvas
        QApplication::processEvents();
        EXPECT_EQ(form.UndoStack().undoCount(), steps);
        EXPECT_EQ(naziv->Left(), 40);

        // The text editor: the Text row shows the new text.
        Select(form, "Naziv");
        // The callback answers the modal memo editor by setting the new text and accepting it. Any
        // other modal window fails the assertion.
        ModalWatcher watcher([](QWidget* w) {
            auto* editor = qobject_cast<MemoEditorDialog*>(w);
            ASSERT_NE(editor, nullptr);
            editor->setText(QStringLiteral("Kupac: [Kupci.\"Naziv\"]"));
            editor->accept();
        });
        ASSERT_TRUE(form.Canvas()->editText(naziv));
        EXPECT_EQ(inspector.value("Text", "Text"), "Kupac: [Kupci.\"Naziv\"]");

        // Undo: the inspector shows the earlier text of the same memo.
        form.FindAction("actUndo")->trigger();
        ASSERT_EQ(inspector.objects().size(), 1);
        EXPECT_EQ(inspector.objects().first()->Name(), "Naziv");
        EXPECT_EQ(inspector.value("Text", "Text"), "[Kupci.\"Naziv\"]");
        form.FindAction("actUndo")->trigger();
        EXPECT_EQ(inspector.value("Position", "Left"), "0");
        EXPECT_FALSE(form.IsModified());
    });
}

TEST_F(InspectorWindow, RenamingKeepsTheSelectionAndARefusedNameSaysWhy) {
    RunDesigner({Fixture("kupci.fr3")}, [](TfrxDesignerForm& form, TDesignerDM&) {
        ObjectInspector& inspector = InspectorOf(form);
        TfrxComponent* naziv = Select(form, "Naziv");
        QLineEdit* line = lineOf(inspector.edit("General", "Name"));
        ASSERT_NE(line, nullptr);
        // Selecting everything first means the typed text replaces the whole name.
        line->selectAll();
        QTest::keyClicks(line, "NazivKupca");
        QTest::keyClick(line, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(naziv->Name(), "NazivKupca");
        // The rename is one step labelled Change Name, and the renamed object stays selected in
        // both the canvas and the inspector.
        EXPECT_EQ(form.UndoStack().undoText(), "Change Name");
        EXPECT_EQ(form.Canvas()->selectedObjects(), QList<TfrxComponent*>({naziv}));
        EXPECT_EQ(inspector.objects(), QList<TfrxComponent*>({naziv}));

        // Grad is already taken, so setValue returns false, the inspector's message gives the
        // reason, and the name stays as it was.
        EXPECT_FALSE(inspector.setValue("General", "Name", "Grad"));
        EXPECT_EQ(inspector.message(), "A component named Grad already exists");
        EXPECT_EQ(naziv->Name(), "NazivKupca");

        form.Undo();
        ASSERT_EQ(form.Canvas()->selectedObjects().size(), 1);
        // Undo brings back the old name on the same selection.
        EXPECT_EQ(form.Canvas()->selectedObjects().first()->Name(), "Naziv");
    });
}

// Numbers stored with a slash show as what they are, and clicking through every box of such
// an object changes nothing in the file.
TEST_F(InspectorWindow, SlashDecimalObjectsShowTheirRealLeftAndSurviveClickingThroughEveryBox) {
    // Starts with the slash fixture, then adds corpus files that contain DecimalSeparator="/"
    // until there are four files in all.
    QStringList files = {testfiles::fixture("decimal-slash.fr3")};
    for (const QString& f : testfiles::corpusFiles())
        if (files.size() < 4 && testfiles::readAll(f).contains("DecimalSeparator=\"/\"")) files << f;
    QTemporaryDir dir;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        RunDesigner({file}, [&](TfrxDesignerForm& form, TDesignerDM&) {
            ObjectInspector& inspector = InspectorOf(form);
            Units(form, "px");
            // The first memo whose Left has a slash, on its page.
            TfrxComponent* memo = nullptr;
            for (int p = 0; p < form.Report()->PagesCount() && !memo; ++p)
                form.Report()->Pages(p)->ForEachDescendant([&](TfrxComponent* o) {
                    // The callback returns true to keep walking and false to stop once a memo
                    // whose raw Left contains a slash is found. That memo's page is made current
                    // first.
                    if (o->RawElementName() != "TfrxMemoView" || !o->Prop(u"Left").contains(u'/'))
                        return true;
                    memo = o;
                    form.SetCurrentPage(p);
                    return false;
                });
            ASSERT_NE(memo, nullptr);
            form.Canvas()->setSelectedObjects({memo});
            ASSERT_EQ(inspector.objects(), QList<TfrxComponent*>({memo}));
            const double left = memo->Left();
            // The parsed Left must exceed 1, and the inspector must show it exactly as
            // formatLength formats it in pixels.
            EXPECT_GT(left, 1);
            EXPECT_EQ(inspector.value("Position", "Left"),
                      canvas::formatLength(left, canvas::MeasureUnit::Pixels));
            // More than 15 editors must open, yet nothing may be modified, no step recorded, and
            // SaveAs must give a byte-identical copy.
            EXPECT_GT(ClickThroughEveryBox(inspector), 15);
            EXPECT_FALSE(form.IsModified());
            EXPECT_EQ(form.UndoStack().undoCount(), 0);
            const QString copy = dir.filePath(QFileInfo(file).fileName());
            form.SaveAs(copy);
            EXPECT_EQ(testfiles::readAll(copy), testfiles::readAll(file));
        });
    }
}

TEST_F(InspectorWindow, ScrollingAndTickingNeverLeaveAnEditorOnAHeading) {
    RunDesigner({Fixture("kupci.fr3")}, [](TfrxDesignerForm& form, TDesignerDM&) {
        ObjectInspector& inspector = InspectorOf(form);
        TfrxComponent* naziv = Select(form, "Naziv");
        QTreeView* view = inspector.view();
        // The Width editor is left open while the view is scrolled and check boxes are ticked
        // elsewhere.
        inspector.edit("Position", "Width");
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        clickCheck(inspector, "Font", "Italic");
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
        clickCheck(inspector, "Font", "Strikeout");
        QApplication::processEvents();
        // The test expects the style to be 2 | 8, which is 10: the two ticked flags together and
        // no others.
        EXPECT_EQ(naziv->PropInt(u"Font.Style"), 2 | 8);
        for (QWidget* e : liveEditors(inspector)) {
            // Each live editor's centre must fall on a property row; propertyAt returns null for a
            // group heading.
            const QModelIndex at = view->indexAt(e->geometry().center());
            EXPECT_NE(inspector.model()->propertyAt(at), nullptr) << "an editor on a heading";
        }
        EXPECT_LE(liveEditors(inspector).size(), 1);
        // Clicking away from every object: the page, and no editor of the memo left.
        click(*form.Canvas(), QPointF(300, 700));
        QApplication::processEvents();
        EXPECT_TRUE(liveEditors(inspector).isEmpty());
        EXPECT_EQ(naziv->PropInt(u"Font.Style"), 2 | 8);
    });
}

TEST_F(InspectorWindow, ClickingThePageShowsPaperAndMargins) {
    RunDesigner({Fixture("kupci.fr3")}, [](TfrxDesignerForm& form, TDesignerDM&) {
        ObjectInspector& inspector = InspectorOf(form);
        Units(form, "mm");
        Select(form, "Naziv");
        click(*form.Canvas(), QPointF(300, 700)); // on the paper, below every band
        TfrxPage* page = form.Report()->Pages(form.CurrentPageIndex());
        ASSERT_EQ(inspector.objects(), QList<TfrxComponent*>({page}));
        // In millimetres an A4 page shows width 210 and left margin 10. Switched to centimetres,
        // the same margin reads "1".
        EXPECT_EQ(inspector.value("Paper", "Size"), "A4");
        EXPECT_EQ(inspector.value("Paper", "Width"), "210");
        EXPECT_EQ(inspector.value("Paper", "Orientation"), "Portrait");
        EXPECT_EQ(inspector.value("Margins", "Left"), "10");
        Units(form, "cm");
        EXPECT_EQ(inspector.value("Margins", "Left"), "1");
        // Changing the paper in the inspector redraws the page at its new size.
        EXPECT_TRUE(inspector.setValue("Paper", "Orientation", "Landscape"));
        // Choosing landscape redraws the scene with the A4 long side, 297 mm, as the paper width.
        EXPECT_EQ(form.Canvas()->scene()->geometry().paper.width(), canvas::mmToPx(297));
        EXPECT_EQ(form.UndoStack().undoText(), "Change Orientation");
    });
}

TEST_F(InspectorWindow, PageSetupToA5LandscapeIsOneStepAndSurvivesSaveAndReopen) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a5.fr3");
    RunDesigner({Fixture("kupci.fr3")}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        Units(form, "mm");
        // Works on the page at index 1.
        form.SetCurrentPage(1);
        const int steps = form.UndoStack().undoCount();
        ModalWatcher watcher([](QWidget* w) {
            auto* dialog = qobject_cast<PageSetupDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            // The A5 entry is found by prefix, so extra text after the name does not matter.
            const int a5 = dialog->paperBox()->findText("A5", Qt::MatchStartsWith);
            ASSERT_GE(a5, 0);
            dialog->paperBox()->setCurrentIndex(a5);
            // setCurrentIndex alone does not emit activated, so the signal a user's pick would
            // send is emitted by hand.
            emit dialog->paperBox()->activated(a5);
            dialog->setLandscape(true);
            // A5 in landscape is 210 by 148 mm, width first.
            EXPECT_EQ(dialog->widthBox()->value(), 210);
            EXPECT_EQ(dialog->heightBox()->value(), 148);
            dialog->marginBox(Qt::LeftEdge)->setValue(15);
            dialog->accept();
        });
        form.FindAction("actPageSetup")->trigger();
        ASSERT_EQ(watcher.seen().size(), 1u);
        // The whole dialog is one undo step labelled Page Setup, and the scene takes the new paper
        // size at once.
        EXPECT_EQ(form.UndoStack().undoCount(), steps + 1);
        EXPECT_EQ(form.UndoStack().undoText(), "Page Setup");
        EXPECT_EQ(form.Canvas()->scene()->geometry().paper, QSizeF(canvas::mmToPx(210), canvas::mmToPx(148)));
        EXPECT_EQ(InspectorOf(form).value("Paper", "Size"), "A5");
        form.SaveAs(path);
    });
    RunDesigner({path}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        auto* page = dynamic_cast<TfrxReportPage*>(form.Report()->Pages(1));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->PropInt(u"PaperSize"), 11);
        EXPECT_EQ(page->Prop(u"Orientation"), "poLandscape");
        EXPECT_EQ(page->PaperWidth(), 210);
        EXPECT_EQ(page->PaperHeight(), 148);
        EXPECT_EQ(page->LeftMargin(), 15);
        // The right margin was not touched in the dialog and keeps its 10 mm after save and
        // reopen.
        EXPECT_EQ(page->RightMargin(), 10);
        EXPECT_EQ(form.Canvas()->scene()->geometry().paper, QSizeF(canvas::mmToPx(210), canvas::mmToPx(148)));
    });
}

} // namespace
