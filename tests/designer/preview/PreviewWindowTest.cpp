/*
 * Runs the designer's preview window end to end on the example report and on small reports built
 * in a temporary folder. Each test opens the designer through RunDesigner and reaches the modal
 * windows through RunPreview or a ModalWatcher callback, which runs while the window is shown and
 * must close it or leave it to close. The tests then read what was rendered: texts, band counts,
 * warnings and the data source line. Three tests drive PreviewRenderJob directly to check that a
 * job blocked inside its data provider never holds up its owner or the program's end.
 */
#include "../../support/TestFiles.h"
#include "../DesignerTestSupport.h"
#include "DesignerDM.h"
#include "PreviewTestSupport.h"
#include "designer/TfrxDesignerForm.h"
#include "designer/canvas/PageCanvas.h"
#include "designer/code/CodeEditor.h"
#include "designer/code/ScriptPage.h"
#include "designer/connection/DataConnectionDialog.h"
#include "designer/preview/DialogPageForm.h"
#include "designer/preview/PreparedPageView.h"
#include "designer/preview/PreviewDialog.h"
#include "designer/preview/PreviewInfoBar.h"
#include "designer/preview/PreviewRenderJob.h"
#include "report/Report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace previewtest;

namespace {

// Test mode sends QStandardPaths to test locations, so the settings and layouts the designer
// writes stay out of the user's own.
class PreviewWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QStandardPaths::setTestModeEnabled(true); }
};

// QFile::copy does not overwrite, so any earlier target is removed first. Owner read and write is
// set because a copy keeps a read-only source's permissions, and the designer must be able to save
// beside and over the copy.
QString CopyToTemp(const QTemporaryDir& dir, const QString& source, const QString& name) {
    const QString target = dir.filePath(name);
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(source, target));
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

// A failed open ends only this helper through ASSERT_TRUE; the caller carries on, with the fatal
// failure recorded.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Matches any bracketed run, such as an expression left unevaluated in a memo's text.
const QRegularExpression kRawExpression(QStringLiteral("\\[[^\\]]*\\]"));

// With no connection set up, the preview fills every table with 10 sample rows. That gives exactly
// 10 master bands, and more than one detail band over them.
TEST_F(PreviewWindow, ExampleOverSampleDataShowsRecordsAndEvaluatedPageNumbers) {
    RunDesigner({ExampleReport()}, [](TfrxDesignerForm& form, TDesignerDM&) {
        RunPreview(form, [](PreviewDialog* preview, const Shown& shown) {
            EXPECT_TRUE(shown.dataSource.contains("Sample data: 10 rows per table"))
                << shown.dataSource.toStdString();
            EXPECT_TRUE(shown.dataSource.contains("Connect data..."));
            EXPECT_GE(shown.pages, 1);
            EXPECT_EQ(shown.bands("MasterKupci"), 10);
            EXPECT_GT(shown.bands("DetailNarudzbe"), 1);
            // Every text evaluated: no expression left in brackets.
            for (const QString& text : shown.texts())
                EXPECT_FALSE(text.contains(kRawExpression)) << text.toStdString();
            // One page-number memo is printed per page. With 3 pages the texts read "Stranica 1 od
            // 3", "Stranica 2 od 3", "Stranica 3 od 3", which proves the total page count was
            // known when the first page was printed.
            const QStringList pageNumbers = shown.texts("Stranica");
            ASSERT_EQ(pageNumbers.size(), shown.pages);
            for (int i = 0; i < shown.pages; ++i)
                EXPECT_EQ(pageNumbers[i], QStringLiteral("Stranica %1 od %2").arg(i + 1).arg(shown.pages));
            EXPECT_TRUE(shown.warnings.isEmpty()) << shown.warnings.join('\n').toStdString();
            // The preview opens on page 1, not on the last page rendered.
            EXPECT_EQ(preview->pageView()->page()->number, 1);
            // Find walks through the places the text shows.
            const QString name = shown.texts("KupciNaziv").value(0);
            ASSERT_FALSE(name.isEmpty());
            // The first customer name is printed, so a search for it must succeed and the status
            // line must name it. A text that appears nowhere must return false.
            EXPECT_TRUE(preview->find(name));
            EXPECT_TRUE(preview->statusText().contains(name));
            EXPECT_FALSE(preview->find(QStringLiteral("no such text anywhere")));
            preview->fitWidth();
            Shot(preview, "preview-example");
            preview->accept();
        });
    });
}

