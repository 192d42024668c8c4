// Run by hand to look at the windows: ORLINDE_SCREENSHOT_DIR=/tmp/shots designer_screenshots
// writes one PNG per window.
#include "../support/TestFiles.h"
#include "DesignerTestSupport.h"
#include "PictureTestSupport.h"
#include "canvas/CanvasTestSupport.h"
#include "designer/DesktopDialogService.h"
#include "designer/LoadErrorBox.h"
#include "designer/PageSetupDialog.h"
#include "designer/ReportDataDialog.h"
#include "designer/ReportOptionsDialog.h"
#include "designer/TfrxDesignerForm.h"
#include "designer/canvas/ObjectInspector.h"
#include "designer/canvas/PageCanvas.h"
#include "designer/canvas/PageLayout.h"
#include "designer/code/CodeFindBar.h"
#include "designer/code/ScriptPage.h"
#include "report/Report.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

TEST(Screenshots, DesignerWindowAndItsDialogs) {
    const QString dir = qEnvironmentVariable("ORLINDE_SCREENSHOT_DIR");
    // Every test here is skipped unless ORLINDE_SCREENSHOT_DIR is set. mkpath creates the
    // directory and any missing parents, and it succeeds when they already exist.
    if (dir.isEmpty()) GTEST_SKIP() << "set ORLINDE_SCREENSHOT_DIR to take screenshots";
    QDir().mkpath(dir);
    // Shows the widget and processes events so that it is laid out and painted before the grab,
    // then writes dir/name.png and expects the write to succeed.
    auto save = [&dir](QWidget* w, const char* name) {
        w->show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->grab().save(dir + u'/' + QString::fromLatin1(name) + QStringLiteral(".png")));
    };
    RunDesigner({ExampleReport()}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        form.resize(1400, 900);
        save(&form, "designer");
        form.SetCurrentPage(0);
        // Page 0 is the data page; page 1 is the first report page and is made current again
        // before the dialogs.
        save(&form, "designer-data-page");
        form.SetCurrentPage(1);
        {
            // Each dialog lives in its own block, so it is destroyed before the next one is shot.
            designer::ReportDataDialog data(form.Report(), &form);
            save(&data, "report-data");
        }
        {
            designer::ReportOptionsDialog options(form.Report(), &form);
            save(&options, "report-options");
        }
        {
            // The returned box is owned by the unique_ptr and deleted at the end of the block.
            std::unique_ptr<QMessageBox> box(CreateLoadErrorBox(&form, {"Unexpected end of file at line 5"}));
            save(box.get(), "load-error");
        }
        {
            // The box a failed command ends in, as the program's dialogs show it.
            designer::DesktopDialogService desktop;
            ModalWatcher watcher([&](QWidget* w) { save(w, "error"); });
            desktop.showError(&form, QStringLiteral("The data page cannot be deleted"));
            // Exactly one window must have appeared while showError ran, the one the callback
            // shot.
            EXPECT_EQ(watcher.seen().size(), 1u);
        }
    });
}

