// What a new author met building a grouped report from an SQLite file, each mended: the
// data connection, Save As, the file's dates, the code tab's clipboard, snapping, pasting,
// the preview's wheel, the dialogs' sizes, the scan's feedback and the user guide.
#include "../DesignerTestSupport.h"
#include "../canvas/CanvasTestSupport.h"
#include "DesignerDM.h"
#include "designer/DataTreeWidget.h"
#include "designer/ReportStamp.h"
#include "designer/TfrxDesignerForm.h"
#include "designer/canvas/ObjectPainter.h"
#include "designer/canvas/PageCanvas.h"
#include "designer/canvas/PageLayout.h"
#include "designer/canvas/PageView.h"
#include "designer/code/CodeEditor.h"
#include "designer/code/ScriptPage.h"
#include "designer/connection/DataConfigFollow.h"
#include "designer/connection/DataConnectionDialog.h"
#include "designer/preview/PreparedPageView.h"
#include "designer/preview/PreviewDialog.h"
#include "designer/tools/BandSetupDialog.h"
#include "designer/tools/UserGuideWindow.h"
#include "render/DataConfig.h"
#include "report/Report.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// The fixture only turns on QStandardPaths test mode, once per suite, so data configurations and
// settings use test locations.
class Walkthrough : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QStandardPaths::setTestModeEnabled(true); }
};

// A screen of 1366 x 768 less a title bar and frame.
constexpr int kRoomHeight = 768 - 40;

// Returns an empty array when the file cannot be opened.
QByteArray ReadAll(const QString& Path) {
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed open ends only this helper with a fatal failure; nothing is written.
void WriteAll(const QString& Path, const QByteArray& Bytes) {
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Bytes);
}