// Builds a two-customer, three-order SQLite file beside a copy of the example report, connects it
// through the Data Connection dialog, and checks that the preview shows those rows in place of
// sample data.
TEST_F(PreviewWindow, ConnectingAnSqliteFileChangesTheValuesShown) {
    QTemporaryDir dir;
    const QString report = CopyToTemp(dir, ExampleReport(), "orders.fr3");
    {
        // A named connection keeps this setup apart from the default connection and from any the
        // designer opens later.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "make-orders");
        db.setDatabaseName(dir.filePath("shop.sqlite"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE kupci (Sifra INTEGER, Naziv TEXT, Grad TEXT)"));
        ASSERT_TRUE(q.exec("CREATE TABLE narudzbe (Broj INTEGER, Kupac INTEGER, Datum TEXT, Iznos REAL)"));
        ASSERT_TRUE(
            q.exec("INSERT INTO kupci VALUES (1, 'Zvjezdana d.o.o.', 'Pula'), (2, 'Obrt Kameni', 'Zadar')"));
        ASSERT_TRUE(
            q.exec("INSERT INTO narudzbe VALUES (100, 1, '2024-05-02', 120.5), (101, 1, '2024-05-09', 80), "
                   "(102, 2, '2024-06-01', 15.25)"));
        db.close();
    }
    // removeDatabase is called only after the scope above has destroyed the QSqlDatabase handle;
    // Qt warns about a connection that is still in use otherwise.
    QSqlDatabase::removeDatabase("make-orders");

    RunDesigner({report}, [&](TfrxDesignerForm& form, TDesignerDM& dm) {
        bool configured = false;
        {
            // Any failed assertion inside the callback returns only from the lambda, so configured
            // records separately whether the dialog was reached at all.
            ModalWatcher watcher([&](QWidget* w) {
                auto* d = qobject_cast<DataConnectionDialog*>(w);
                ASSERT_NE(d, nullptr);
                configured = true;
                d->resize(900, 800);
                d->addConnection("sqlite");
                // Only a relative name is typed. The database lies in the same folder as the
                // report copy, and the saved configuration is later checked to keep the name as
                // written.
                d->databaseFile()->setText("shop.sqlite");
                d->addTable("Kupci");
                d->addTable("Narudzbe");
                d->query()->setPlainText("SELECT * FROM narudzbe WHERE Kupac = :Sifra ORDER BY Broj");
                d->masterTable()->setCurrentText("Kupci");
                // Test runs the detail query for the master's first record.
                d->test();
                // Kupci's first record has Sifra 1, and orders 100 and 101 belong to customer 1.
                // The test therefore yields 2 rows, led by Broj 100.
                EXPECT_EQ(d->resultGrid()->rowCount(), 2) << d->resultText().toStdString();
                EXPECT_EQ(d->resultGrid()->item(0, 0)->text(), QStringLiteral("100"));
                Shot(d, "data-connection");
                // The connection's tables, with their fields, become designer tables: Narudzbe
                // gains Kupac; Kupci has all its fields already.
                d->connectionList()->setCurrentRow(0);
                // Only one designer table changes: Narudzbe gains a field, while Kupci already has
                // all of its fields.
                EXPECT_EQ(d->addToDesignerTables(false), 1);
                d->accept();
            });
            form.FindAction("actDataConnection")->trigger();
        }
        ASSERT_TRUE(configured);
        // The new field is appended last, and a field that already exists, such as Sifra, is not
        // added a second time.
        EXPECT_EQ(registryFields(dm, "Narudzbe").last(), QStringLiteral("Kupac"));
        EXPECT_EQ(registryFields(dm, "Kupci").count("Sifra"), 1);
        // The configuration is written beside the report under the report's base name: orders.fr3
        // gives orders.data.json.
        QFile config(dir.filePath("orders.data.json"));
        ASSERT_TRUE(config.open(QIODevice::ReadOnly));
        EXPECT_TRUE(config.readAll().contains("\"shop.sqlite\""));

        RunPreview(form, [](PreviewDialog* preview, const Shown& shown) {
            EXPECT_TRUE(shown.dataSource.contains("Data: orders.data.json"))
                << shown.dataSource.toStdString();
            // There are 2 customers, so 2 master bands. The 3 orders split 2 for customer 1 and 1
            // for customer 2, giving 3 detail bands in all.
            EXPECT_EQ(shown.bands("MasterKupci"), 2);
            EXPECT_EQ(shown.bands("DetailNarudzbe"), 3);
            EXPECT_TRUE(shown.texts().contains("Zvjezdana d.o.o.")) << shown.texts().join('|').toStdString();
            Shot(preview, "preview-sqlite");
            preview->accept();
        });
    });
}

// The sampleRows setting makes every generated table 100,000 rows long. The render is then certain
// to still be running once the window has had 200 ms to start it.
TEST_F(PreviewWindow, ASlowRenderIsCancelledWithEscape) {
    QTemporaryDir dir;
    const QString report = CopyToTemp(dir, ExampleReport(), "orders.fr3");
    // Every table with 100,000 generated rows, every customer with as many orders.
    WriteFile(dir.filePath("orders.data.json"), R"({"connections": [], "tables": [], "sampleRows": 100000})");
    RunDesigner({report}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        bool seen = false;
        ModalWatcher watcher([&](QWidget* w) {
            auto* preview = qobject_cast<PreviewDialog*>(w);
            if (!preview) return;
            seen = true;
            // The wait gives the render time to start before the test checks that it is running.
            QTest::qWait(200);
            ASSERT_TRUE(preview->isRendering());
            // The window answers while it renders.
            preview->setZoom(1.5);
            EXPECT_DOUBLE_EQ(preview->zoom(), 1.5);
            QTest::keyClick(preview, Qt::Key_Escape);
            EXPECT_TRUE(preview->isVisible()); // the first Esc stops the render only
            // After cancelling, the render may take up to 30 s to reach a point where it notices
            // and stops.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !preview->isRendering(); }, 30000));
            EXPECT_TRUE(preview->statusText().startsWith("Cancelled")) << preview->statusText().toStdString();
            // A second Esc, sent once nothing is rendering, closes the window.
            QTest::keyClick(preview, Qt::Key_Escape);
            EXPECT_FALSE(preview->isVisible());
        });
        form.FindAction("actPreview")->trigger();
        EXPECT_TRUE(seen);
    });
}

// Variables that each use the one before twice: without memoised values the render would
// never end, and closing the window waited for it.
TEST_F(PreviewWindow, AReportThatWouldRenderForeverClosesAtOnce) {
    QTemporaryDir dir;
    // Starting from v0 = 1, each vN is v(N-1) + v(N-1), so vN = 2^N. Evaluated without
    // memoisation, v59 would expand into 2^59 leaf evaluations for each of the 50 rows.
    QString variables = R"(<item Name="v0" Value="1"/>)";
    for (int i = 1; i < 60; ++i)
        variables += QStringLiteral(R"(<item Name="v%1" Value="v%2 + v%2"/>)").arg(i).arg(i - 1);
    const QString report = dir.filePath("doubling.fr3");
    WriteFile(report, QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="6.2.1"><Variables>%1</Variables><TfrxReportPage Name="Page1">
<TfrxMasterData Name="Rows" Top="0" Width="700" Height="20" RowCount="50">
<TfrxMemoView Name="M" Width="400" Height="18" Text="[v59]"/></TfrxMasterData></TfrxReportPage></TfrxReport>)")
                          .arg(variables)
                          .toUtf8());
    RunDesigner({report}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        RunPreview(form, [](PreviewDialog* preview, const Shown& shown) {
            // The value checked is 2^59 = 576460752303423488. It is reached only because every
            // variable is computed once and then reused.
            EXPECT_EQ(shown.texts("M").value(0), "576460752303423488");
            // close() returning promptly is what the test depends on; a close that waited for an
            // endless render would hang it.
            preview->close();
        });
    });
}