// The property inspector for a text, a band and the page, and the Page Setup dialog.
TEST(Screenshots, InspectorAndPageSetup) {
    const QString dir = qEnvironmentVariable("ORLINDE_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "set ORLINDE_SCREENSHOT_DIR to take screenshots";
    QDir().mkpath(dir);
    RunDesigner({ExampleReport()}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        form.resize(1400, 900);
        form.SetCurrentPage(1);
        auto* inspector = form.findChild<ObjectInspector*>();
        // The dock is grabbed instead of the whole form, so the images show only the inspector.
        auto* dock = form.findChild<QDockWidget*>(QStringLiteral("InspectorDock"));
        ASSERT_TRUE(inspector && dock);
        auto shoot = [&](TfrxComponent* o, const char* name) {
            // A null object gives an empty selection, which is shot as the page's inspector.
            form.Canvas()->setSelectedObjects(o ? QList<TfrxComponent*>{o} : QList<TfrxComponent*>{});
            QCoreApplication::processEvents();
            EXPECT_TRUE(dock->grab().save(dir + u'/' + QString::fromLatin1(name) + QStringLiteral(".png")));
        };
        TfrxComponent *memo = nullptr, *band = nullptr;
        // Only the first memo and the first master band found are kept. If either is missing, its
        // shot is taken with an empty selection.
        form.Report()->Pages(1)->ForEachDescendant([&](TfrxComponent* o) {
            if (!memo && o->RawElementName() == "TfrxMemoView") memo = o;
            if (!band && o->RawElementName() == "TfrxMasterData") band = o;
            return true;
        });
        shoot(memo, "inspector-memo");
        shoot(band, "inspector-band");
        shoot(nullptr, "inspector-page");
        EXPECT_TRUE(form.grab().save(dir + QStringLiteral("/designer-page-selected.png")));
        // The dialog gets the canvas unit, so its fields use the same unit as the canvas.
        PageSetupDialog setup(form.Report()->Pages(1), form.Canvas()->unit(), &form);
        setup.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(setup.grab().save(dir + QStringLiteral("/page-setup.png")));
    });
}

TEST(Screenshots, CodeTab) {
    const QString dir = qEnvironmentVariable("ORLINDE_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "set ORLINDE_SCREENSHOT_DIR to take screenshots";
    QDir().mkpath(dir);
    RunDesigner({Fixture("script.fr3")}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        form.resize(1400, 900);
        form.ShowCode();
        form.CodeTab()->revealFirstHandler();
        form.CodeTab()->replaceAction()->trigger();
        // Typing a search word fills the find bar that the replace action opened, so the shot
        // shows it in use.
        form.CodeTab()->findBar()->findEdit()->setText(QStringLiteral("Total"));
        QCoreApplication::processEvents();
        EXPECT_TRUE(form.grab().save(dir + QStringLiteral("/designer-code.png")));
    });
}

// Report > Preview Locale..., with the list of locales open.
TEST(Screenshots, PreviewLocale) {
    const QString dir = qEnvironmentVariable("ORLINDE_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "set ORLINDE_SCREENSHOT_DIR to take screenshots";
    QDir().mkpath(dir);
    bool shown = false;
    // The watcher is made before RunDesigner, so it is in place when the action opens the input
    // dialog; the prompt is rejected so that the action ends.
    ModalWatcher watcher([&](QWidget* w) {
        auto* prompt = qobject_cast<QInputDialog*>(w);
        if (!prompt) return;
        shown = true;
        EXPECT_TRUE(prompt->grab().save(dir + QStringLiteral("/preview-locale.png")));
        prompt->reject();
    });
    RunDesigner({ExampleReport()}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        form.FindAction(QStringLiteral("actPreviewLocale"))->trigger();
    });
    // Fails if the locale prompt never appeared.
    EXPECT_TRUE(shown);
}

// The password prompt of a protected report named on the command line, before the window.
TEST(Screenshots, PasswordPromptAtStart) {
    const QString dir = qEnvironmentVariable("ORLINDE_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "set ORLINDE_SCREENSHOT_DIR to take screenshots";
    QDir().mkpath(dir);
    QTemporaryDir temp;
    const QString path = temp.filePath("secret.fr3");
    // The first run saves a password-protected copy of the fixture to a temporary path.
    // ReportChanged tells the form that the options changed before SaveAs.
    RunDesigner({Fixture("kupci.fr3")}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        form.Report()->SetPassword("tajna");
        form.ReportChanged("Options");
        form.SaveAs(path);
    });
    // The second run fills in the password and grabs the prompt before accepting it.
    ModalWatcher watcher([&](QWidget* w) {
        auto* prompt = qobject_cast<QInputDialog*>(w);
        if (!prompt) return;
        prompt->setTextValue(QStringLiteral("tajna"));
        EXPECT_TRUE(prompt->grab().save(dir + QStringLiteral("/password-at-start.png")));
        prompt->accept();
    });
    ScriptedDialogs dialogs;
    designer::DesktopDialogService desktop;
    // The password request goes to the desktop service, so the input dialog is really shown, with
    // the active window as its parent, and the watcher can shoot it.
    dialogs.password = [&] { return desktop.reportPassword(QApplication::activeWindow()); };
    RunDesigner({path}, dialogs, [&](TfrxDesignerForm& form, TDesignerDM&) {
        // Finding this object shows that the protected report opened with the password.
        EXPECT_NE(form.Report()->FindObject("Naziv"), nullptr);
    });
}

