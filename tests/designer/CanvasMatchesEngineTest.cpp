// The designer shows what will print: the canvas reads a template the way the engine does and
// draws its objects with the engine's painter.
#include "../render/CrossTabFixture.h"
#include "../render/RenderFixture.h"
#include "designer/PageSetupDialog.h"
#include "designer/canvas/ObjectCatalog.h"
#include "designer/canvas/ObjectPainter.h"
#include "designer/canvas/PageLayout.h"
#include "designer/canvas/PageRenderer.h"
#include "designer/canvas/PropertyCatalog.h"
#include "render/PagePainter.h"
#include "render/SampleDataProvider.h"
#include "render/TemplateModel.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace rendertest;

namespace {

// Opaque white background, so drawn pixels stand out against the grey threshold used below.
QImage blank(const QSizeF& size) {
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// Paints the page at the paper size the canvas computes, with the same render hints as printed(),
// so the two images differ only by what each path draws.
QImage drawnOnCanvas(const TfrxComponent* page) {
    QImage image = blank(canvas::pageGeometry(page).paper);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    PageRenderer::paintPage(p, page, canvas::PagePaintOptions{false, true});
    return image;
}

// Paints the engine's prepared page at its own paper size; the tests assert that this size matches
// the canvas image before comparing.
QImage printed(const render::PreparedPage& page) {
    QImage image = blank(page.paperSize);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    render::paintPreparedPage(p, page);
    return image;
}

// Counts pixels darker than grey level 200 as ink.
int inkPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) < 200;
    return n;
}

// Pixels inside rect that differ noticeably between the two images, and the ink in the first.
struct Difference {
    int differing = 0, ink = 0;
};
// Walks rect clamped to a's bounds only, so b must be at least as large as a. A pixel counts as
// differing when any channel differs by more than 40 out of 255.
Difference compare(const QImage& a, const QImage& b, const QRect& rect) {
    Difference d;
    for (int y = std::max(0, rect.top()); y <= std::min(rect.bottom(), a.height() - 1); ++y)
        for (int x = std::max(0, rect.left()); x <= std::min(rect.right(), a.width() - 1); ++x) {
            const QRgb pa = a.pixel(x, y), pb = b.pixel(x, y);
            if (qGray(pa) < 200) ++d.ink;
            if (std::abs(qRed(pa) - qRed(pb)) > 40 || std::abs(qGreen(pa) - qGreen(pb)) > 40 ||
                std::abs(qBlue(pa) - qBlue(pb)) > 40)
                ++d.differing;
        }
    return d;
}