// A render busy where cancel cannot reach it (a data source that does not answer): the job
// goes at once, and its thread ends on its own once the source answers.
TEST_F(PreviewWindow, ARenderJobGoesWithoutWaitingForItsThread) {
    // The provider lambda spins until answer is set, standing in for a data source that does not
    // reply; entered tells the test the job's thread has reached it.
    std::atomic<bool> entered{false}, answer{false};
    TfrxReport report;
    {
        PreviewRenderJob job(report, [&](QString* error) -> std::unique_ptr<render::DataProvider> {
            entered.store(true);
            while (!answer.load())
                QThread::msleep(5);
            *error = QStringLiteral("no data");
            return nullptr;
        });
        job.start();
        // The job is destroyed at the end of this scope while its provider is still blocked. If
        // destruction waited for the thread, the test would hang, because answer is set only
        // afterwards.
        ASSERT_TRUE(QTest::qWaitFor([&] { return entered.load(); }, 10000));
    }
    answer.store(true);
    // This gives the orphaned thread time to see answer and return before the atomics its lambda
    // refers to go out of scope.
    QTest::qWait(100);
}

// At the program's end every render is cancelled, a window's that is still open too, and
// waited for at most the time given: one that ends in that time is waited for, one that does
// not is left running once the time is up.
TEST_F(PreviewWindow, TheProgramsEndCancelsRendersAndWaitsABoundedTime) {
    std::atomic<bool> entered{false}, answer{false};
    TfrxReport report;
    PreviewRenderJob job(report, [&](QString* error) -> std::unique_ptr<render::DataProvider> {
        entered.store(true);
        while (!answer.load())
            QThread::msleep(5);
        *error = QStringLiteral("no data");
        return nullptr;
    });
    job.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return entered.load(); }, 10000));
    QElapsedTimer waited;
    waited.start();
    // The only job is still blocked when 300 ms run out. stopAll returns 1 for the one render it
    // left running, having waited the full time: at least 250 ms as measured here.
    EXPECT_EQ(PreviewRenderJob::stopAll(std::chrono::milliseconds(300)), 1);
    EXPECT_GE(waited.elapsed(), 250);
    EXPECT_TRUE(job.isCancelled());
    // The source answers after 200 ms, well inside the second call's 60 s limit. The job then
    // ends, and stopAll reports 0 renders left running.
    std::thread source([&] {
        QThread::msleep(200);
        answer.store(true);
    });
    EXPECT_EQ(PreviewRenderJob::stopAll(std::chrono::seconds(60)), 0);
    EXPECT_FALSE(job.isRunning());
    source.join();
}

