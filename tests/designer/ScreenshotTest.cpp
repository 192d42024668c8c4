// Run by hand to look at the windows: ORLINDE_SHOTS_DIR=/tmp/shots designer_window_test
// --gtest_filter='Screenshots.*' writes one PNG per window.
#include "DesignerTestSupport.h"
#include "designer/LoadErrorBox.h"
#include "designer/ReportDataDialog.h"
#include "designer/ReportOptionsDialog.h"
#include "designer/TfrxDesignerForm.h"
#include "designer/code/CodeFindBar.h"
#include "designer/code/ScriptPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(Screenshots, DesignerWindowAndItsDialogs) {
    const QString dir = qEnvironmentVariable("ORLINDE_SHOTS_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "set ORLINDE_SHOTS_DIR to take screenshots";
    QDir().mkpath(dir);
    auto save = [&dir](QWidget* w, const char* name) {
        w->show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->grab().save(dir + u'/' + QString::fromLatin1(name) + QStringLiteral(".png")));
    };
    RunDesigner({ExampleReport()}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        form.resize(1400, 900);
        save(&form, "designer");
        form.SetCurrentPage(0);
        save(&form, "designer-data-page");
        form.SetCurrentPage(1);
        {
            TReportDataDialog data(form.Report(), &form);
            save(&data, "report-data");
        }
        {
            TReportOptionsDialog options(form.Report(), &form);
            save(&options, "report-options");
        }
        {
            std::unique_ptr<QMessageBox> box(CreateLoadErrorBox(&form, {"Unexpected end of file at line 5"}));
            save(box.get(), "load-error");
        }
    });
}

TEST(Screenshots, CodeTab) {
    const QString dir = qEnvironmentVariable("ORLINDE_SHOTS_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "set ORLINDE_SHOTS_DIR to take screenshots";
    QDir().mkpath(dir);
    RunDesigner({Fixture("script.fr3")}, [&](TfrxDesignerForm& form, TDesignerDM&) {
        form.resize(1400, 900);
        form.ShowCode();
        form.CodeTab()->revealFirstHandler();
        form.CodeTab()->replaceAction()->trigger();
        form.CodeTab()->findBar()->findEdit()->setText(QStringLiteral("Total"));
        QCoreApplication::processEvents();
        EXPECT_TRUE(form.grab().save(dir + QStringLiteral("/designer-code.png")));
    });
}

} // namespace