// The copy is given owner read and write permission, so the designer can save over it and write a
// configuration beside it even if the fixture file was read-only.
QString CopyFixture(const QTemporaryDir& Dir, const QString& Name) {
    const QString target = Dir.filePath(Name);
    EXPECT_TRUE(QFile::copy(Fixture(Name), target));
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

// The connection has its own name, and its handle lives in an inner block so it is destroyed
// before removeDatabase. Removing a connection while a handle still exists makes Qt warn that it
// is in use.
void MakeShop(const QString& Path) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make-shop"));
        db.setDatabaseName(Path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE Artikli (Sifra INTEGER, Naziv TEXT)"));
        ASSERT_TRUE(q.exec("INSERT INTO Artikli VALUES (1, 'Vijak'), (2, 'Matica')"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make-shop"));
}

// '&' mnemonics are stripped from both the menu title and the item text before comparing. The
// result is null when either is not found.
QAction* MenuItem(TfrxDesignerForm& Form, const QString& Menu, const QString& Caption) {
    for (QAction* top : Form.MainMenu()->actions()) {
        if (top->text().remove(u'&') != Menu || !top->menu()) continue;
        for (QAction* item : top->menu()->actions())
            if (item->text().remove(u'&') == Caption) return item;
    }
    return nullptr;
}

// Reads the attribute's quoted value as a number and returns -1 when the attribute is absent. A
// decimal comma becomes a dot first, so "12,5" reads as 12.5.
double StoredDays(const QByteArray& File, const char* Attribute) {
    const QByteArray key = QByteArray(Attribute) + "=\"";
    const qsizetype at = File.indexOf(key);
    if (at < 0) return -1;
    const qsizetype start = at + key.size();
    return File.mid(start, File.indexOf('"', start) - start).replace(',', '.').toDouble();
}

// On a fresh configuration every way in works: tables can be added by hand, and the ones
// taken from the connection become the report's data sets. The database path is kept
// relative to the report, and the dialog fits the screen.
TEST_F(Walkthrough, DataConnectionOnAFreshConfigurationBindsWhatItImports) {
    QTemporaryDir dir;
    const QString report = CopyFixture(dir, "kupci.fr3");
    MakeShop(dir.filePath("shop.sqlite"));
    // The report is a copy inside the temporary folder, so the designer writes its data
    // configuration there.
    RunDesigner({report}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        const int before = form.UndoStack().undoCount();
        bool seen = false;
        {
            ModalWatcher watcher([&](QWidget* w) {
                auto* d = qobject_cast<DataConnectionDialog*>(w);
                if (!d) return;
                seen = true;
                // Both the dialog's frame and its minimum size hint must fit within kRoomHeight.
                EXPECT_LE(d->frameGeometry().height(), kRoomHeight);
                EXPECT_LE(d->minimumSizeHint().height(), kRoomHeight);
                ASSERT_NE(d->addTableButton(), nullptr);
                EXPECT_TRUE(d->addTableButton()->isEnabled());
                ASSERT_NE(d->addTableButton()->menu(), nullptr);
                EXPECT_TRUE(d->addTableButton()->menu()->isEnabled());
                d->addConnection(QStringLiteral("sqlite"));
                d->databaseFile()->setText(dir.filePath("shop.sqlite"));
                // The argument is false, and the call must report that exactly one table, Artikli,
                // was imported.
                EXPECT_EQ(d->addToDesignerTables(false), 1);
                d->accept();
            });
            form.FindAction("actDataConnection")->trigger();
        }
        ASSERT_TRUE(seen);
        bool bound = false;
        // The new table must be bound as a report data set whose user name is Artikli.
        for (const TfrxDataSetItem& item : form.Report()->DataSets())
            bound |= item.DataSet && item.DataSet->UserName() == u"Artikli";
        EXPECT_TRUE(bound);
        // The whole connection change is one undo step, and the data tree then lists at least two
        // tables.
        EXPECT_EQ(form.UndoStack().undoCount(), before + 1);
        EXPECT_TRUE(form.DataTree()->tables().size() >= 2);
    });
    // The configuration sits next to the report, so the database in the same folder is stored by
    // bare name.
    const QByteArray config = ReadAll(render::DataConfig::pathForReport(report));
    EXPECT_TRUE(config.contains("\"shop.sqlite\"")) << config.toStdString();
}

// A report that was never saved is saved first: its configuration needs a place.
TEST_F(Walkthrough, ANewReportIsSavedBeforeItsDataIsConnected) {
    QTemporaryDir dir;
    const QString path = dir.filePath("novi.fr3");
    ScriptedDialogs dialogs;
    // Save dialogs answer with the prepared path and open dialogs answer empty, so the designer's
    // prompt to save first gets a name.
    dialogs.fileName = [&](bool Save, const QString&) { return Save ? path : QString(); };
    RunDesigner({}, dialogs, [&](TfrxDesignerForm& form, TDesignerDM&) {
        ASSERT_TRUE(form.Report()->FileName().isEmpty());
        ModalWatcher watcher([](QWidget* w) {
            if (auto* d = qobject_cast<DataConnectionDialog*>(w)) d->accept();
        });
        form.FindAction("actDataConnection")->trigger();
        // Triggering the action on an unnamed report must first save it under the scripted path.
        EXPECT_EQ(form.Report()->FileName(), path);
    });
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(QFile::exists(render::DataConfig::pathForReport(path)));
}

// Save As takes the configuration along, with paths that still lead to the same files;
// a configuration the target already has is never overwritten.
TEST_F(Walkthrough, SaveAsTakesTheDataConfigurationAlong) {
    // Each case is one Save As target. An empty expectDatabase means the database path must be
    // stored as absolute.
    struct Case {
        const char* name;
        const char* target; // relative to the temporary folder
        bool targetHasOne;
        const char* expectDatabase; // empty: the absolute path of shop.sqlite
    };
    const Case cases[] = {
        {"same folder", "kopija.fr3", false, "shop.sqlite"},
        {"folder below", "arhiva/kopija.fr3", false, ""},
        {"target has its own", "vlastita.fr3", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // The arhiva folder is created up front so the second case's target folder exists.
        QDir(dir.path()).mkpath("arhiva");
        const QString report = CopyFixture(dir, "kupci.fr3");
        const QByteArray original =
            R"({"connections": [{"name": "local", "driver": "sqlite", "database": "shop.sqlite"}],
                "tables": [{"name": "Kupci", "connection": "local", "query": "SELECT * FROM kupci ORDER BY Grad"}]})";
        WriteAll(render::DataConfig::pathForReport(report), original);
        const QString target = dir.filePath(QString::fromLatin1(c.target));
        const QByteArray own = R"({"connections": [], "tables": []})";
        // In the third case a configuration already sits beside the target, and Save As must keep
        // its bytes as they were.
        if (c.targetHasOne) WriteAll(render::DataConfig::pathForReport(target), own);
        RunDesigner({report}, [&](TfrxDesignerForm& form, TDesignerDM&) { form.SaveAs(target); });
        const QString copy = render::DataConfig::pathForReport(target);
        if (c.targetHasOne) {
            EXPECT_EQ(ReadAll(copy), own);
            continue;
        }
        QString error;
        const std::optional<render::DataConfig> read = render::DataConfig::readFile(copy, &error);
        ASSERT_TRUE(read) << error.toStdString();
        ASSERT_EQ(read->tables.size(), 1);
        EXPECT_EQ(read->tables.first().query, QStringLiteral("SELECT * FROM kupci ORDER BY Grad"));
        ASSERT_EQ(read->connections.size(), 1);
        const QString database = read->connections.first().database;
        // Relative or absolute, the stored path resolved against the copy's baseDir must reach the
        // same shop.sqlite.
        EXPECT_EQ(QDir::cleanPath(QDir(read->baseDir).absoluteFilePath(database)),
                  QDir::cleanPath(dir.filePath("shop.sqlite")));
        if (*c.expectDatabase)
            EXPECT_EQ(database, QString::fromLatin1(c.expectDatabase));
        else
            EXPECT_TRUE(QDir::isAbsolutePath(database)) << database.toStdString();
        // The original is left as it was.
        EXPECT_EQ(ReadAll(render::DataConfig::pathForReport(report)), original);
    }
    // storedPath gives a path relative to the base only when the file lies below it, so /a/b/c.db
    // under /a becomes b/c.db.
    EXPECT_EQ(DataConfigFollow::storedPath(QStringLiteral("/a/b/c.db"), QStringLiteral("/a")), "b/c.db");
    // A file outside the base keeps its absolute path, which is why the arhiva copy stores an
    // absolute database path.
    EXPECT_EQ(DataConfigFollow::storedPath(QStringLiteral("/x/c.db"), QStringLiteral("/a")), "/x/c.db");
}

// A new report is dated when first saved, an edited one when saved again; an unchanged one
// saves as it was read. The format version stays what the templates are written in.
TEST_F(Walkthrough, SavedReportsCarryTheirCreationAndChangeDates) {
    // The conversion is pinned to a fixed reference value within 2e-8 days, which keeps the
    // millisecond part of the time.
    EXPECT_NEAR(ReportStamp::dateTimeValue(QDateTime(QDate(2012, 11, 26), QTime(10, 33, 19, 920))).toDouble(),
                41239.43981387732, 2e-8);
    QTemporaryDir dir;
    const QString fresh = dir.filePath("novi.fr3");
    // The time is taken before the designer runs. A tolerance of 0.01 days, about 14 minutes,
    // covers how long the test takes.
    const double now = ReportStamp::dateTimeValue(QDateTime::currentDateTime()).toDouble();
    RunDesigner({}, [&](TfrxDesignerForm& form, TDesignerDM&) { form.SaveAs(fresh); });
    const QByteArray created = ReadAll(fresh);
    EXPECT_NEAR(StoredDays(created, "ReportOptions.CreateDate"), now, 0.01);
    EXPECT_NEAR(StoredDays(created, "ReportOptions.LastChange"), now, 0.01);
    EXPECT_TRUE(created.contains("Version=\"4.10.1\""));

    const QString edited = CopyFixture(dir, "kupci.fr3");
    const QByteArray original = ReadAll(edited);
    RunDesigner({edited}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        form.Save();
        // A save with no edit must write back the very bytes that were read.
        EXPECT_EQ(ReadAll(edited), original);
        SetMemoText(form, "Napomena", QStringLiteral("Str. [Page#]"));
        // ReportChanged marks the report as modified, so the next Save stamps LastChange.
        form.ReportChanged(QStringLiteral("Text"));
        form.Save();
    });
    const QByteArray saved = ReadAll(edited);
    EXPECT_NEAR(StoredDays(saved, "ReportOptions.LastChange"), now, 0.01);
    // Saving again after an edit keeps the creation date that was read from the file.
    EXPECT_EQ(StoredDays(saved, "ReportOptions.CreateDate"),
              StoredDays(original, "ReportOptions.CreateDate"));
}

