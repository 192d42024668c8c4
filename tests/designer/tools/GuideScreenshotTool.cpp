// Run by hand for the user guide's pictures: ORLINDE_SCREENSHOT_DIR=/tmp/shots guide_screenshots
// builds the guide's report step by step and writes one PNG per step.
#include "../DesignerTestSupport.h"
#include "DesignerDM.h"
#include "designer/DesignerSettings.h"
#include "designer/TfrxDesignerForm.h"
#include "designer/canvas/EditOperations.h"
#include "designer/canvas/MemoEditorDialog.h"
#include "designer/canvas/ObjectInspector.h"
#include "designer/canvas/PageCanvas.h"
#include "designer/canvas/PageLayout.h"
#include "designer/connection/DataConnectionDialog.h"
#include "designer/preview/PreviewDialog.h"
#include "designer/tools/BandSetupDialog.h"
#include "designer/tools/FormatToolBar.h"
#include "designer/tools/UserGuideWindow.h"
#include "designer/tools/VariablesDialog.h"
#include "report/Report.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Builds the guide's sample data in a fresh SQLite file: 60 orders whose region cycles through
// three names and whose customer cycles through four, by order id. Order 1 is South, Brodogradnja,
// 100 + 37 + 0.25 = 137.25; order 3 is North, Dalmacija vino, 100 + 111 + 0.75 = 211.75. An
// ASSERT_TRUE here only returns from this function, and the caller carries on.
void MakeOrders(const QString& Path) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("guide-shop"));
        db.setDatabaseName(Path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE orders (id INTEGER, region TEXT, customer TEXT, amount REAL)"));
        const char* regions[] = {"North", "South", "West"};
        const char* customers[] = {"Adria d.o.o.", "Brodogradnja", "Cvjetni trg", "Dalmacija vino"};
        // The %1 to %4 placeholders are filled by successive arg calls, with the two-string call
        // taking %2 and %3 together.
        for (int i = 1; i <= 60; ++i)
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO orders VALUES (%1, '%2', '%3', %4)")
                                   .arg(i)
                                   .arg(QLatin1String(regions[i % 3]), QLatin1String(customers[i % 4]))
                                   .arg(100 + (i * 37) % 900 + (i % 7) * 0.25)));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("guide-shop"));
}

