/*
 * Tests that run the whole designer program through RunDesigner and check it as a user would see
 * it. They cover menus and shortcuts, page tabs, the table registry and data tree after Scan and
 * Report > Data, undo and redo through reloads, opening and saving, failed saves, PDF export from
 * preview, window layout kept between runs, drag and drop from the data tree, and
 * password-protected reports. Each body works on the live form and data module. ScriptedDialogs
 * scripts file, save and password answers and collects errors, while ModalWatcher records, handles
 * and closes other modal windows. Several tests run the program twice, so the second run checks
 * what the first left in files or settings.
 */
#include "DesignerDM.h"
#include "DesignerTestSupport.h"
#include "designer/DataTreeWidget.h"
#include "designer/DesktopDialogService.h"
#include "designer/ReportDataDialog.h"
#include "designer/TfrxDesignerForm.h"
#include "designer/canvas/PageCanvas.h"
#include "designer/canvas/PageLayout.h"
#include "designer/canvas/PageView.h"
#include "designer/preview/PreviewDialog.h"
#include "report/Exception.h"
#include "report/Report.h"
#include "ui/DefaultErrorDisplay.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

class DesignerWindow : public ::testing::Test {
protected:
    // Qt's test mode sends QStandardPaths to test locations, so the settings and recent files
    // these runs write do not touch the user's own, yet persist from one run to the next.
    static void SetUpTestSuite() { QStandardPaths::setTestModeEnabled(true); }
};

// Accelerator ampersands are stripped, so "&File" compares as "File"; separators are left out of
// the list.
QStringList Captions(const QList<QAction*>& Actions) {
    QStringList result;
    for (QAction* a : Actions)
        if (!a->isSeparator()) result << a->text().remove(u'&');
    return result;
}

// Looks up items by visible caption under a top menu with that caption; returns null when there is
// none.
QAction* MenuItem(TfrxDesignerForm& Form, const QString& Menu, const QString& Caption) {
    for (QAction* top : Form.MainMenu()->actions()) {
        if (top->text().remove(u'&') != Menu || !top->menu()) continue;
        for (QAction* item : top->menu()->actions())
            if (item->text().remove(u'&') == Caption) return item;
    }
    return nullptr;
}