// The CSV has only the Naziv and Grad columns. The Napomena memo is edited to print an OIB field
// that does not exist, which must come up as a warning naming both the object and the field.
TEST_F(PreviewWindow, AnUnknownFieldIsListedAndLeadsToItsObject) {
    QTemporaryDir dir;
    const QString report = CopyToTemp(dir, Fixture("kupci.fr3"), "kupci.fr3");
    QDir(dir.path()).mkdir("csv");
    WriteFile(dir.filePath("csv/Kupci.csv"), "Naziv,Grad\nAna,Split\nBor,Zadar\n");
    WriteFile(dir.filePath("kupci.data.json"),
              R"({"connections": [{"name": "files", "driver": "csv", "folder": "csv"}],
                                                  "tables": [{"name": "Kupci", "connection": "files"}]})");
    RunDesigner({report}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        SetMemoText(form, "Napomena", QStringLiteral("OIB: [Kupci.\"OIB\"]"));
        // The edit is reported to the form and page 0 is made current. Jumping back to the object
        // must therefore visibly switch to the object's page, index 1.
        form.ReportChanged("Text");
        form.SetCurrentPage(0);
        RunPreview(form, [](PreviewDialog* preview, const Shown& shown) {
            EXPECT_EQ(shown.texts("Naziv"), QStringList({"Ana", "Bor"}));
            QListWidget* list = preview->infoBar()->warningList();
            QListWidgetItem* unknown = nullptr;
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->text().startsWith("Napomena") && list->item(i)->text().contains("OIB"))
                    unknown = list->item(i);
            ASSERT_NE(unknown, nullptr) << shown.warnings.join('\n').toStdString();
            Shot(preview, "preview-warning");
            // Clicking the warning closes the preview and hands control back to the designer, with
            // the offending object selected.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(unknown).center());
            EXPECT_FALSE(preview->isVisible());
        });
        // Back in the designer: the object's page, the object selected.
        EXPECT_EQ(form.CurrentPageIndex(), 1);
        const QList<TfrxComponent*> selected = form.Canvas()->selectedObjects();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected.front()->Name(), QStringLiteral("Napomena"));
        EXPECT_EQ(MemoText(form, "Napomena"), QStringLiteral("OIB: [Kupci.\"OIB\"]")); // the change is kept
    });
}