// Skipped unless the screenshot directory variable is set, so ordinary test runs take no pictures;
// the directory is created if missing.
TEST(Screenshots, GuideWalkthrough) {
    const QString shots = qEnvironmentVariable("ORLINDE_SCREENSHOT_DIR");
    if (shots.isEmpty()) GTEST_SKIP() << "set ORLINDE_SCREENSHOT_DIR to take screenshots";
    QStandardPaths::setTestModeEnabled(true);
    // The pictures show the window as it first opens, not a layout an earlier run left.
    designer::DesignerSettings(QStringLiteral("\\Software\\Orlinde")).setWindowLayout({}, {});
    QDir().mkpath(shots);
    // Pending events are processed first so the widget is painted in its current state. A null
    // area grabs the whole widget and any other area only that rectangle, saved as name.png in the
    // directory.
    auto save = [&shots](QWidget* w, const char* name, QRect area = {}) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->grab(area.isNull() ? QRect(QPoint(0, 0), QSize(-1, -1)) : area)
                        .save(shots + u'/' + QString::fromLatin1(name) + QStringLiteral(".png")));
    };
    QTemporaryDir dir;
    MakeOrders(dir.filePath("shop.sqlite"));
    const QString path = dir.filePath("orders.fr3");
    ScriptedDialogs dialogs;
    // Every file-name prompt answered through the scripted dialogs gets orders.fr3 in the
    // temporary directory, beside shop.sqlite.
    dialogs.fileName = [&](bool, const QString&) { return path; };
    RunDesigner({}, dialogs, [&](TfrxDesignerForm& form, TDesignerDM&) {
        // A fixed size, so every window picture is taken at the same dimensions.
        form.resize(1366, 730);
        {
            // The connection dialog is filled in, tested and photographed before OK: an SQLite
            // connection to shop.sqlite and the orders table. Its query is sorted by region and
            // id, so each region's orders come together for the group band.
            ModalWatcher watcher([&](QWidget* w) {
                auto* d = qobject_cast<DataConnectionDialog*>(w);
                if (!d) return;
                d->addConnection(QStringLiteral("sqlite"));
                d->databaseFile()->setText(QStringLiteral("shop.sqlite"));
                d->addToDesignerTables(false);
                d->addTable(QStringLiteral("orders"));
                d->query()->setPlainText(QStringLiteral("SELECT * FROM orders ORDER BY region, id"));
                d->test();
                save(d, "guide-data-connection");
                d->accept();
            });
            form.FindAction("actDataConnection")->trigger();
        }
        ObjectInspector* inspector = form.findChild<ObjectInspector*>();
        PageCanvas& canvas = *form.Canvas();
        // Clearing the selection first lets the inspector's Paper row act on the page, which is
        // turned to landscape.
        canvas.setSelectedObjects({});
        inspector->setValue(QStringLiteral("Paper"), QStringLiteral("Orientation"),
                            QStringLiteral("poLandscape"));

        // Inserts a band of the given class at a small marker rectangle and returns it for placing
        // memos in.
        auto band = [&](const char* cls) {
            return canvas.insertAt(QString::fromLatin1(cls), QRectF(20, 20, 1, 1));
        };
        // Puts a memo 2 units below the band's top at the given left and width, 18 high unless
        // told otherwise, sets its text and commits it through the canvas.
        auto text = [&](TfrxComponent* in, double left, double width, const QString& t, double height = 18) {
            TfrxComponent* m = canvas::edit::insertObject(in, "TfrxMemoView", QRectF(left, 2, width, height));
            canvas::edit::setMemoText(m, t);
            canvas.commitEdit(QStringLiteral("Text"));
            return m;
        };
        TfrxComponent* title = band("TfrxReportTitle");
        TfrxComponent* heading = text(title, 0, 400, QStringLiteral("Orders by region"), 30);
        TfrxComponent* group = nullptr;
        {
            ModalWatcher watcher([&](QWidget* w) {
                auto* d = qobject_cast<tools::BandSetupDialog*>(w);
                if (!d) return;
                // The group's condition is the region field, and KeepTogether is ticked before the
                // picture.
                d->source()->setEditText(QStringLiteral("orders.\"region\""));
                d->flag(QStringLiteral("KeepTogether"))->setChecked(true);
                save(d, "guide-group");
                // "…" opens the expression editor on the condition, with its first value.
                ModalWatcher editor([&](QWidget* e) {
                    if (auto* m = qobject_cast<MemoEditorDialog*>(e)) {
                        save(m, "guide-group-condition");
                        m->reject();
                    }
                });
                d->expressionButton()->click();
                d->accept();
            });
            group = band("TfrxGroupHeader");
        }
        ASSERT_NE(group, nullptr);
        text(group, 0, 300, QStringLiteral("Region: [orders.\"region\"]"));
        // Dropping the whole table yields the data band, looked up by its generated name
        // MasterData1. The three fields then go in at offsets from its top-left corner so that
        // each lands inside it.
        canvas.dropDataField("orders", QPointF(0, 0));
        TfrxComponent* master = form.Report()->FindObject(QStringLiteral("MasterData1"));
        ASSERT_NE(master, nullptr);
        const QRectF masterBox = canvas::pageRect(master);
        canvas.dropDataField("orders\nid", masterBox.topLeft() + QPointF(8, 3));
        canvas.dropDataField("orders\ncustomer", masterBox.topLeft() + QPointF(120, 3));
        canvas.dropDataField("orders\namount", masterBox.topLeft() + QPointF(420, 3));
        TfrxComponent* footer = band("TfrxGroupFooter");
        // The footer's subtotal and the summary's two totals name MasterData1 as the band they
        // aggregate over.
        text(footer, 300, 300, QStringLiteral("Subtotal: [SUM(<orders.\"amount\">, MasterData1)]"));
        TfrxComponent* summary = band("TfrxReportSummary");
        text(summary, 0, 300, QStringLiteral("Orders: [COUNT(MasterData1)]"));
        text(summary, 300, 300, QStringLiteral("Total: [SUM(<orders.\"amount\">, MasterData1)]"));
        TfrxComponent* pageFooter = band("TfrxPageFooter");
        text(pageFooter, 0, 300, QStringLiteral("Page [Page#] of [TotalPages#]"));
        {
            // The text editor with what the text prints over the first record.
            ModalWatcher watcher([&](QWidget* w) {
                if (auto* d = qobject_cast<MemoEditorDialog*>(w)) {
                    d->editor()->moveCursor(QTextCursor::End);
                    d->editor()->insertPlainText(QStringLiteral(" for [orders.\"customer\"]"));
                    save(d, "guide-text-editor");
                    d->reject();
                }
            });
            // The data band's child at index 2 is opened in the text editor; rejecting after the
            // picture leaves it unchanged.
            canvas.editText(master->Objects(2));
        }
        {
            ModalWatcher watcher([&](QWidget* w) {
                auto* d = qobject_cast<tools::VariablesDialog*>(w);
                if (!d) return;
                d->addCategory(QStringLiteral("Taxes"));
                d->addVariable(QStringLiteral("VAT"), QStringLiteral("0.25"));
                // Gross refers to VAT by name and to the amount field, so the picture shows a
                // variable built on another.
                d->addVariable(QStringLiteral("Gross"), QStringLiteral("<orders.\"amount\"> * (1 + VAT)"));
                save(d, "guide-variables");
                d->accept();
            });
            form.FindAction(QStringLiteral("actReportVariables"))->trigger();
        }

        canvas.setSelectedObjects({heading});
        // The font size is typed into the tool bar's combo, and Return commits it to the selected
        // heading.
        form.findChild<tools::FormatToolBar*>()->fontSize()->setEditText(QStringLiteral("16"));
        QTest::keyClick(form.findChild<tools::FormatToolBar*>()->fontSize()->lineEdit(), Qt::Key_Return);
        form.FindAction(QStringLiteral("actBold"))->trigger();
        // Both summary memos get full frames and right alignment together.
        canvas.setSelectedObjects({summary->Objects(0), summary->Objects(1)});
        form.FindAction(QStringLiteral("actFrameAll"))->trigger();
        form.FindAction(QStringLiteral("actTextRight"))->trigger();
        save(&form, "guide-window");
        // Unites the geometry of the format and alignment tool bars; if neither is found, the
        // rectangle stays null and save grabs the whole window.
        const QList<QToolBar*> bars = form.findChildren<QToolBar*>();
        QRect barArea;
        for (QToolBar* b : bars)
            if (b->objectName() == u"FormatToolBar" || b->objectName() == u"AlignToolBar")
                barArea |= b->geometry();
        save(&form, "guide-toolbars", barArea);
        // The object tree dock is raised so it is in front if it shares a tab with another dock,
        // and a data band child is selected so the tree has a highlighted row.
        form.findChild<QDockWidget*>(QStringLiteral("ObjectTreeDock"))->raise();
        canvas.setSelectedObjects({master->Objects(1)});
        save(form.findChild<QDockWidget*>(QStringLiteral("ObjectTreeDock")), "guide-object-tree");
        {
            ModalWatcher watcher([&](QWidget* w) {
                auto* preview = qobject_cast<PreviewDialog*>(w);
                if (!preview) return;
                // Waits up to two minutes for the preview to finish rendering before fitting it to
                // width and taking the picture.
                EXPECT_TRUE(QTest::qWaitFor([&] { return !preview->isRendering(); }, 120000));
                preview->fitWidth();
                save(preview, "guide-preview");
                preview->accept();
            });
            form.FindAction("actPreview")->trigger();
        }
        // Saved before the guide window opens, so the run ends with the finished report on disk.
        form.Save();
        form.ShowUserGuide();
        save(form.findChild<tools::UserGuideWindow*>(), "guide-help");
    });
}

} // namespace