// Edit > Cut, Copy and Paste work on the script's text on the Code tab.
TEST_F(Walkthrough, ClipboardCommandsWorkOnTheCodeTab) {
    RunDesigner({Fixture("kupci.fr3")}, [](TfrxDesignerForm& form, TDesignerDM&) {
        // The code tab is shown first so the Edit commands act on the script editor and not on the
        // canvas.
        form.ShowCode(1);
        CodeEditor* editor = form.CodeTab()->editor();
        editor->selectAll();
        QAction* copy = MenuItem(form, "Edit", "Copy");
        ASSERT_NE(copy, nullptr);
        ASSERT_TRUE(copy->isEnabled());
        copy->trigger();
        // trimmed() drops surrounding whitespace, so only the script's own text is compared.
        EXPECT_EQ(QApplication::clipboard()->text().trimmed(), QStringLiteral("begin\n\nend."));
        QAction* cut = MenuItem(form, "Edit", "Cut");
        ASSERT_TRUE(cut->isEnabled());
        cut->trigger();
        EXPECT_TRUE(editor->toPlainText().isEmpty());
        QAction* paste = MenuItem(form, "Edit", "Paste");
        ASSERT_TRUE(paste->isEnabled());
        // The text pasted twice follows on at the cursor after the cut emptied the editor, which
        // gives the doubled text below.
        paste->trigger();
        paste->trigger();
        EXPECT_EQ(editor->toPlainText(), QStringLiteral("begin\n\nend.begin\n\nend."));
    });
}

