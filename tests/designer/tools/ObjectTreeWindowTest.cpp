/*
 * Checks the designer's object-tree dock against the report loaded from the kupci.fr3 fixture. It
 * covers the tree's structure, two-way selection with the page canvas, refreshing after delete and
 * undo, renaming in place, refused duplicate names, and hiding through the check box. Each test
 * runs inside RunDesigner's callback, which gets the open designer form. The tree is flattened to
 * indented text lines so that one string-list comparison covers both structure and labels. The
 * rename and visibility checks read the undo stack's count, and the file saved by SaveAs is read
 * again after the designer has closed.
 */
#include "../DesignerTestSupport.h"
#include "DesignerDM.h"
#include "designer/TfrxDesignerForm.h"
#include "designer/canvas/PageCanvas.h"
#include "designer/tools/ObjectTreeWidget.h"
#include "report/Report.h"

#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The fixture only turns on QStandardPaths test mode, once before any test in the suite, so
// settings and configuration files go to test locations.
class ObjectTreeWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QStandardPaths::setTestModeEnabled(true); }
};

// Flattens an item and its descendants in pre-order as "column0 | column1", indented two spaces
// per level. For example, a text at depth 2 becomes "    Grad | Text".
QStringList Lines(QTreeWidgetItem* Item, int Depth = 0) {
    QStringList out;
    out << QString(Depth * 2, u' ') + Item->text(0) + QStringLiteral(" | ") + Item->text(1);
    for (int i = 0; i < Item->childCount(); ++i)
        out << Lines(Item->child(i), Depth + 1);
    return out;
}

// Joins the flattened lines of every top-level item in order, so the pages come first and each
// page's bands and objects follow beneath it.
QStringList Lines(tools::ObjectTreeWidget& Tree) {
    QStringList out;
    for (int i = 0; i < Tree.topLevelItemCount(); ++i)
        out << Lines(Tree.topLevelItem(i));
    return out;
}

// The item is scrolled into view first, because visualItemRect gives a usable rectangle only for a
// visible row.
void ClickItem(tools::ObjectTreeWidget& Tree, QTreeWidgetItem* Item) {
    Tree.scrollToItem(Item);
    const QRect r = Tree.visualItemRect(Item);
    // The click lands a quarter of the row's width to the right of the centre, inside the row and
    // away from its left edge.
    QTest::mouseClick(Tree.viewport(), Qt::LeftButton, Qt::NoModifier, r.center() + QPoint(r.width() / 4, 0));
}

TEST_F(ObjectTreeWindow, ListsPagesBandsAndObjectsAndFollowsTheCanvas) {
    RunDesigner({Fixture("kupci.fr3")}, [](TfrxDesignerForm& form, TDesignerDM&) {
        auto* tree = form.findChild<tools::ObjectTreeWidget*>();
        ASSERT_NE(tree, nullptr);
        // The expected list fixes both order and nesting: objects sit two levels under their page,
        // beneath their band.
        EXPECT_EQ(Lines(*tree),
                  QStringList({"Data | DataPage", "Page1 | ReportPage", "  MasterData1 | Master Data: Kupci",
                               "    Naziv | Text", "    Grad | Text", "  PageFooter1 | Page Footer",
                               "    Napomena | Text"}))
            << Lines(*tree).join('\n').toStdString();
        // The dock is raised so the tree is on top and can take the mouse click below.
        form.findChild<QDockWidget*>("ObjectTreeDock")->raise();

        // A click in the tree selects on the canvas; a selection on the canvas shows in the tree.
        ClickItem(*tree, tree->itemFor(form.Report()->FindObject("Grad")));
        ASSERT_EQ(form.Canvas()->selectedObjects().size(), 1);
        EXPECT_EQ(form.Canvas()->selectedObjects().first()->Name(), QStringLiteral("Grad"));
        // This is the opposite direction: a selection set on the canvas must become the tree's
        // only selected row.
        form.Canvas()->setSelectedObjects({form.Report()->FindObject("Napomena")});
        ASSERT_EQ(tree->selectedItems().size(), 1);
        EXPECT_EQ(tree->selectedItems().first()->text(0), QStringLiteral("Napomena"));

        // Edits elsewhere and their undo show at once.
        form.Canvas()->setSelectedObjects({form.Report()->FindObject("Naziv")});
        // Deleting Naziv must shrink its band's row at once, so Grad is the only child left under
        // MasterData1.
        form.Canvas()->deleteSelection();
        EXPECT_EQ(tree->itemFor(form.Report()->FindObject("Grad"))->parent()->childCount(), 1);
        // After undo, FindObject returns the restored component, and the tree must already have a
        // row for it.
        form.Undo();
        EXPECT_NE(tree->itemFor(form.Report()->FindObject("Naziv")), nullptr);
    });
}