// A missing or unreadable file reads as empty bytes.
QByteArray ReadAll(const QString& Path) {
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(DesignerWindow, MenusReadFileEditReportViewDesignerHelp) {
    RunDesigner({}, [](TfrxDesignerForm& form, TDesignerDM&) {
        EXPECT_EQ(Captions(form.MainMenu()->actions()),
                  QStringList({"File", "Edit", "Report", "View", "Designer", "Help"}));
        // Index 4 is Designer, relying on the order checked just above.
        QAction* designer = form.MainMenu()->actions().at(4);
        ASSERT_NE(designer->menu(), nullptr);
        EXPECT_EQ(Captions(designer->menu()->actions()), QStringList({"Skeniranje", "Tablice..."}));
        EXPECT_EQ(form.HelpMenu()->title(), QStringLiteral("&Help"));
        const QStringList help = Captions(form.HelpMenu()->actions());
        ASSERT_GE(help.size(), 2);
        EXPECT_EQ(help.last(), QStringLiteral("About Orlinde..."));
        // The second-last Help item, just above the program's own About entry.
        EXPECT_EQ(help.at(help.size() - 2), QStringLiteral("About...")); // the designer's own
        // Standard shortcuts.
        EXPECT_EQ(form.FindAction("actNew")->shortcut(), QKeySequence(QKeySequence::New));
        EXPECT_EQ(form.FindAction("actSaveAs")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
        EXPECT_EQ(form.FindAction("actRedo")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Y")));
        EXPECT_EQ(form.FindAction("actPreview")->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
        EXPECT_EQ(form.FindAction("actDelete")->shortcut(), QKeySequence(QKeySequence::Delete));
    });
}

TEST_F(DesignerWindow, AboutShowsOrlindeWithoutIconAndChangesNothing) {
    RunDesigner({Fixture("kupci.fr3")}, [](TfrxDesignerForm& form, TDesignerDM& dm) {
        const int tables = dm.tables->Count();
        ModalWatcher watcher;
        // trigger() runs the About box modally; the watcher's timer fires inside the box's own
        // loop, records it and closes it, so trigger() returns.
        MenuItem(form, "Help", "About Orlinde...")->trigger();
        ASSERT_EQ(watcher.seen().size(), 1u);
        const SeenModal& box = watcher.seen().front();
        EXPECT_EQ(box.text, QStringLiteral("Orlinde 2.0"));
        EXPECT_EQ(box.title, QStringLiteral("Orlinde"));
        EXPECT_EQ(box.icon, int(QMessageBox::NoIcon));
        EXPECT_EQ(box.buttons, int(QMessageBox::Ok));
        EXPECT_EQ(dm.tables->Count(), tables);
        EXPECT_FALSE(form.IsModified());
    });
}

TEST_F(DesignerWindow, EmptyReportGetsDataAndPage1) {
    // Two starts: no arguments, and a missing file followed by a valid one. Both must end with an
    // empty report having the Data, Page1 and Code tabs.
    for (const QStringList& args :
         {QStringList{}, QStringList{Fixture("no-such-file.fr3"), Fixture("kupci.fr3")}}) {
        RunDesigner(args, [](TfrxDesignerForm& form, TDesignerDM& dm) {
            ASSERT_EQ(form.PageTabs()->count(), 3);
            EXPECT_EQ(form.PageTabs()->tabText(0), QStringLiteral("Data"));
            EXPECT_EQ(form.PageTabs()->tabText(1), QStringLiteral("Page1"));
            EXPECT_EQ(form.PageTabs()->tabText(2), QStringLiteral("Code"));
            EXPECT_EQ(dm.tables->Count(), 0); // the second argument is ignored
            EXPECT_FALSE(form.IsModified());
        });
    }
}

TEST_F(DesignerWindow, ScanAddsOrdersTotalAndTreeShowsNewFieldsOfBoundTables) {
    RunDesigner({Fixture("kupci.fr3")}, [](TfrxDesignerForm& form, TDesignerDM& dm) {
        EXPECT_EQ(DataTreeLines(form), QStringList({"Kupci: Naziv, Grad"}));
        // The memo refers to an unknown table Orders and a new field OIB of the bound table Kupci.
        // ReportChanged is called as the designer's own edits call it.
        SetMemoText(form, "Napomena", QStringLiteral("[Orders.\"Total\"] [Kupci.\"OIB\"]"));
        form.ReportChanged("Text");
        EXPECT_FALSE(RegistryHas(dm, "Orders"));
        // Scan adds every name the report refers to: Orders gets Total, and Kupci gains OIB after
        // its existing fields.
        MenuItem(form, "Designer", "Skeniranje")->trigger();
        EXPECT_EQ(registryFields(dm, "Orders"), QStringList({"Total"}));
        EXPECT_EQ(registryFields(dm, "Kupci"), QStringList({"Naziv", "Grad", "OIB"}));
        // A new field of a bound table shows at once; a new table only once it is bound.
        EXPECT_EQ(DataTreeLines(form), QStringList({"Kupci: Naziv, Grad, OIB"}));

        // Report > Data offers every table of the registry; ticking Orders binds it.
        ModalWatcher watcher([](QWidget* w) {
            // Each item is recorded with + or - from its check state before Orders is ticked, so
            // "Kupci+" shows the bound table and "Orders-" the unbound one.
            auto* dialog = qobject_cast<designer::ReportDataDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            QStringList offered;
            for (int i = 0; i < dialog->list()->count(); ++i) {
                QListWidgetItem* item = dialog->list()->item(i);
                offered << item->text() + (item->checkState() == Qt::Checked ? "+" : "-");
                if (item->text() == "Orders") item->setCheckState(Qt::Checked);
            }
            EXPECT_TRUE(offered.contains("Kupci+")) << offered.join(' ').toStdString();
            EXPECT_TRUE(offered.contains("Orders-")) << offered.join(' ').toStdString();
            // Accepted here, so the watcher finds the dialog closed and does not reject it.
            dialog->accept();
        });
        // The dialog runs modally inside trigger(); by the time it returns, the watcher has
        // handled it once.
        form.FindAction("actReportData")->trigger();
        EXPECT_EQ(watcher.seen().size(), 1u);
        EXPECT_EQ(DataTreeLines(form), QStringList({"Kupci: Naziv, Grad, OIB", "Orders: Total"}));
        EXPECT_TRUE(form.IsModified());
        // Binding Orders appends it as the second dataset, after Kupci.
        ASSERT_EQ(form.Report()->DataSets().size(), 2u);
        EXPECT_EQ(form.Report()->DataSets()[1].DataSetName(), QStringLiteral("Orders"));

        // Sorting the tree sorts field names.
        form.DataTree()->setSortFields(true);
        EXPECT_EQ(DataTreeLines(form), QStringList({"Kupci: Grad, Naziv, OIB", "Orders: Total"}));
        form.DataTree()->setSortFields(false);
    });
}

// Undo and Redo reload the report through the load path, but what the user entered in the
// registry (by hand or by Scan) stays, even while no object uses it.
TEST_F(DesignerWindow, UndoAndRedoReloadTheReportAndKeepWhatTheUserEntered) {
    RunDesigner({Fixture("kupci.fr3")}, [](TfrxDesignerForm& form, TDesignerDM& dm) {
        // A table made with dm as owner, as the table editor would make it; no object in the
        // report uses Rucno.
        dm.tables->GetfrxUserDataSetByName("Rucno", &dm); // as if added in the table editor
        TfrxUserDataSet* kupci = dm.tables->frxUserDataSetByName("Kupci");
        TDesignerTables::AddField(kupci, dm.tables->Item(kupci), "Telefon");
        SetMemoText(form, "Napomena", QStringLiteral("[Orders.\"Total\"]"));
        form.ReportChanged("Text");
        EXPECT_TRUE(RegistryHas(dm, "Rucno"));

        // Undo goes back to the state right after opening, so the memo has the fixture's text and
        // the report is clean. Telefon and Rucno stay because the user entered them.
        form.FindAction("actUndo")->trigger();
        EXPECT_EQ(MemoText(form, "Napomena"), QStringLiteral("Stranica [Page#]"));
        EXPECT_TRUE(RegistryHas(dm, "Rucno"));
        EXPECT_EQ(registryFields(dm, "Kupci"), QStringList({"Naziv", "Grad", "Telefon"}));
        EXPECT_EQ(DataTreeLines(form), QStringList({"Kupci: Naziv, Grad, Telefon"}));
        EXPECT_FALSE(form.IsModified());

        // Redo brings back the edit, and the reload registers Orders with Total from the memo's
        // reference without a Scan.
        form.FindAction("actRedo")->trigger();
        EXPECT_EQ(MemoText(form, "Napomena"), QStringLiteral("[Orders.\"Total\"]"));
        EXPECT_EQ(registryFields(dm, "Orders"), QStringList({"Total"}));
        EXPECT_TRUE(RegistryHas(dm, "Rucno"));
        EXPECT_TRUE(form.IsModified());
        // The reloaded report is bound to the tables that stayed.
        ASSERT_EQ(form.Report()->DataSets().size(), 1u);
        // The dataset is the very object the registry holds, so the reload binds to the table that
        // stayed rather than to a new one.
        EXPECT_EQ(form.Report()->DataSets()[0].DataSet, dm.tables->frxUserDataSetByName("Kupci"));
    });
}

// A small report's history holds every step: its budget is memory, not a count.
TEST_F(DesignerWindow, UndoGoesBackEveryStepOfASmallReport) {
    RunDesigner({Fixture("kupci.fr3")}, [](TfrxDesignerForm& form, TDesignerDM&) {
        // 120 edits, each followed by ReportChanged; the test expects each to be its own step,
        // with none dropped for memory.
        for (int i = 1; i <= 120; ++i) {
            SetMemoText(form, "Napomena", QString::number(i));
            form.ReportChanged("Text");
        }
        int undone = 0;
        // Counts steps until none are left. All 120 undo, giving the fixture's text and a clean
        // report.
        while (form.UndoStack().canUndo()) {
            form.Undo();
            ++undone;
        }
        EXPECT_EQ(undone, 120);
        EXPECT_EQ(form.UndoStack().droppedCount(), 0);
        EXPECT_EQ(MemoText(form, "Napomena"), QStringLiteral("Stranica [Page#]"));
        EXPECT_FALSE(form.IsModified());
        for (int i = 0; i < undone; ++i)
            form.Redo();
        EXPECT_EQ(MemoText(form, "Napomena"), QStringLiteral("120"));
    });
}

TEST_F(DesignerWindow, OpeningAnotherReportRebuildsTheRegistryAndRemembersIt) {
    ScriptedDialogs dialogs;
    RunDesigner({Fixture("kupci.fr3")}, dialogs, [&](TfrxDesignerForm& form, TDesignerDM& dm) {
        EXPECT_TRUE(RegistryHas(dm, "Kupci"));
        // The report is unmodified at this point, so Open asks only for the file name.
        dialogs.fileName = [](bool, const QString&) { return Fixture("artikli.fr3"); };
        form.FindAction("actOpen")->trigger();
        EXPECT_FALSE(RegistryHas(dm, "Kupci"));
        EXPECT_EQ(registryFields(dm, "Artikli"), QStringList({"Sifra"}));
        EXPECT_EQ(DataTreeLines(form), QStringList({"Artikli: Sifra"}));
        EXPECT_TRUE(form.windowTitle().startsWith("artikli.fr3"));
        QMenu* recent = form.findChild<QMenu*>("RecentMenu");
        ASSERT_NE(recent, nullptr);
        ASSERT_FALSE(recent->actions().isEmpty());
        EXPECT_TRUE(recent->actions().first()->text().endsWith("artikli.fr3"));

        // File > New empties the registry as well.
        form.FindAction("actNew")->trigger();
        // New leaves no tables and no file name, but keeps the three default tabs.
        EXPECT_EQ(dm.tables->Count(), 0);
        EXPECT_TRUE(form.Report()->FileName().isEmpty());
        EXPECT_EQ(form.PageTabs()->count(), 3);
    });
}

TEST_F(DesignerWindow, UnsavedChangesAreAskedAboutBeforeTheyAreReplaced) {
    ScriptedDialogs dialogs;
    RunDesigner({Fixture("kupci.fr3")}, dialogs, [&](TfrxDesignerForm& form, TDesignerDM& dm) {
        SetMemoText(form, "Napomena", QStringLiteral("changed"));
        form.ReportChanged("Text");
        int asked = 0;
        // Restored before the body returns because the counting lambda refers to asked, a local of
        // this body.
        const auto previous = dialogs.saveChanges;
        dialogs.saveChanges = [&asked](const QString&) {
            ++asked;
            return int(QMessageBox::Cancel);
        };
        EXPECT_FALSE(form.OpenReport(Fixture("artikli.fr3")));
        EXPECT_FALSE(form.NewReport());
        // QWidget::close() returns false when the close was refused, here by the Cancel answer.
        EXPECT_FALSE(form.close());
        EXPECT_EQ(asked, 3);
        EXPECT_EQ(MemoText(form, "Napomena"), QStringLiteral("changed"));
        EXPECT_TRUE(RegistryHas(dm, "Kupci"));
        dialogs.saveChanges = previous;
    });
}

// The errors of a load are told once (the scanner's copy of the same bytes fails alike and
// tells nothing), in the program's own box: captioned "Error", the heading, then the errors.
TEST_F(DesignerWindow, BrokenFileIsReportedInTheLoadErrorBox) {
    // Exactly one entry in loadErrors shows that the errors were shown once for the whole load.
    ScriptedDialogs dialogs;
    RunDesigner({Fixture("kupci.fr3")}, dialogs, [&](TfrxDesignerForm& form, TDesignerDM&) {
        form.OpenReport(Fixture("broken.fr3"));
        ASSERT_EQ(dialogs.loadErrors.size(), 1u);
        const QStringList errors = dialogs.loadErrors.front();
        ASSERT_FALSE(errors.isEmpty());
        EXPECT_FALSE(errors.first().isEmpty());
        // The designer still shows a designable report.
        EXPECT_GE(form.PageTabs()->count(), 3);

        // The desktop service shows a real message box, which the watcher records and closes.
        designer::DesktopDialogService desktop; // what the program hands its windows
        ModalWatcher watcher;
        desktop.showLoadErrors(&form, errors);
        ASSERT_EQ(watcher.seen().size(), 1u);
        const SeenModal& box = watcher.seen().front();
        EXPECT_EQ(box.title, QStringLiteral("Error"));
        // The box text is the heading line followed by each error on its own line.
        EXPECT_EQ(box.text.split(u'\n'),
                  QStringList{QStringLiteral("The following error(s) have occured:")} + errors);
    });
}

TEST_F(DesignerWindow, SaveThenReopenGivesTheSameReport) {
    // The temporary directory lives across both runs and is removed when the test ends.
    QTemporaryDir dir;
    const QString path = dir.filePath("saved.fr3");
    QByteArray saved;
    ScriptedDialogs dialogs;
    RunDesigner({ExampleReport()}, dialogs, [&](TfrxDesignerForm& form, TDesignerDM&) {
        // Croatian letters and an en dash check that non-ASCII text survives the save and load;
        // AddPage makes a fourth tab.
        SetMemoText(form, "Naslov", QStringLiteral("Narudžbe – čćžšđ"));
        form.ReportChanged("Text");
        form.AddPage();
        // The EXPECT checks that the designer asked for a name to save to, not one to open.
        dialogs.fileName = [&](bool Save, const QString&) {
            EXPECT_TRUE(Save);
            return path;
        };
        form.FindAction("actSaveAs")->trigger();
        EXPECT_FALSE(form.IsModified());
        EXPECT_EQ(form.Report()->FileName(), path);
        // The undo stack's current state after the save is the bytes the second run expects both
        // on disk and after loading.
        saved = form.UndoStack().current();
    });
    RunDesigner({path}, [&](TfrxDesignerForm& form, TDesignerDM& dm) {
        EXPECT_EQ(MemoText(form, "Naslov"), QStringLiteral("Narudžbe – čćžšđ"));
        EXPECT_EQ(form.PageTabs()->count(), 4);
        EXPECT_TRUE(RegistryHas(dm, "Kupci"));
        EXPECT_TRUE(RegistryHas(dm, "Narudzbe"));
        // The file on disk, the reloaded state and the first run's state must all match byte for
        // byte.
        EXPECT_EQ(ReadAll(path), form.UndoStack().current());
        EXPECT_EQ(form.UndoStack().current(), saved);
    });
}

TEST_F(DesignerWindow, FailedSaveLeavesTheOldFileAndReportsWhy) {
    QTemporaryDir dir;
    const QString path = dir.filePath("report.fr3");
    // The save tests work on a copy, so the fixture itself is never written.
    ASSERT_TRUE(QFile::copy(Fixture("kupci.fr3"), path));
    const QByteArray before = ReadAll(path);
    ScriptedDialogs dialogs;
    RunDesigner({path}, dialogs, [&](TfrxDesignerForm& form, TDesignerDM&) {
        SetMemoText(form, "Napomena", QStringLiteral("changed"));
        form.ReportChanged("Text");
        // The disk fills up while the file is written (a file size limit stands in for it).
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit saved = limit;
        // SIGXFSZ is ignored so that going over the limit makes the write fail with an error
        // instead of ending the process. The old limit and handler are restored right after the
        // one save.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        limit.rlim_cur = 256;
        setrlimit(RLIMIT_FSIZE, &limit);
        form.FindAction("actSave")->trigger();
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        // A place where no file can be made.
        const QString blocked = dir.filePath("blocked");
        QFile(blocked).open(QIODevice::WriteOnly);
        dialogs.fileName = [&](bool, const QString&) { return blocked + "/report.fr3"; };
        form.FindAction("actSaveAs")->trigger();

        // One error for each failed save. The report stays modified and keeps its old file name
        // and contents. Only blocked and report.fr3 remain in the directory.
        EXPECT_EQ(dialogs.errors.size(), 2) << dialogs.errors.join('|').toStdString();
        EXPECT_TRUE(form.IsModified());
        EXPECT_EQ(form.Report()->FileName(), path);
        EXPECT_EQ(ReadAll(path), before);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"blocked", "report.fr3"}));
    });
}

TEST_F(DesignerWindow, PreviewExportsPdfAndReloadsTheReport) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    // An export replaces a file as every save does: whole, keeping its mode; a folder in the
    // way is refused and left as it was.
    {
        // An existing out.pdf holding "old" with mode 0604; the export must replace its contents
        // and keep that mode.
        QFile old(pdf);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(pdf).constData(), 0604), 0);
    // A directory with a .pdf name is the second export's target, which must be refused.
    const QString folder = dir.filePath("folder.pdf");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.pdf"));
    RunDesigner({ExampleReport()}, [&](TfrxDesignerForm& form, TDesignerDM& dm) {
        // Rucno is used by no object; after preview it must still be in the registry.
        dm.tables->GetfrxUserDataSetByName("Rucno", &dm);
        int pages = -1;
        QString folderError;
        ModalWatcher watcher([&](QWidget* w) {
            auto* preview = qobject_cast<PreviewDialog*>(w);
            ASSERT_NE(preview, nullptr);
            // Waits up to 60000 ms for rendering to finish before reading the page count.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !preview->isRendering(); }, 60000));
            pages = preview->pageCount();
            preview->setZoom(2.0);
            preview->exportPdf(pdf);
            // The export to the folder throws; catching it here lets the handler still accept the
            // preview, so trigger() returns.
            try {
                preview->exportPdf(folder);
            } catch (const Exception& e) {
                folderError = e.Message();
            }
            preview->accept();
        });
        form.FindAction("actPreview")->trigger();
        EXPECT_GE(pages, 1);
        EXPECT_TRUE(RegistryHas(dm, "Rucno")); // the reload keeps what the user entered
        EXPECT_TRUE(RegistryHas(dm, "Kupci"));
        const QByteArray bytes = ReadAll(pdf);
        EXPECT_TRUE(bytes.startsWith("%PDF"));
        // Counting "/Type /Page" followed by a newline, CR or space skips "/Type /Pages". A
        // two-page PDF has two page objects and one "/Type /Pages", giving 2.
        EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "),
                  pages);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(pdf).constData(), &st), 0);
        // The mask 07777 keeps only the permission bits, which must still be 0604 after the
        // replace.
        EXPECT_EQ(st.st_mode & 07777, 0604u);
        EXPECT_TRUE(folderError.startsWith("Cannot save file " + folder)) << folderError.toStdString();
        EXPECT_TRUE(QFileInfo(folder).isDir());
    });
}