// With Snap to Grid on, a drawn object's size is whole grid steps; a pasted copy stays
// inside the band it lands in.
TEST_F(Walkthrough, DrawnObjectsSnapAndPastedCopiesStayInTheirBand) {
    RunDesigner({Fixture("kupci.fr3")}, [](TfrxDesignerForm& form, TDesignerDM&) {
        PageCanvas& canvas = *form.Canvas();
        // Snap to Grid must already be on; the test does not switch it on.
        ASSERT_TRUE(canvas.snapToGrid());
        const double grid = canvas.view()->gridStep();
        TfrxComponent* band = form.Report()->FindObject("MasterData1");
        const QRectF bandBox = canvas::pageRect(band);
        canvas.beginInsert(QStringLiteral("TfrxMemoView"));
        // The start and size are deliberately off the grid, so only snapping can make them whole
        // grid steps.
        const QPointF from = bandBox.topLeft() + QPointF(430.3, 1.2);
        canvastest::drag(canvas, from, from + QPointF(99.7, 17.4));
        ASSERT_EQ(canvas.selectedObjects().size(), 1);
        const TfrxComponent* drawn = canvas.selectedObjects().first();
        for (double v : {drawn->Left(), drawn->Width(), drawn->Height()})
            EXPECT_NEAR(std::remainder(v, grid), 0.0, 1e-4) << v << " on a grid of " << grid;

        // Naziv is copied out of MasterData1, and selecting Napomena before the paste makes the
        // page footer the target band.
        canvas.setSelectedObjects({form.Report()->FindObject("Naziv")});
        canvas.copy();
        TfrxComponent* footer = form.Report()->FindObject("PageFooter1");
        canvas.setSelectedObjects({form.Report()->FindObject("Napomena")});
        canvas.paste();
        ASSERT_EQ(canvas.selectedObjects().size(), 1);
        const TfrxComponent* pasted = canvas.selectedObjects().first();
        EXPECT_EQ(pasted->Parent(), footer);
        // The copy must fit between the footer's top and its height, with 1e-6 of slack for
        // rounding.
        EXPECT_LE(pasted->Top() + pasted->Height(), footer->Height() + 1e-6);
        EXPECT_GE(pasted->Top(), 0);
    });
}

