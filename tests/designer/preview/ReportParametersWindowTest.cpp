// Report > Data Connection...: the report parameters' values ("variables" of the data
// configuration) edited in the dialog's table, saved with the configuration and printed by the
// preview.
#include "../DesignerTestSupport.h"
#include "designer/TfrxDesignerForm.h"
#include "designer/connection/DataConnectionDialog.h"
#include "designer/connection/ReportParametersEditor.h"
#include "designer/preview/PreviewDialog.h"
#include "designer/preview/PreviewRenderJob.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The heading prints the Title and Rate parameters side by side, so the preview text shows which
// saved values reached the report.
const char kReport[] = R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<TfrxReport Version="6.2.1">
  <TfrxDataPage Name="Data" Height="1000" Left="0" Top="0" Width="1000"/>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="ReportTitle1" Height="40" Left="0" Top="18.89765" Width="718.1107">
      <TfrxMemoView Name="Heading" Left="0" Top="0" Width="400" Height="20" Text="[Title] / [Rate]"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>
)";

// A failed open ends only this helper; the caller goes on, with the fatal failure recorded.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Reads the configuration's "variables" object. A missing file or a missing key gives an empty
// object.
QJsonObject Variables(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object().value(u"variables").toObject();
}

// Gives each row as "name=value" from columns 0 and 1, in table order. Both cells must exist in
// every row.
QStringList Rows(const QTableWidget& table) {
    QStringList out;
    for (int row = 0; row < table.rowCount(); ++row)
        out << table.item(row, 0)->text() + u'=' + table.item(row, 1)->text();
    return out;
}

// Runs the dialog through the designer's menu command, handing it to Edit.
void EditConnection(TfrxDesignerForm& form, const std::function<void(DataConnectionDialog&)>& Edit) {
    bool shown = false;
    ModalWatcher watcher([&](QWidget* w) {
        auto* d = qobject_cast<DataConnectionDialog*>(w);
        if (!d) return;
        shown = true;
        Edit(*d);
    });
    form.FindAction("actDataConnection")->trigger();
    EXPECT_TRUE(shown);
}

// Test mode keeps the settings the designer writes out of the user's own locations.
class ReportParametersWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QStandardPaths::setTestModeEnabled(true); }
};

// Rows read from the configuration, one added, one removed, one kept: the file holds what the
// table shows (an unchanged number stays a number), and the preview prints the new value.
TEST_F(ReportParametersWindow, ValuesEditedInTheTableAreSavedAndPrinted) {
    QTemporaryDir dir;
    const QString report = dir.filePath("monthly.fr3");
    WriteFile(report, kReport);
    const QString config = dir.filePath("monthly.data.json");
    // Rate is stored as a JSON number, and the test later checks it is still a number after the
    // dialog saves.
    WriteFile(config,
              R"({"connections": [], "tables": [], "variables": {"Period": "2024-01", "Rate": 1.5}})");

    ScriptedDialogs dialogs;
    RunDesigner({report}, dialogs, [&](TfrxDesignerForm& form, TDesignerDM&) {
        EditConnection(form, [&](DataConnectionDialog& d) {
            connection::ReportParametersEditor& editor = *d.parameters();
            QTableWidget& table = *editor.table();
            EXPECT_EQ(Rows(table), QStringList({"Period=2024-01", "Rate=1.5"}));
            // Remove stays disabled until a row is selected. Selecting row 0 and removing it drops
            // Period; adding a row then brings the table back to 2 rows.
            EXPECT_FALSE(editor.removeButton()->isEnabled());
            table.selectRow(0);
            ASSERT_TRUE(editor.removeButton()->isEnabled());
            QTest::mouseClick(editor.removeButton(), Qt::LeftButton);
            QTest::mouseClick(editor.addButton(), Qt::LeftButton);
            ASSERT_EQ(table.rowCount(), 2);
            // The name is typed with spaces around it, and is saved as "Title" without them.
            table.item(1, 0)->setText(QStringLiteral(" Title "));
            table.item(1, 1)->setText(QStringLiteral("Monthly sales"));
            // An unnamed row is left out.
            QTest::mouseClick(editor.addButton(), Qt::LeftButton);
            // Fits a 1366 x 768 screen with its frame.
            EXPECT_LE(d.height(), 700);
            EXPECT_LE(d.width(), 1300);
            if (const QString shots = qEnvironmentVariable("ORLINDE_SCREENSHOT_DIR"); !shots.isEmpty()) {
                QDir().mkpath(shots);
                d.show();
                QCoreApplication::processEvents();
                EXPECT_TRUE(d.grab().save(shots + QStringLiteral("/data-connection-parameters.png")));
            }
            d.accept();
        });
        const QJsonObject saved = Variables(config);
        // Period was removed, and the last row added has no name, so neither is saved. JSON object
        // keys come back sorted, giving Rate before Title.
        EXPECT_EQ(saved.keys(), QStringList({"Rate", "Title"}));
        EXPECT_TRUE(saved.value(u"Rate").isDouble());
        EXPECT_EQ(saved.value(u"Title").toString(), QStringLiteral("Monthly sales"));

        // A name given twice (in any case) is refused and the file is left as it was.
        dialogs.errors.clear();
        EditConnection(form, [&](DataConnectionDialog& d) {
            connection::ReportParametersEditor& editor = *d.parameters();
            editor.addRow();
            const int row = editor.table()->rowCount() - 1;
            // "title" clashes with the existing "Title". accept() refuses it with an error and
            // leaves the dialog open, and reject() then closes it without writing anything.
            editor.table()->item(row, 0)->setText(QStringLiteral("title"));
            d.accept();
            EXPECT_TRUE(d.isVisible());
            d.reject();
        });
        ASSERT_EQ(dialogs.errors.size(), 1) << dialogs.errors.join('|').toStdString();
        EXPECT_TRUE(dialogs.errors.front().contains("title")) << dialogs.errors.front().toStdString();
        EXPECT_EQ(Variables(config), saved);

        QStringList texts;
        ModalWatcher watcher([&](QWidget* w) {
            auto* preview = qobject_cast<PreviewDialog*>(w);
            if (!preview) return;
            // A fresh render may be slow on a loaded machine, so the wait allows up to two
            // minutes.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !preview->isRendering(); }, 120000));
            // Every text item of every rendered page is collected, so the heading can be checked
            // by its full printed string.
            for (const auto& p : preview->job()->pages())
                for (const auto& item : p.items)
                    if (const auto* t = std::get_if<render::TextItem>(&item.content)) texts << t->text;
            preview->accept();
        });
        form.FindAction("actPreview")->trigger();
        EXPECT_TRUE(texts.contains(QStringLiteral("Monthly sales / 1.5"))) << texts.join(u'|').toStdString();
    });
}

} // namespace