TEST_F(PreviewWindow, AScriptErrorOpensTheCodeAtItsLine) {
    // The handler of the fixture divides by zero on line 12.
    RunDesigner({Fixture("script-error.fr3")}, [](TfrxDesignerForm& form, TDesignerDM&) {
        // The script's runtime error is the first warning and names its handler and line. Clicking
        // it closes the preview with the Code tab shown and the editor on that line.
        RunPreview(form, [](PreviewDialog* preview, const Shown&) {
            QListWidget* list = preview->infoBar()->warningList();
            ASSERT_GE(list->count(), 1);
            QListWidgetItem* script = list->item(0);
            EXPECT_TRUE(script->text().contains("MasterData1OnBeforePrint: line 12"))
                << script->text().toStdString();
            EXPECT_TRUE(script->text().contains("division by zero")) << script->text().toStdString();
            Shot(preview, "preview-script-error");
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(script).center());
        });
        EXPECT_TRUE(form.IsCodeShown());
        EXPECT_EQ(form.CodeTab()->editor()->currentLine(), 12);
    });
}

// Runs the fixture's dialog page once answered and once cancelled. A cancelled dialog must stop
// the run before any preview opens.
TEST_F(PreviewWindow, DialogPagesAskBeforeTheRunAndTheirAnswersReachTheCode) {
    struct Case {
        const char* name;
        bool cancel;
        QString expected; // the title's text, set by code from the answers
        // A global the OK button's handler sets, over the main block's value: as a text and
        // as the report's code reads it.
        QString periodText, periodCode;
    };
    // For the answered case, the title text is traced as follows. Fill sets Edit1 to "from code".
    // Clicking the box that OnActivate checked unchecks it, giving "no". Combo index 2 gives
    // "West", and the date gives 2024-02-29.
    const Case cases[] = {
        {"answered", false, "from code | no | West | 2024-02-29", "text: West 2024", "code: West 2024"},
        {"cancelled", true, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunDesigner({Fixture("dialog.fr3")}, [&](TfrxDesignerForm& form, TDesignerDM&) {
            bool asked = false, previewed = false;
            ModalWatcher watcher([&](QWidget* w) {
                if (auto* dialog = qobject_cast<DialogPageForm*>(w)) {
                    asked = true;
                    auto* label = dialog->findChild<QLabel*>("Label1");
                    auto* check = dialog->findChild<QCheckBox*>("CheckBox1");
                    ASSERT_TRUE(label && check);
                    EXPECT_EQ(label->text(), "Which customers?");                           // OnShow ran
                    // OnActivate may run only after the dialog is already shown, so the check is
                    // polled for up to 5 s rather than read at once.
                    EXPECT_TRUE(QTest::qWaitFor([&] { return check->isChecked(); }, 5000)); // OnActivate
                    EXPECT_EQ(dialog->findChild<QLineEdit*>("Edit1")->text(), "stored");
                    QTest::mouseClick(dialog->findChild<QPushButton*>("Fill"), Qt::LeftButton);
                    EXPECT_EQ(dialog->findChild<QLineEdit*>("Edit1")->text(), "from code"); // OnClick ran
                    QTest::mouseClick(check, Qt::LeftButton);
                    dialog->findChild<QComboBox*>("ComboBox1")->setCurrentIndex(2);
                    dialog->findChild<QDateEdit*>("DateEdit1")->setDate(QDate(2024, 2, 29));
                    Shot(dialog, "preview-dialog-page");
                    QTest::mouseClick(dialog->findChild<QPushButton*>(c.cancel ? "CancelButton" : "OkButton"),
                                      Qt::LeftButton);
                    EXPECT_FALSE(dialog->isVisible());
                    // Returning here keeps the dialog from also being treated as the preview
                    // window below.
                    return;
                }
                auto* preview = qobject_cast<PreviewDialog*>(w);
                if (!preview) return;
                previewed = true;
                const Shown shown = WaitAndRead(preview);
                EXPECT_EQ(shown.texts("Answer"), QStringList({c.expected}));
                EXPECT_EQ(shown.texts("PeriodText"), QStringList({c.periodText}));
                EXPECT_EQ(shown.texts("PeriodCode"), QStringList({c.periodCode}));
                Shot(preview, "preview-dialog-answers");
                EXPECT_TRUE(shown.warnings.isEmpty()) << shown.warnings.join(u'\n').toStdString();
            });
            form.FindAction("actPreview")->trigger();
            EXPECT_TRUE(asked);
            // The preview must appear exactly when the dialog was answered with OK.
            EXPECT_EQ(previewed, !c.cancel);
        });
    }
}

} // namespace
