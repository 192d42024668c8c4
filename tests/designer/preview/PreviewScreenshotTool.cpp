/*
 * Takes screenshots by hand and is skipped unless the screenshot directory variable is set; it
 * also needs the corpus. Each chosen template is opened in the designer and previewed through
 * RunPreview, which requires at least one page. The page is then fitted to width and a shot is
 * saved, named after the template's base name.
 */
#include "../../support/TestFiles.h"
#include "../DesignerTestSupport.h"
#include "DesignerDM.h"
#include "PreviewTestSupport.h"
#include "designer/TfrxDesignerForm.h"
#include "designer/preview/PreviewDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace previewtest;

namespace {

// Run by hand to look at the preview of real templates: ORLINDE_SCREENSHOT_DIR=/tmp/shots
// ORLINDE_SHOT_TEMPLATES=a.fr3,b.fr3 (corpus file names; default the corpus's first two)
// preview_screenshots
TEST(PreviewScreenshots, CorpusTemplatesOverSampleData) {
    if (qEnvironmentVariableIsEmpty("ORLINDE_SCREENSHOT_DIR"))
        GTEST_SKIP() << "set ORLINDE_SCREENSHOT_DIR to take screenshots";
    ORLINDE_REQUIRE_CORPUS();
    QStandardPaths::setTestModeEnabled(true);
    // Defaults to the first two corpus files; a comma-separated list in the templates variable
    // replaces them, each name taken relative to the corpus folder.
    QStringList files = testfiles::corpusFiles().mid(0, 2);
    if (const QString chosen = qEnvironmentVariable("ORLINDE_SHOT_TEMPLATES"); !chosen.isEmpty()) {
        files.clear();
        for (const QString& name : chosen.split(u','))
            files << QDir(testfiles::corpusDir()).filePath(name);
    }
    for (const QString& file : files) {
        RunDesigner({file}, [&](TfrxDesignerForm& form, TDesignerDM&) {
            RunPreview(form, [&](PreviewDialog* preview, const Shown& shown) {
                EXPECT_GE(shown.pages, 1) << file.toStdString();
                preview->fitWidth();
                Shot(preview, "preview-" + QFileInfo(file).completeBaseName());
                preview->accept();
            });
        });
    }
}

} // namespace