// Checks that a rename and a visibility change are each one undo step, that a duplicate name is
// refused, and that both changes reach the saved file.
TEST_F(ObjectTreeWindow, RenamingAndHidingAreHistoryStepsAndSave) {
    QTemporaryDir dir;
    const QString saved = dir.filePath("tree.fr3");
    ScriptedDialogs dialogs;
    RunDesigner({Fixture("kupci.fr3")}, dialogs, [&](TfrxDesignerForm& form, TDesignerDM&) {
        auto* tree = form.findChild<tools::ObjectTreeWidget*>();
        form.findChild<QDockWidget*>("ObjectTreeDock")->raise();
        // The undo count is taken before any edit, and every later check counts steps relative to
        // it.
        const int before = form.UndoStack().undoCount();

        // Rename by typing over the name (F2), as a user would.
        QTreeWidgetItem* grad = tree->itemFor(form.Report()->FindObject("Grad"));
        tree->setCurrentItem(grad);
        // editItem opens the row's inline editor, a QLineEdit created as a child of the tree,
        // which the next line finds.
        tree->editItem(grad, 0);
        auto* editor = tree->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(QStringLiteral("Mjesto"));
        // Return commits the editor's text. The event processing after it lets the commit and the
        // rename it causes finish before the checks.
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_NE(form.Report()->FindObject("Mjesto"), nullptr);
        EXPECT_EQ(form.UndoStack().undoCount(), before + 1);

        // A name another object has is refused with the naming rule's message.
        dialogs.errors.clear();
        QTreeWidgetItem* naziv = tree->itemFor(form.Report()->FindObject("Naziv"));
        // Setting the row's text directly takes the same path as a committed edit, without opening
        // an editor.
        naziv->setText(0, QStringLiteral("Mjesto"));
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs.errors, QStringList({"A component named Mjesto already exists"}));
        ASSERT_NE(form.Report()->FindObject("Naziv"), nullptr);
        // After the refusal the row shows the old name again, and the undo count stays at one
        // step.
        EXPECT_EQ(tree->itemFor(form.Report()->FindObject("Naziv"))->text(0), QStringLiteral("Naziv"));
        EXPECT_EQ(form.UndoStack().undoCount(), before + 1);

        // Unticking hides the object in print.
        QTreeWidgetItem* napomena = tree->itemFor(form.Report()->FindObject("Napomena"));
        // Unticking the row's check box should set the object's Visible property to false, as one
        // more undo step.
        napomena->setCheckState(0, Qt::Unchecked);
        QCoreApplication::processEvents();
        // PropBool's second argument is the fallback, so a missing Visible property reads as true
        // here.
        EXPECT_FALSE(form.Report()->FindObject("Napomena")->PropBool(u"Visible", true));
        EXPECT_EQ(form.UndoStack().undoCount(), before + 2);
        // The save comes before the undo, so the file keeps the hidden state while the tree goes
        // back to checked.
        form.SaveAs(saved);
        form.Undo();
        EXPECT_EQ(tree->itemFor(form.Report()->FindObject("Napomena"))->checkState(0), Qt::Checked);
    });
    // The file is read only after RunDesigner has returned and the designer has closed.
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("Name=\"Mjesto\""));
    EXPECT_TRUE(bytes.contains("Visible=\"False\""));
}

} // namespace
