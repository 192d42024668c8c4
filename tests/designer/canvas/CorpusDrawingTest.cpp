// Every template, our fixtures and the corpus when it is there, draws all of its pages: each
// named object below a page gets an item, and the page renderer puts ink on the paper.
#include "CanvasTestSupport.h"
#include "ObjectItem.h"
#include "PageCanvas.h"
#include "PageLayout.h"
#include "PageRenderer.h"
#include "PageScene.h"

#include <QFileInfo>
#include <QPainter>
#include <gtest/gtest.h>

using namespace canvastest;

namespace {

class CorpusDrawing : public ::testing::TestWithParam<QString> {};

TEST_P(CorpusDrawing, DrawsEveryObjectOfEveryPage) {
    const std::unique_ptr<TfrxReport> report = loadReport(GetParam());
    ASSERT_GT(report->PagesCount(), 0) << GetParam().toStdString();
    PageCanvas canvas;
    canvas.resize(900, 700);
    for (int i = 0; i < report->PagesCount(); ++i) {
        TfrxPage* page = report->Pages(i);
        canvas.setPage(report.get(), page);
        int inFile = 0;
        page->ForEachDescendant([&inFile](TfrxComponent* o) {
            if (o->HasProp(u"Name")) ++inFile;
            return true;
        });
        EXPECT_EQ(canvas.drawnObjectCount(), inFile) << GetParam().toStdString() << " page " << i;
        EXPECT_EQ(PageRenderer::objectCount(page), inFile);
        // Each object is where its coordinates put it, as one item of the scene.
        page->ForEachDescendant([&](TfrxComponent* o) {
            if (!o->HasProp(u"Name")) return true;
            canvas::ObjectItem* item = canvas.scene()->itemFor(o);
            EXPECT_NE(item, nullptr);
            if (item) {
                const QRectF expected = canvas::pageRect(o);
                const QRectF shown = item->mapRectToScene(item->objectRect());
                EXPECT_NEAR(shown.left(), expected.left(), 0.01) << o->Name().toStdString();
                EXPECT_NEAR(shown.top(), expected.top(), 0.01) << o->Name().toStdString();
            }
            return true;
        });

        // The page as the designer shows it, at half size (a page may print nothing).
        const QSizeF size = PageRenderer::pageSize(page);
        QImage image((size / 2).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        p.scale(0.5, 0.5);
        canvas::PagePaintOptions design;
        design.design = true;
        PageRenderer::paintPage(p, page, design);
        p.end();
        if (inFile > 0 && canvas::pageKindOf(page) != canvas::PageKind::Data) {
            EXPECT_GT(inkPixels(image, qRgb(255, 255, 255)), 0) << GetParam().toStdString() << " page " << i;
        }
    }
}

std::string testName(const ::testing::TestParamInfo<QString>& info) {
    std::string s = QFileInfo(info.param).completeBaseName().toStdString();
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CorpusDrawing, ::testing::ValuesIn(testfiles::fixtureFiles()), testName);
// Without the corpus folder there are no cases; the test below says why.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorpusDrawing);
INSTANTIATE_TEST_SUITE_P(Corpus, CorpusDrawing, ::testing::ValuesIn(testfiles::corpusFiles()), testName);

TEST(CorpusDrawingFiles, TheCorpusFolderHoldsTemplates) {
    ORLINDE_REQUIRE_CORPUS();
}

} // namespace
