/*
 * Window tests for the data-trust rules. The first test covers a data configuration shipped beside
 * a report: it may read files outside the report's folder only after the user allows it in Data
 * Connection, and that choice and the statement timeout go to the user's settings rather than into
 * the configuration file. The second test drives the desktop dialog service's server approval
 * question and password prompt. Each modal window that a triggered action opens is handled inside
 * a ModalWatcher callback. Preview texts are collected from the render job's prepared pages.
 */
#include "../DesignerTestSupport.h"
#include "designer/DesktopDialogService.h"
#include "designer/TfrxDesignerForm.h"
#include "designer/connection/DataConnectionDialog.h"
#include "designer/preview/PreviewDialog.h"
#include "designer/preview/PreviewRenderJob.h"
#include "render/DataTrust.h"
#include "render/PostgresDataProvider.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Creates the parent folders first, so a path such as outside/Kupci.csv can be written into a
// fresh temporary folder; the ASSERT ends only this helper, not the calling test.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Grabs just this widget, not its whole window, and writes nothing unless the screenshot directory
// variable is set.
void Shot(QWidget* w, const QString& name) {
    const QString dir = qEnvironmentVariable("ORLINDE_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->grab().save(dir + u'/' + name + QStringLiteral(".png")));
}

// The texts the preview drew once its render finished, or its status when nothing rendered.
QStringList PreviewTexts(TfrxDesignerForm& form, QString* status, const QString& shot) {
    // Filled inside the watcher callback while the preview is modal, then returned once the
    // triggered action comes back.
    QStringList texts;
    ModalWatcher watcher([&](QWidget* w) {
        auto* preview = qobject_cast<PreviewDialog*>(w);
        if (!preview) return;
        // Waits up to 120000 ms for the render to finish before reading status and pages.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !preview->isRendering(); }, 120000));
        QCoreApplication::processEvents();
        *status = preview->statusText();
        Shot(preview, shot);
        for (const auto& p : preview->job()->pages())
            for (const auto& item : p.items)
                if (const auto* t = std::get_if<render::TextItem>(&item.content)) texts << t->text;
        // Accepting closes the modal preview, which lets the triggered action return.
        preview->accept();
    });
    form.FindAction("actPreview")->trigger();
    return texts;
}

class DataTrustWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QStandardPaths::setTestModeEnabled(true); }
    void SetUp() override {
        // Cleared both before and after each test, so a trust choice or timeout saved by one test
        // never carries into the next.
        QSettings(QSettings::IniFormat, QSettings::UserScope, "Orlinde", "data-trust").clear();
    }
    void TearDown() override {
        QSettings(QSettings::IniFormat, QSettings::UserScope, "Orlinde", "data-trust").clear();
    }
};