TEST(CanvasMatchesEngine, MemosLookAlikeOnTheCanvasAndInPrint) {
    const struct {
        const char* name;
        const char* text;
        const char* attributes;
    } memos[] = {
        {"Html",
         "<b>Bold</b> and <i>italic</i>, <u>under</u> <font color=\"#ff0000\">red</font> x<sup>2</sup>",
         "AllowHTMLTags=\"True\""},
        {"Rotated90", "Ninety degrees", "Rotation=\"90\""},
        {"Rotated180", "Upside down", "Rotation=\"180\""},
        {"Rotated270", "Two seventy", "Rotation=\"270\""},
        {"Wrapped", "A long line of words that has to wrap inside its narrow box several times over",
         "Font.Height=\"-15\""},
        {"Unwrapped", "A long line that must not wrap but run out of its box", "WordWrap=\"False\""},
        {"RightToLeft", "مرحبا بالعالم، هذا نص عربي", "HAlign=\"haRight\""},
        {"Hebrew", "שלום עולם, זה טקסט בעברית", "Font.Style=\"1\""},
        {"Centred", "Centred in the middle", "HAlign=\"haCenter\" VAlign=\"vaCenter\" Frame.Typ=\"15\""},
        {"Filled", "On a fill, at the bottom", "VAlign=\"vaBottom\" Color=\"8454143\" Font.Color=\"255\""},
    };
    QStringList objects;
    QList<QRectF> boxes;
    for (int i = 0; i < int(std::size(memos)); ++i) {
        // Lays the ten memos out three per row: column i % 3 at 230-point steps, row i / 3 at
        // 130-point steps, odd indexes 210 wide and even ones 110. For example, i = 4 gives left
        // 235, top 135, width 110, height 120, and i = 9 starts the fourth row at left 5, top 395.
        const QRectF box((i % 3) * 230 + 5, (i / 3) * 130 + 5, i % 2 ? 210 : 110, 120);
        boxes << box;
        objects << memo(QString::fromLatin1(memos[i].name), box.left(), box.top(), box.width(), box.height(),
                        QString::fromUtf8(memos[i].text), QString::fromLatin1(memos[i].attributes));
    }
    // A rich text object: its RTF document inside PropData, as the property "RichEdit".
    const QByteArray rtf =
        R"({\rtf1\ansi\ansicpg1250{\fonttbl{\f0 Arial;}}{\colortbl ;\red0\green0\blue255;})"
        R"(\pard\fs24\b Ra\'e8un\b0  broj \cf1\i plavo\i0\cf0\par drugi red\par})";
    // PropData is built byte by byte: this fixed prefix, then the RTF length as four bytes with
    // the least significant first, then the RTF itself followed by a zero byte.
    QByteArray propData = QByteArray("\x08RichEdit\x0A", 10);
    for (int shift = 0; shift < 32; shift += 8)
        propData += static_cast<char>((rtf.size() >> shift) & 0xFF);
    propData += rtf + '\0';
    // The rich text box takes the third column of the fourth row, next to the last memo.
    const QRectF richBox(465, 395, 210, 120);
    boxes << richBox;
    objects << QStringLiteral("<TfrxRichView Name=\"Rich\" Left=\"%1\" Top=\"%2\" Width=\"%3\" Height=\"%4\" "
                              "PropData=\"%5\"/>")
                   .arg(richBox.left())
                   .arg(richBox.top())
                   .arg(richBox.width())
                   .arg(richBox.height())
                   .arg(QString::fromLatin1(propData.toHex().toUpper()));
    // One title band holds every object, so the canvas and the engine each produce a single page
    // to compare.
    const QByteArray bytes = rendertest::makeReport({band("TfrxReportTitle", "Title", 0, 540, {}, objects)});

    auto designed = load(bytes);
    const TfrxComponent* page = designed->Pages(1);
    const QImage onCanvas = drawnOnCanvas(page);

    // The template has no data bands, so an empty schema list gives the engine all the data it
    // needs.
    render::SampleDataProvider data(QList<render::TableSchema>{});
    const RenderRun run = rendertest::run(bytes, data);
    ASSERT_TRUE(run.ok) << run.error.toStdString();
    ASSERT_FALSE(run.pages.empty());
    const QImage inPrint = printed(run.pages.front());
    // compare() reads the print image at the canvas image's coordinates, so equal sizes keep those
    // reads in range.
    ASSERT_EQ(onCanvas.size(), inPrint.size());
    // Images are saved only when the environment variable names a directory; otherwise the test
    // just compares.
    if (const QString shots = qEnvironmentVariable("ORLINDE_SCREENSHOT_DIR"); !shots.isEmpty()) {
        onCanvas.save(shots + QStringLiteral("/memos-canvas.png"));
        inPrint.save(shots + QStringLiteral("/memos-print.png"));
    }

    const QPointF origin = canvas::pageGeometry(page).printable.topLeft();
    for (int i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i < int(std::size(memos)) ? memos[i].name : "Rich");
        // The boxes are in page-content coordinates, so they are shifted by the printable area's
        // top-left corner to get image pixels. toAlignedRect rounds outward, and the 2-pixel
        // margin also takes in frame lines and antialiased edges.
        const QRect r = boxes[i].translated(origin).toAlignedRect().adjusted(-2, -2, 2, 2);
        const Difference d = compare(onCanvas, inPrint, r);
        // Each box must hold some ink, so a box that both paths left blank cannot pass. At most 2%
        // of that ink may differ: for 1000 ink pixels, 20 differing pixels are allowed.
        EXPECT_GT(d.ink, 40);
        EXPECT_LE(d.differing, d.ink / 50) << d.differing << " of " << d.ink;
    }
}