TEST_F(DesignerWindow, PagesCanBeAddedAndDeletedButNotTheDataPage) {
    ScriptedDialogs dialogs;
    RunDesigner({Fixture("kupci.fr3")}, dialogs, [&](TfrxDesignerForm& form, TDesignerDM&) {
        // AddPage inserts Page2 before the Code tab, at index 2, and makes it current.
        form.AddPage();
        ASSERT_EQ(form.PageTabs()->count(), 4);
        EXPECT_EQ(form.PageTabs()->tabText(2), QStringLiteral("Page2"));
        EXPECT_EQ(form.CurrentPageIndex(), 2);
        form.DeletePage(2);
        EXPECT_EQ(form.PageTabs()->count(), 3);
        form.SetCurrentPage(0);
        // Triggering a disabled QAction does nothing, so no error is shown.
        form.FindAction("actDeletePage")->trigger(); // disabled on the data page
        EXPECT_TRUE(dialogs.errors.isEmpty());
        // Calling DeletePage directly skips the disabled action; through RunGuarded each refusal
        // becomes one entry in dialogs.errors, first for the data page, then for the last report
        // page.
        RunGuarded(&form, [&] { form.DeletePage(0); });
        EXPECT_EQ(dialogs.errors.size(), 1);
        RunGuarded(&form, [&] { form.DeletePage(1); }); // the only report page
        EXPECT_EQ(dialogs.errors.size(), 2);
        EXPECT_EQ(form.PageTabs()->count(), 3);
        // Two undos take back the added and deleted page. The refused deletes added no steps, so
        // the report is clean again.
        form.Undo();
        form.Undo();
        EXPECT_EQ(form.PageTabs()->count(), 3);
        EXPECT_FALSE(form.IsModified());
    });
}