// A configuration that came with a report reads outside the report's folder only once the user
// ticks it in Data Connection; the choice lives in the user's settings, not in the report's files.
TEST_F(DataTrustWindow, ReadingOutsideTheFolderIsTheUsersChoiceKeptInTheirSettings) {
    QTemporaryDir dir;
    const QString report = dir.filePath("bundle/kupci.fr3");
    QDir().mkpath(dir.filePath("bundle"));
    // The report sits in its own bundle folder, so the configuration's "../outside" points to a
    // sibling folder beyond the report's folder.
    ASSERT_TRUE(QFile::copy(Fixture("kupci.fr3"), report));
    WriteFile(dir.filePath("outside/Kupci.csv"), "Naziv,Grad\nOutside Ana,Split\n");
    const QByteArray config = R"({"connections": [{"name": "files", "driver": "csv", "folder": "../outside"}],
                                  "tables": [{"name": "Kupci", "connection": "files"}]})";
    WriteFile(dir.filePath("bundle/kupci.data.json"), config);

    RunDesigner({report}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        QString status;
        // No trust has been granted yet, so the outside row must be missing and the status must
        // give the reason.
        EXPECT_FALSE(PreviewTexts(form, &status, "preview-outside-refused").contains("Outside Ana"));
        EXPECT_TRUE(status.contains("outside the report's folder")) << status.toStdString();

        // Set inside the callback; the ASSERT below fails the test if the dialog never opened, so
        // the checks inside the callback cannot be skipped silently.
        bool configured = false;
        {
            ModalWatcher watcher([&](QWidget* w) {
                auto* d = qobject_cast<DataConnectionDialog*>(w);
                ASSERT_NE(d, nullptr);
                configured = true;
                d->resize(900, 860);
                // Starts unticked and with the default timeout because SetUp emptied the settings.
                EXPECT_FALSE(d->readAnywhere()->isChecked());
                EXPECT_EQ(d->statementTimeout()->value(), render::DataTrust::kDefaultStatementTimeout);
                d->tableList()->setCurrentRow(0);
                // The first test run, before ticking, reports the refusal; the run after ticking
                // and setting the timeout to 15 must return exactly one row.
                d->test();
                EXPECT_TRUE(d->resultText().contains("outside the report's folder"))
                    << d->resultText().toStdString();
                Shot(d, "data-connection-outside");
                d->readAnywhere()->setChecked(true);
                d->statementTimeout()->setValue(15);
                d->test();
                ASSERT_EQ(d->resultGrid()->rowCount(), 1) << d->resultText().toStdString();
                EXPECT_EQ(d->resultGrid()->item(0, 0)->text(), QStringLiteral("Outside Ana"));
                Shot(d, "data-connection-trust");
                d->accept();
            });
            form.FindAction("actDataConnection")->trigger();
        }
        ASSERT_TRUE(configured);
        // After the dialog is accepted, the choice is looked up by the report's path and the
        // timeout reads back as 15.
        EXPECT_TRUE(render::DataTrust::reportMayReadAnywhere(report));
        EXPECT_EQ(render::DataTrust::userStatementTimeout(), 15);
        QFile written(dir.filePath("bundle/kupci.data.json"));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray json = written.readAll();
        EXPECT_TRUE(json.contains("../outside"));
        // The configuration file keeps its folder entry but gains nothing that looks like the
        // trust choice or the timeout; the fragments leave out the first letter so either
        // capitalisation matches.
        EXPECT_FALSE(json.contains("nywhere") || json.contains("imeout") || json.contains("rust"))
            << json.toStdString();

        // With trust granted, the same preview now shows the row from the outside file.
        EXPECT_TRUE(PreviewTexts(form, &status, "preview-outside-allowed").contains("Outside Ana"))
            << status.toStdString();
    });
}

// Before the user's saved password goes to a server only a configuration names, the designer
// asks, naming the server; the default answer keeps it.
TEST_F(DataTrustWindow, ApprovingAServerIsAskedNamingIt) {
    // Only a running designer is needed; the form itself is not used.
    RunDesigner({Fixture("kupci.fr3")}, [&](TfrxDesignerForm&, TDesignerDM&) {
        designer::DesktopDialogService desktop; // what the program hands its windows
        render::DataConnectionConfig server{"db", "postgresql", "shop", {}, "db.example.net",
                                            5433, "ana",        {}};
        // Runs once answering No and once answering Yes; in both runs No must be the default
        // button, so pressing Enter refuses.
        for (const bool yes : {false, true}) {
            QString text;
            ModalWatcher watcher([&](QWidget* w) {
                auto* box = qobject_cast<QMessageBox*>(w);
                ASSERT_NE(box, nullptr);
                text = box->text();
                EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::No));
                if (yes) Shot(box, "approve-database-server");
                box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
            });
            // The returned answer must match the button that was clicked, and the question must
            // name the server as host:port.
            EXPECT_EQ(desktop.approveDatabaseServer(server), yes);
            EXPECT_TRUE(text.contains("db.example.net:5433")) << text.toStdString();
        }
        // A server that refused asks for the password, naming user, server and database, with
        // the server's words; cancelling gives none.
        QString asked;
        // The password prompt must hide what is typed; rejecting it makes databasePassword return
        // no value.
        ModalWatcher watcher([&](QWidget* w) {
            auto* input = qobject_cast<QInputDialog*>(w);
            ASSERT_NE(input, nullptr);
            asked = input->labelText();
            EXPECT_EQ(input->textEchoMode(), QLineEdit::Password);
            Shot(input, "database-password");
            input->reject();
        });
        EXPECT_EQ(desktop.databasePassword(server, "password authentication failed"), std::nullopt);
        // The label must name user@server/database and quote the server's own error text.
        EXPECT_TRUE(asked.contains("ana@db.example.net/shop")) << asked.toStdString();
        EXPECT_TRUE(asked.contains("password authentication failed")) << asked.toStdString();
    });
}

} // namespace