// A cross-tab shows its grid on the canvas, not an empty box: headers, totals and cells in
// their stored looks, as a cross-tab that code fills prints when no code has run.
TEST(CanvasMatchesEngine, ACrossTabShowsItsDesignedGridAsItPrints) {
    CrossGrid g;
    g.cells = QStringList{crossMemo(70, 22, "0,00", "HAlign=\"haRight\"")};
    g.columns = QStringList{crossMemo(70, 22, "", "HAlign=\"haCenter\" Color=\"16774348\"")};
    g.columnTotals = QStringList{crossMemo(60, 22, "Total", "Font.Style=\"1\" Color=\"16763904\"")};
    g.rows = QStringList{crossMemo(90, 22, "", "Color=\"16774348\"")};
    g.rowTotals = QStringList{crossMemo(90, 22, "Grand total", "Font.Style=\"1\" Color=\"16763904\"")};
    // The replace only takes effect if crossView emits exactly this default geometry text; if it
    // does, the view moves to 20,10 and becomes 66 high, three 22-point rows.
    const QString cross =
        crossView("TfrxCrossView",
                  "RowFields.Text=\"Customer\" ColumnFields.Text=\"Month\" CellFields.Text=\"Amount\"", g)
            .replace("Left=\"0\" Top=\"0\" Width=\"300\" Height=\"60\"",
                     "Left=\"20\" Top=\"10\" Width=\"230\" Height=\"66\"");
    const QByteArray bytes = rendertest::makeReport({band("TfrxReportTitle", "Title", 0, 120, {}, {cross})});
    auto designed = load(bytes);
    const TfrxComponent* page = designed->Pages(1);
    const QImage onCanvas = drawnOnCanvas(page);
    // An empty data source means no code fills the cross-tab, so the engine prints its stored
    // design.
    MemoryData none;
    const RenderRun run = rendertest::run(bytes, none);
    ASSERT_TRUE(run.ok) << run.error.toStdString();
    const QImage inPrint = printed(run.pages.front());
    if (const QString shots = qEnvironmentVariable("ORLINDE_SCREENSHOT_DIR"); !shots.isEmpty()) {
        onCanvas.save(shots + QStringLiteral("/cross-tab-canvas.png"));
        inPrint.save(shots + QStringLiteral("/cross-tab-print.png"));
    }
    const QPointF origin = canvas::pageGeometry(page).printable.topLeft();
    // Three columns by three rows: 90 + 70 + 60 wide, 3 x 22 high.
    const QRect grid =
        QRectF(origin + QPointF(20, 10), QSizeF(220, 66)).toAlignedRect().adjusted(-2, -2, 2, 2);
    const Difference d = compare(onCanvas, inPrint, grid);
    EXPECT_GT(d.ink, 800);
    EXPECT_LE(d.differing, d.ink / 50) << d.differing << " of " << d.ink;
    // The total headers' fill, where the grid puts them.
    const QPoint totalHeader = (origin + QPointF(20 + 90 + 70 + 55, 10 + 11)).toPoint();
    EXPECT_EQ(onCanvas.pixelColor(totalHeader), QColor(0, 0xCC, 0xFF));
}

// A page stored as Orientation="1" is landscape everywhere: on the canvas, in print, in Page
// Setup, and when the inspector changes its paper.
TEST(CanvasMatchesEngine, OrientationOneIsLandscapeEverywhere) {
    QByteArray bytes = rendertest::makeReport(
        {band("TfrxReportTitle", "Title", 0, 40, {}, {memo("M", 0, 0, 100, 20, "Landscape")})});
    // This swaps the fixture's default portrait A4 attributes for landscape dimensions and the
    // stored orientation; if the default text changed, the replace would silently do nothing.
    bytes.replace("PaperWidth=\"210\" PaperHeight=\"297\"",
                  "PaperWidth=\"297\" PaperHeight=\"210\" PaperSize=\"9\" Orientation=\"1\"");
    auto designed = load(bytes);
    TfrxComponent* page = designed->Pages(1);

    const canvas::PageGeometry onCanvas = canvas::pageGeometry(page);
    EXPECT_GT(onCanvas.paper.width(), onCanvas.paper.height());

    render::SampleDataProvider data(QList<render::TableSchema>{});
    const RenderRun run = rendertest::run(bytes, data);
    ASSERT_TRUE(run.ok) << run.error.toStdString();
    ASSERT_FALSE(run.pages.empty());
    EXPECT_TRUE(run.pages.front().landscape);
    // The engine's paper size must equal the canvas geometry exactly, not just be landscape.
    EXPECT_EQ(run.pages.front().paperSize, onCanvas.paper);

    {
        // The block ends the dialog's life before the inspector changes the page below.
        PageSetupDialog dialog(page, canvas::MeasureUnit::Millimetres);
        EXPECT_TRUE(dialog.landscape());
    }

    // A5 on a landscape page is 210 wide and 148 high.
    for (const canvas::PropertyInfo& info : canvas::propertiesOf(page))
        if (info.type == canvas::PropertyType::PaperSize) {
            // Setting the paper-size property through the inspector's path must recompute the
            // width and height for the stored orientation while leaving Orientation unchanged.
            ASSERT_TRUE(canvas::setPropertyValue(page, info, "11"));
        }
    EXPECT_EQ(page->PropDouble(u"PaperWidth"), 210);
    EXPECT_EQ(page->PropDouble(u"PaperHeight"), 148);
    EXPECT_EQ(page->Prop(u"Orientation"), u"1");
}