// A data band asks for its data set and a group header for its condition, each with the
// flags that matter; the band's caption shows what it runs over; Cancel inserts nothing.
TEST_F(Walkthrough, NewBandsAskForTheirDataSetOrGroupCondition) {
    QTemporaryDir dir;
    const QString saved = dir.filePath("bands.fr3");
    RunDesigner({Fixture("kupci.fr3")}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        PageCanvas& canvas = *form.Canvas();
        // Each insert expects exactly one setup dialog, checks that it fits the screen, and lets
        // the given callback answer it.
        auto insert = [&](const char* cls, const std::function<void(tools::BandSetupDialog*)>& answer) {
            int asked = 0;
            ModalWatcher watcher([&](QWidget* w) {
                if (auto* d = qobject_cast<tools::BandSetupDialog*>(w)) {
                    ++asked;
                    EXPECT_LE(d->frameGeometry().height(), kRoomHeight);
                    answer(d);
                }
            });
            canvas.beginInsert(QString::fromLatin1(cls));
            // Clicking at one spot places the band, and the band's setup dialog opens before the
            // click returns.
            canvastest::click(canvas, QPointF(200, 400));
            EXPECT_EQ(asked, 1);
        };
        const double footerTop = form.Report()->FindObject("PageFooter1")->Top();
        const int before = form.UndoStack().undoCount();
        // Cancel must leave no band, no shift of the footer below it and no undo step.
        insert("TfrxDetailData", [](tools::BandSetupDialog* d) { d->reject(); });
        EXPECT_EQ(form.Report()->FindObject("DetailData1"), nullptr);
        EXPECT_EQ(form.Report()->FindObject("PageFooter1")->Top(), footerTop);
        EXPECT_EQ(form.UndoStack().undoCount(), before);

        // The data set offered first is Kupci, and StartNewPage is the flag ticked here.
        insert("TfrxDetailData", [](tools::BandSetupDialog* d) {
            EXPECT_EQ(d->source()->currentText(), QStringLiteral("Kupci"));
            d->flag(QStringLiteral("StartNewPage"))->setChecked(true);
            d->accept();
        });
        TfrxComponent* detail = form.Report()->FindObject("DetailData1");
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(detail->DataSetName(), QStringLiteral("Kupci"));
        EXPECT_EQ(form.UndoStack().undoCount(), before + 1);

        insert("TfrxGroupHeader", [](tools::BandSetupDialog* d) {
            // The group condition field is editable; the test picks the listed Grad field
            // expression from it.
            ASSERT_TRUE(d->source()->isEditable());
            const int grad = d->source()->findText(QStringLiteral("Kupci.\"Grad\""));
            ASSERT_GE(grad, 0);
            d->source()->setCurrentIndex(grad);
            d->flag(QStringLiteral("KeepTogether"))->setChecked(true);
            d->accept();
        });
        TfrxComponent* group = form.Report()->FindObject("GroupHeader1");
        ASSERT_NE(group, nullptr);
        // The band's caption source holds the chosen condition expression.
        EXPECT_EQ(canvas::ObjectAppearance::of(group).dataSet, QStringLiteral("Kupci.\"Grad\""));
        form.SaveAs(saved);
    });
    const QByteArray file = ReadAll(saved);
    // The quotes inside the condition are saved as &#34; entities within the attribute.
    EXPECT_TRUE(file.contains("Condition=\"Kupci.&#34;Grad&#34;\"")) << file.toStdString();
    EXPECT_TRUE(file.contains("KeepTogether=\"True\""));
    EXPECT_TRUE(file.contains("StartNewPage=\"True\""));
}