// Texts of Cyrillic and Arabic-script ANSI templates in the window and the inspector.
TEST(Screenshots, CyrillicAndArabicAnsiTexts) {
    const QString dir = qEnvironmentVariable("ORLINDE_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "set ORLINDE_SCREENSHOT_DIR to take screenshots";
    QDir().mkpath(dir);
    RunDesigner({testfiles::fixture("charsets.fr3")}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        form.resize(1280, 800);
        form.show();
        // Clicking the Arabic text selects it, so the inspector shows its text next to the canvas.
        canvastest::click(*form.Canvas(), canvas::pageRect(form.Report()->FindObject("Arabic")).center());
        QCoreApplication::processEvents();
        EXPECT_TRUE(form.grab().save(dir + QStringLiteral("/charsets.png")));
    });
}

// A picture just loaded by double-clicking it, with the inspector's Picture row open.
TEST(Screenshots, PictureLoadedWithItsInspectorRow) {
    const QString dir = qEnvironmentVariable("ORLINDE_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "set ORLINDE_SCREENSHOT_DIR to take screenshots";
    QDir().mkpath(dir);
    QTemporaryDir temp;
    const QString png = temp.filePath("quarters.png");
    // Scaled ten times, so the four coloured quarters are easy to see in the shot.
    ASSERT_TRUE(picturetest::Quarters().scaled(160, 120).save(png, "PNG"));
    RunDesigner({testfiles::fixture("pictures.fr3")}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        form.resize(1280, 800);
        form.show();
        ModalWatcher watcher(picturetest::ChooseFile(png));
        picturetest::DoubleClick(*form.Canvas(),
                                 canvas::pageRect(form.Report()->FindObject("Picture1")).center());
        ObjectInspector& inspector = *form.findChild<ObjectInspector*>();
        // Opens the editor of the Picture row, so the shot shows the row in use.
        inspector.edit("Picture", "Picture");
        QCoreApplication::processEvents();
        EXPECT_TRUE(form.grab().save(dir + QStringLiteral("/picture-loaded.png")));
    });
}

// The warning after saving a file that has another hard link.
TEST(Screenshots, SaveWarning) {
    const QString dir = qEnvironmentVariable("ORLINDE_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "set ORLINDE_SCREENSHOT_DIR to take screenshots";
    QDir().mkpath(dir);
    QTemporaryDir temp;
    const QString path = temp.filePath("report.fr3"), other = temp.filePath("other-name.fr3");
    ASSERT_TRUE(QFile::copy(Fixture("kupci.fr3"), path));
    // link gives the copied file a second name on the same file system and returns 0 on success;
    // this is the case that makes saving warn.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    RunDesigner({path}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        // A change is made and reported to the form, so Save has something to write.
        SetMemoText(form, "Napomena", QStringLiteral("changed"));
        form.ReportChanged("Text");
        form.FindAction("actSave")->trigger();
        // The warning box is looked up by object name among the form's children after Save,
        // grabbed, then closed so the run can end.
        auto* box = form.findChild<QMessageBox*>("SaveWarningBox");
        ASSERT_NE(box, nullptr);
        QCoreApplication::processEvents();
        EXPECT_TRUE(box->grab().save(dir + QStringLiteral("/save-warning.png")));
        box->close();
    });
}

} // namespace