// Every object kind the engine prints is drawn by the canvas, with the engine's painter.
TEST(CanvasMatchesEngine, EveryKindTheEnginePrintsTheCanvasDraws) {
    // Fifteen classes, placed 45 points apart from left 0 to 630, each 40 by 40. Each object's
    // name is its class name without the first four characters, so "TfrxMemoView" is named
    // "MemoView".
    const char* const classes[] = {
        "TfrxMemoView",   "TfrxSysMemoView",  "TfrxDMPMemoView",     "TfrxLineView",      "TfrxDMPLineView",
        "TfrxShapeView",  "TfrxDMPShapeView", "TfrxBarCodeView",     "TfrxBarcode2DView", "TfrxQRcode",
        "TfrxQRCodeView", "TfrxCheckBoxView", "TfrxDMPCheckBoxView", "TfrxGradientView",  "TfrxRichView"};
    QStringList objects;
    int left = 0;
    for (const char* cls : classes) {
        objects << QStringLiteral(
                       "<%1 Name=\"%2\" Left=\"%3\" Top=\"0\" Width=\"40\" Height=\"40\" Text=\"12345\" "
                       "Frame.Typ=\"15\"/>")
                       .arg(QString::fromLatin1(cls), QString::fromLatin1(cls).mid(4))
                       .arg(left);
        left += 45;
    }
    const QByteArray bytes = rendertest::makeReport({band("TfrxReportTitle", "Title", 0, 60, {}, objects)});
    auto designed = load(bytes);
    render::RenderWarnings warnings;
    // Any warnings from building the engine's template model are collected but not checked; only
    // the objects the model keeps matter here.
    const auto model = render::ReportTemplate::build(*designed, warnings);
    ASSERT_EQ(model->pages.size(), 1u);
    QStringList printedNames;
    for (const auto& b : model->pages.front()->bands)
        for (const render::TemplateObject& o : b->objects)
            printedNames << o.name;
    for (const char* cls : classes) {
        SCOPED_TRACE(cls);
        const TfrxComponent* object = designed->Root()->FindObject(QString::fromLatin1(cls).mid(4));
        ASSERT_NE(object, nullptr);
        // The canvas must recognise every listed class, whether or not the engine keeps it.
        EXPECT_NE(canvas::kindOf(object), canvas::ObjectKind::Other);
        // Objects the engine does not print are not drawn, so painting is only required where
        // printing happens.
        if (!printedNames.contains(object->Name())) continue;
        QImage image = blank(QSizeF(60, 60));
        QPainter p(&image);
        // Each object is painted alone into a 60 by 60 image, at 10,10 with its 40 by 40 size, and
        // must leave more than 20 ink pixels.
        canvas::paintObject(p, canvas::ObjectAppearance::of(object), QRectF(10, 10, 40, 40),
                            canvas::PaintOptions{false, false});
        p.end();
        EXPECT_GT(inkPixels(image), 20);
    }
    // At least 12 of the 15 classes must survive into the engine's model.
    EXPECT_GE(printedNames.size(), 12) << printedNames.join(u' ').toStdString();
}

} // namespace
