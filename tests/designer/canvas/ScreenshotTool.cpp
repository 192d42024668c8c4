// Writes pictures of the canvas for looking at: set ORLINDE_SCREENSHOT_DIR to a folder.
// Without it the test does nothing.
#include "CanvasTestSupport.h"
#include "MemoEditorDialog.h"
#include "ObjectInspector.h"
#include "PageCanvas.h"
#include "PageLayout.h"
#include "PageScene.h"

#include <QApplication>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace canvastest;

// The test is skipped unless the screenshot folder is set. Each page of each report is drawn on a
// new 1000 × 800 canvas and saved into that folder as the base name followed by _p and the page
// index.
TEST(Screenshots, CorpusPages) {
    const QString dir = screenshotDir();
    if (dir.isEmpty()) GTEST_SKIP() << "ORLINDE_SCREENSHOT_DIR not set";
    // Names from the corpus folder, or else our fixtures.
    QStringList files;
    // The list holds comma-separated names relative to the corpus folder, and empty entries are
    // skipped. When no name is given, every fixture file is drawn.
    for (const QString& name :
         qEnvironmentVariable("ORLINDE_SCREENSHOT_FILES").split(u',', Qt::SkipEmptyParts))
        files << testfiles::corpusDir() + u'/' + name;
    if (files.isEmpty()) files = testfiles::fixtureFiles();
    for (const QString& name : files) {
        const auto report = loadReport(name);
        for (int i = 0; i < report->PagesCount(); ++i) {
            PageCanvas canvas;
            canvas.resize(1000, 800);
            canvas.setPage(report.get(), report->Pages(i));
            canvas.show();
            // Pages that carry ClientWidth are fitted whole; all others are fitted to their width.
            if (report->Pages(i)->HasProp(u"ClientWidth"))
                canvas.fitPage();
            else
                canvas.fitWidth();
            // Pending events run so that the canvas is laid out and painted before it is grabbed.
            QApplication::processEvents();
            canvas.grab().save(dir + u'/' + QFileInfo(name).completeBaseName() +
                               QStringLiteral("_p%1.png").arg(i));
        }
    }
}

// A report being built: bands, fields dropped from the data tree, a title, a selection,
// with the inspector beside the page; then the text editor of one text object.
TEST(Screenshots, ReportBeingBuilt) {
    const QString dir = screenshotDir();
    if (dir.isEmpty()) GTEST_SKIP() << "ORLINDE_SCREENSHOT_DIR not set";
    // owner is declared before report, so report is destroyed first. The data set is created with
    // owner, and its three field names are assigned directly.
    TComponent owner;
    auto* orders = new TfrxUserDataSet(&owner);
    orders->SetName(QStringLiteral("Narudzbe"));
    orders->Fields() = {QStringLiteral("Kupac"), QStringLiteral("Datum"), QStringLiteral("Iznos")};
    TfrxReport report;
    // Clear and then EnsureDesignPages give an empty report with design pages. The last of those
    // pages is the one drawn on.
    report.Clear();
    report.EnsureDesignPages();
    report.AddDataSet(orders);
    TfrxPage* page = report.Pages(report.PagesCount() - 1);

    QSplitter window;
    window.resize(1400, 860);
    auto* canvas = new PageCanvas(&window);
    auto* inspector = new ObjectInspector(&window);
    window.addWidget(canvas);
    window.addWidget(inspector);
    // The widths 1040 and 360 add up to the window's 1400 pixels.
    window.setSizes({1040, 360});
    canvas->connectInspector(inspector);
    canvas->setPage(&report, page);
    window.show();

    // Each band is inserted with an empty rectangle, so insertAt alone decides where it goes.
    canvas->insertAt(QStringLiteral("TfrxReportTitle"), {});
    canvas->insertAt(QStringLiteral("TfrxPageHeader"), {});
    TfrxComponent* master = canvas->insertAt(QStringLiteral("TfrxMasterData"), {});
    canvas->insertAt(QStringLiteral("TfrxPageFooter"), {});
    const QPointF m = canvas::pageRect(master).topLeft();
    // Each drop gives the data set and field separated by a newline. They land 2 pixels below the
    // master band's top, at 8, 260 and 480 pixels from its left.
    canvas->dropDataField("Narudzbe\nKupac", m + QPointF(8, 2));
    canvas->dropDataField("Narudzbe\nDatum", m + QPointF(260, 2));
    canvas->dropDataField("Narudzbe\nIznos", m + QPointF(480, 2));
    TfrxComponent* title = report.FindObject(QStringLiteral("ReportTitle1"));
    // The heading spans the title band's full width, 30 pixels tall, starting 4 pixels below the
    // band's top.
    TfrxComponent* heading = canvas->insertAt(QStringLiteral("TfrxMemoView"),
                                              QRectF(canvas::pageRect(title).topLeft() + QPointF(0, 4),
                                                     QSizeF(canvas::pageRect(title).width(), 30)));
    canvas::edit::setMemoText(heading, QStringLiteral("Pregled narudžbi po kupcima"));
    // Font.Height -24 is 24 × 72 / 96 = 18 pt, and Font.Style 1 is bold.
    heading->SetProp(QStringLiteral("Font.Height"), QStringLiteral("-24"));
    heading->SetProp(QStringLiteral("Font.Style"), QStringLiteral("1"));
    heading->SetProp(QStringLiteral("HAlign"), QStringLiteral("haCenter"));
    // iznos is used without a check, so this step relies on the third dropped field being named
    // Memo3.
    TfrxComponent* iznos = report.FindObject(QStringLiteral("Memo3"));
    // 15 sets the four lowest bits, which include Left 1 and Bottom 8 as the inspector tests show.
    iznos->SetProp(QStringLiteral("Frame.Typ"), QStringLiteral("15"));
    iznos->SetProp(QStringLiteral("HAlign"), QStringLiteral("haRight"));
    // The SetProp calls write straight to the components, so the canvas is refreshed before it is
    // drawn.
    canvas->refresh();
    canvas->setSelectedObjects({iznos});
    canvas->setZoom(1.25);
    // The view centres 80 pixels above the master band's centre, so the title and header bands
    // stay in sight.
    canvas->view()->centerOn(canvas::pageRect(master).center() - QPointF(0, 80));
    QApplication::processEvents();
    window.grab().save(dir + QStringLiteral("/built_report.png"));
    inspector->grab().save(dir + QStringLiteral("/inspector.png"));

    MemoEditorDialog editor;
    editor.setTargetName(iznos->Name());
    // The provider lists the data sets and fields that the dialog's field tree offers. Kupci
    // exists only here, not in the report.
    editor.setFieldProvider([] {
        return QList<QPair<QString, QStringList>>{
            {QStringLiteral("Narudzbe"),
             {QStringLiteral("Kupac"), QStringLiteral("Datum"), QStringLiteral("Iznos")}},
            {QStringLiteral("Kupci"),
             {QStringLiteral("Naziv"), QStringLiteral("OIB"), QStringLiteral("Adresa")}}};
    });
    editor.setText(QStringLiteral("Ukupno: "));
    // The cursor moves to the end so that the inserted field follows "Ukupno: ".
    editor.editor()->moveCursor(QTextCursor::End);
    editor.insertField(QStringLiteral("Narudzbe"), QStringLiteral("Iznos"));
    // This selects the third child of the first top-level item, which is Iznos if the tree keeps
    // the provider's order.
    editor.fieldTree()->setCurrentItem(editor.fieldTree()->topLevelItem(0)->child(2));
    editor.show();
    QApplication::processEvents();
    editor.grab().save(dir + QStringLiteral("/text_editor.png"));
}
