// Writes pictures of the canvas for looking at: set ORLINDE_SCREENSHOT_DIR to a folder.
// Without it the test does nothing.
#include "CanvasTestSupport.h"
#include "PageCanvas.h"

#include <QApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace canvastest;

TEST(Screenshots, CorpusPages) {
    const QString dir = screenshotDir();
    if (dir.isEmpty()) GTEST_SKIP() << "ORLINDE_SCREENSHOT_DIR not set";
    QStringList names = qEnvironmentVariable("ORLINDE_SCREENSHOT_FILES").split(u',', Qt::SkipEmptyParts);
    if (names.isEmpty())
        names = {QStringLiteral("vLonac__vLonac-NTP---Projekt__report.fr3"),
                 QStringLiteral("Matiushenko__Ukrainian-State-Breeding-Register__report.fr3")};
    for (const QString& name : names) {
        const auto report = loadReport(corpusFile(name));
        for (int i = 0; i < report->PagesCount(); ++i) {
            PageCanvas canvas;
            canvas.resize(1000, 800);
            canvas.setPage(report.get(), report->Pages(i));
            canvas.show();
            if (report->Pages(i)->HasProp(u"ClientWidth"))
                canvas.fitPage();
            else
                canvas.fitWidth();
            QApplication::processEvents();
            canvas.grab().save(dir + u'/' + QFileInfo(name).completeBaseName() +
                               QStringLiteral("_p%1.png").arg(i));
        }
    }
}