// The first run resizes the window and hides the data panel. The second run finds both restored
// from settings, then puts the panel back and a larger size for later runs.
TEST_F(DesignerWindow, WindowSizeAndPanelsComeBackNextTime) {
    RunDesigner({Fixture("kupci.fr3")}, [](TfrxDesignerForm& form, TDesignerDM&) {
        form.resize(900, 640);
        form.findChild<QDockWidget*>("DataDock")->hide();
    });
    RunDesigner({Fixture("kupci.fr3")}, [](TfrxDesignerForm& form, TDesignerDM&) {
        EXPECT_EQ(form.size(), QSize(900, 640));
        EXPECT_FALSE(form.findChild<QDockWidget*>("DataDock")->isVisible());
        EXPECT_TRUE(form.findChild<QDockWidget*>("InspectorDock")->isVisible());
        form.findChild<QDockWidget*>("DataDock")->show();
        form.resize(1280, 860);
    });
}

// What the data tree puts on a drag is what the page takes: a field dropped on the data band
// becomes a text showing it.
TEST_F(DesignerWindow, AFieldDraggedFromTheDataTreeDropsOntoThePage) {
    RunDesigner({Fixture("kupci.fr3")}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        DataTreeWidget* tree = form.DataTree();
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        // child(1) under Kupci is Grad, the second field.
        QTreeWidgetItem* grad = tree->topLevelItem(0)->child(1);
        ASSERT_EQ(grad->text(0), "Grad");
        // The model returns a new QMimeData that the caller owns, so the unique_ptr frees it.
        const std::unique_ptr<QMimeData> mime(
            tree->model()->mimeData({tree->model()->index(1, 0, tree->model()->index(0, 0))}));
        ASSERT_TRUE(mime);

        const TfrxComponent* band = form.Report()->FindObject("MasterData1");
        // A scene point 500 right of and 4 below the band's top-left corner, which lies inside the
        // data band.
        const QPointF at = canvas::pageRect(band).topLeft() + QPointF(500, 4);
        QWidget* viewport = form.Canvas()->view()->viewport();
        const QPoint local = form.Canvas()->sceneToViewport(at).toPoint();
        // The enter event must be accepted first, as in a real drag, or the page would not take
        // the drop.
        QDragEnterEvent enter(local, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(local, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        ASSERT_TRUE(drop.isAccepted());

        // The band had two objects; the drop adds a third, a memo whose text is the field's
        // expression.
        ASSERT_EQ(band->ObjectCount(), 3);
        const auto* memo = dynamic_cast<const TfrxMemoView*>(band->Objects(2));
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(memo->Text(), "[Kupci.\"Grad\"]");
        EXPECT_TRUE(form.IsModified());
    });
}

TEST_F(DesignerWindow, PasswordProtectedReportAsksOnceOnOpenNotOnUndo) {
    QTemporaryDir dir;
    const QString path = dir.filePath("secret.fr3");
    RunDesigner({Fixture("kupci.fr3")}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        // The first run saves the fixture under a password, compressed.
        form.Report()->SetPassword("tajna");
        form.Report()->SetCompressed(true);
        form.ReportChanged("Options");
        form.SaveAs(path);
    });
    // The table name cannot be found in the saved bytes.
    EXPECT_FALSE(ReadAll(path).contains("Kupci")); // stored compressed and encrypted
    int asked = 0;
    ScriptedDialogs dialogs;
    dialogs.password = [&] {
        ++asked;
        return std::optional<QString>(QStringLiteral("tajna"));
    };
    RunDesigner({Fixture("kupci.fr3")}, dialogs, [&](TfrxDesignerForm& form, TDesignerDM& dm) {
        // A load error box would be recorded here; none may appear.
        ModalWatcher watcher; // any load error would show here
        form.OpenReport(path);
        EXPECT_EQ(asked, 1);
        const int afterOpen = asked;
        EXPECT_EQ(MemoText(form, "Naziv"), QStringLiteral("[Kupci.\"Naziv\"]"));
        EXPECT_TRUE(RegistryHas(dm, "Kupci"));
        SetMemoText(form, "Napomena", QStringLiteral("x"));
        form.ReportChanged("Text");
        // Undo reloads the earlier state with the password already given, so asked does not grow.
        form.Undo();
        EXPECT_EQ(asked, afterOpen);
        EXPECT_EQ(MemoText(form, "Napomena"), QStringLiteral("Stranica [Page#]"));
        EXPECT_TRUE(watcher.seen().empty()) << watcher.seen().front().text.toStdString();
    });
}

