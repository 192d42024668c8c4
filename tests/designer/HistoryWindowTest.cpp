// The designer's history through the real window: what the user entered in the registry
// survives reloads of the same design, the nudges of one gesture are one step, states are
// plain and cheap whatever the file's storage, and the selection is found again by place.
#include "DesignerDM.h"
#include "DesignerTestSupport.h"
#include "designer/TfrxDesignerForm.h"
#include "designer/canvas/PageCanvas.h"
#include "designer/canvas/PageView.h"
#include "designer/preview/PreviewDialog.h"
#include "report/Report.h"

#include <QAction>
#include <QFile>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class History : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QStandardPaths::setTestModeEnabled(true); }
};

TfrxComponent* Object(TfrxDesignerForm& Form, const QString& Name) {
    return Form.Report()->FindObject(Name);
}

QByteArray ReadAll(const QString& Path) {
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(History, AHandEnteredTableSurvivesUndoRedoAndPreviewButNotOpeningAnotherReport) {
    ScriptedDialogs dialogs;
    RunDesigner({Fixture("kupci.fr3")}, dialogs, [&](TfrxDesignerForm& form, TDesignerDM& dm) {
        dm.tables->GetfrxUserDataSetByName("Rucno", &dm); // as the table editor adds it
        Object(form, "Naziv")->SetLeft(33);
        form.ReportChanged("Move");
        form.FindAction("actUndo")->trigger();
        EXPECT_TRUE(RegistryHas(dm, "Rucno"));
        form.FindAction("actRedo")->trigger();
        EXPECT_TRUE(RegistryHas(dm, "Rucno"));
        ModalWatcher watcher([](QWidget* w) {
            if (auto* preview = qobject_cast<PreviewDialog*>(w)) preview->accept();
        });
        form.FindAction("actPreview")->trigger();
        ASSERT_EQ(watcher.seen().size(), 1u);
        EXPECT_TRUE(RegistryHas(dm, "Rucno"));
        EXPECT_EQ(Object(form, "Naziv")->Left(), 33);

        dialogs.saveChanges = [](const QString&) { return int(QMessageBox::Discard); };
        form.FindAction("actNew")->trigger();
        EXPECT_FALSE(RegistryHas(dm, "Rucno"));
    });
}

TEST_F(History, AHundredNudgesAreOneStepAndItsUndoTakesThemAllBack) {
    RunDesigner({Fixture("kupci.fr3")}, [](TfrxDesignerForm& form, TDesignerDM&) {
        PageCanvas* canvas = form.Canvas();
        TfrxComponent* naziv = Object(form, "Naziv");
        canvas->setSelectedObjects({naziv});
        const double left = naziv->Left();
        const int before = form.UndoStack().undoCount();
        for (int i = 0; i < 100; ++i)
            QTest::keyClick(canvas->view(), Qt::Key_Right);
        EXPECT_GT(Object(form, "Naziv")->Left(), left);
        EXPECT_EQ(form.UndoStack().undoCount(), before + 1);
        EXPECT_EQ(form.FindAction("actUndo")->text(), "&Undo Move");

        // A change of another kind is a step of its own, and so are nudges after it.
        Object(form, "Grad")->SetProp("Text", "x");
        form.ReportChanged("Text");
        QTest::keyClick(canvas->view(), Qt::Key_Down);
        EXPECT_EQ(form.UndoStack().undoCount(), before + 3);

        form.Undo();
        form.Undo();
        form.Undo();
        EXPECT_EQ(Object(form, "Naziv")->Left(), left);
        EXPECT_FALSE(form.IsModified());
    });
}

// Names may be empty or repeated: the selection comes back by the objects' places.
TEST_F(History, TheSelectionComesBackByPlaceNotByName) {
    RunDesigner({Fixture("kupci.fr3")}, [](TfrxDesignerForm& form, TDesignerDM&) {
        TfrxComponent* band = Object(form, "MasterData1");
        band->Objects(0)->SetName(QString());
        band->Objects(1)->SetName(QString());
        form.ReportChanged("Rename");
        PageCanvas* canvas = form.Canvas();
        canvas->setSelectedObjects({band->Objects(1)});
        band->Objects(1)->SetTop(5);
        form.ReportChanged("Move");
        form.Undo();
        band = Object(form, "MasterData1");
        ASSERT_EQ(canvas->selectedObjects().size(), 1);
        EXPECT_EQ(canvas->selectedObjects().first(), band->Objects(1));
        form.Redo();
        band = Object(form, "MasterData1");
        ASSERT_EQ(canvas->selectedObjects().size(), 1);
        EXPECT_EQ(canvas->selectedObjects().first(), band->Objects(1));
        EXPECT_EQ(band->Objects(1)->Top(), 5);
    });
}

// A protected report's steps are plain XML in memory; only the file is encrypted.
TEST_F(History, StatesOfAProtectedReportArePlainAndItsFileStaysEncrypted) {
    QTemporaryDir dir;
    const QString path = dir.filePath("secret.fr3");
    RunDesigner({Fixture("kupci.fr3")}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        form.Report()->SetPassword("tajna");
        form.Report()->SetCompressed(true);
        form.ReportChanged("Options");
        EXPECT_TRUE(form.UndoStack().current().contains("TfrxMemoView Name=\"Naziv\""));
        form.SaveAs(path);
    });
    EXPECT_FALSE(ReadAll(path).contains("Naziv"));
    int asked = 0;
    ScriptedDialogs dialogs;
    dialogs.password = [&] {
        ++asked;
        return std::optional<QString>(QStringLiteral("tajna"));
    };
    RunDesigner({}, dialogs, [&](TfrxDesignerForm& form, TDesignerDM&) {
        form.OpenReport(path);
        const int onOpen = asked;
        EXPECT_GE(onOpen, 1);
        EXPECT_TRUE(form.UndoStack().current().contains("TfrxMemoView Name=\"Naziv\""));
        Object(form, "Naziv")->SetLeft(44);
        form.ReportChanged("Move");
        EXPECT_TRUE(form.UndoStack().current().contains("Left=\"44\""));
        form.Undo();
        form.Redo();
        EXPECT_EQ(asked, onOpen);
        EXPECT_EQ(Object(form, "Naziv")->Left(), 44);
        // The reloaded state still saves compressed and encrypted with the same password.
        form.Save();
        EXPECT_FALSE(form.IsModified());
    });
    EXPECT_FALSE(ReadAll(path).contains("Naziv"));
    RunDesigner({}, dialogs, [&](TfrxDesignerForm& form, TDesignerDM&) {
        form.OpenReport(path);
        ASSERT_NE(Object(form, "Naziv"), nullptr);
        EXPECT_EQ(Object(form, "Naziv")->Left(), 44);
        EXPECT_TRUE(form.Report()->Compressed());
    });
}

// One large memo makes a 5 MB report: a run of small edits costs about one copy of it.
TEST_F(History, TheHistoryOfAFiveMegabyteReportStaysWithinItsBudget) {
    RunDesigner({Fixture("kupci.fr3")}, [](TfrxDesignerForm& form, TDesignerDM&) {
        QString big;
        big.reserve(5 << 20);
        for (int i = 0; big.size() < (5 << 20); ++i)
            big += QStringLiteral("Redak %1 izvještaja s podacima;").arg(i);
        Object(form, "Napomena")->SetProp("Text", big);
        form.ReportChanged("Text");
        const qsizetype state = form.UndoStack().current().size();
        ASSERT_GT(state, 5 << 20);
        for (int i = 0; i < 30; ++i) {
            Object(form, i % 2 ? "Naziv" : "Grad")->SetLeft(i);
            form.ReportChanged(i % 2 ? "Move" : "Size");
        }
        EXPECT_EQ(form.UndoStack().undoCount(), 31);
        EXPECT_LE(form.UndoStack().memoryUse(), form.UndoStack().budget());
        // The step that added the memo holds it once; the small edits add almost nothing.
        EXPECT_LT(form.UndoStack().memoryUse(), 2 * state + 64 * 1024);
    });
}

} // namespace