// The wheel turns the pages of a whole-page preview, which has nothing to scroll; the
// preview fits the screen.
TEST_F(Walkthrough, TheWheelTurnsPagesInTheWholePagePreview) {
    // The pages.fr3 fixture must render at least two pages so there is a page to turn to.
    RunDesigner({Fixture("pages.fr3")}, [](TfrxDesignerForm& form, TDesignerDM&) {
        bool seen = false;
        ModalWatcher watcher([&](QWidget* w) {
            auto* preview = qobject_cast<PreviewDialog*>(w);
            if (!preview) return;
            seen = true;
            EXPECT_LE(preview->frameGeometry().height(), kRoomHeight);
            // The test waits up to 120 seconds for rendering to end before it counts the pages.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !preview->isRendering(); }, 120000));
            ASSERT_GE(preview->pageCount(), 2);
            // fitPage shows the whole page, so the scroll area has nothing to scroll and the wheel
            // must turn pages instead.
            preview->fitPage();
            QCoreApplication::processEvents();
            auto* area = preview->findChild<QScrollArea*>();
            ASSERT_NE(area, nullptr);
            auto wheel = [&](int dy) {
                // The wheel event is aimed at the viewport's centre, with its vertical angle delta
                // as the only motion.
                const QPointF at(area->viewport()->width() / 2.0, area->viewport()->height() / 2.0);
                QWheelEvent e(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(area->viewport(), &e);
                QCoreApplication::processEvents();
            };
            EXPECT_EQ(preview->pageView()->page()->number, 1);
            // A delta of -120 is one notch toward the user, which moves to the next page.
            wheel(-120);
            EXPECT_EQ(preview->pageView()->page()->number, 2);
            wheel(120);
            EXPECT_EQ(preview->pageView()->page()->number, 1);
            wheel(120); // nothing before the first page
            EXPECT_EQ(preview->pageView()->page()->number, 1);
            preview->accept();
        });
        form.FindAction("actPreview")->trigger();
        EXPECT_TRUE(seen);
    });
}

// Skeniranje says what it added; Help opens the user guide.
TEST_F(Walkthrough, ScanSaysWhatItFoundAndHelpOpensTheGuide) {
    RunDesigner({Fixture("kupci.fr3")}, [](TfrxDesignerForm& form, TDesignerDM&) {
        // The memo refers to a field of Artikli and a field of Kupci, so one scan finds one new
        // table and two new fields.
        SetMemoText(form, "Napomena", QStringLiteral("[Artikli.\"Cijena\"] [Kupci.\"OIB\"]"));
        form.ReportChanged(QStringLiteral("Text"));
        QAction* scan = MenuItem(form, "Designer", "Skeniranje");
        ASSERT_NE(scan, nullptr);
        scan->trigger();
        EXPECT_EQ(form.statusBar()->currentMessage(),
                  QStringLiteral("Skeniranje: novih tablica 1, novih polja 2"));
        // A second scan finds nothing that the first one did not already add.
        scan->trigger();
        EXPECT_EQ(form.statusBar()->currentMessage(), QStringLiteral("Skeniranje: ništa novo"));

        QAction* guide = MenuItem(form, "Help", "User Guide");
        ASSERT_NE(guide, nullptr);
        // The guide's shortcut is the platform's standard Help Contents key.
        EXPECT_EQ(guide->shortcut(), QKeySequence(QKeySequence::HelpContents));
        guide->trigger();
        auto* window = form.findChild<tools::UserGuideWindow*>();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        // The window must know the guide's file and show text from it, within kRoomHeight.
        EXPECT_FALSE(window->guidePath().isEmpty());
        EXPECT_TRUE(window->browser()->toPlainText().contains("Orlinde user guide"));
        EXPECT_LE(window->frameGeometry().height(), kRoomHeight);
        window->close();
    });
}

} // namespace