// A protected report named on the command line asks for its password as File > Open does,
// and the password given is used again for undo, not asked for at every step.
TEST_F(DesignerWindow, PasswordProtectedReportNamedAtStartAsksAndOpens) {
    QTemporaryDir dir;
    const QString path = dir.filePath("secret.fr3");
    RunDesigner({Fixture("kupci.fr3")}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        form.Report()->SetPassword("tajna");
        form.ReportChanged("Options");
        form.SaveAs(path);
    });
    ASSERT_FALSE(ReadAll(path).contains("Kupci"));
    // Two starts on the same file: one answering the password question, one cancelling it.
    for (const bool answer : {true, false}) {
        SCOPED_TRACE(answer ? "password given" : "cancelled");
        int asked = 0;
        ScriptedDialogs dialogs;
        dialogs.password = [&]() -> std::optional<QString> {
            ++asked;
            // nullopt is the cancelled answer.
            if (!answer) return std::nullopt;
            return QStringLiteral("tajna");
        };
        RunDesigner({path}, dialogs, [&](TfrxDesignerForm& form, TDesignerDM& dm) {
            EXPECT_EQ(asked, 1);
            if (!answer) {
                // Nothing opened: an empty report, not the file's name.
                EXPECT_TRUE(form.Report()->FileName().isEmpty());
                EXPECT_EQ(form.Report()->FindObject("Naziv"), nullptr);
                return;
            }
            EXPECT_TRUE(dialogs.loadErrors.empty()) << dialogs.loadErrors.front().join('|').toStdString();
            EXPECT_EQ(MemoText(form, "Naziv"), QStringLiteral("[Kupci.\"Naziv\"]"));
            EXPECT_TRUE(RegistryHas(dm, "Kupci"));
            const int afterOpen = asked;
            SetMemoText(form, "Napomena", QStringLiteral("x"));
            form.ReportChanged("Text");
            form.Undo();
            EXPECT_EQ(asked, afterOpen);
            EXPECT_EQ(MemoText(form, "Napomena"), QStringLiteral("Stranica [Page#]"));
            // Saving writes the report back with its password, as the check after the loop shows.
            form.Save();
        });
        if (!answer) {
            // The cancelled open records exactly one load error, "No password given".
            EXPECT_EQ(dialogs.loadErrors, std::vector<QStringList>{{"No password given"}});
        }
    }
    EXPECT_FALSE(ReadAll(path).contains("Kupci")); // still encrypted after the save
}

} // namespace
