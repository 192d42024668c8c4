// The pieces drawing relies on: colours as files store them, pictures inside PropData,
// and the flat layout of old files.
#include "CanvasTestSupport.h"
#include "ObjectCatalog.h"
#include "PageLayout.h"
#include "PageRenderer.h"
#include "PictureDecoder.h"
#include "render/QtColor.h"

#include <QPainter>
#include <iostream>

#include <gtest/gtest.h>

using namespace canvastest;
using namespace canvas;

namespace {

// Each case pairs a stored integer and the flag saying whether it is read as ARGB with the colour
// toQColor must give; an invalid expected QColor means the value must map to no colour at all.
TEST(StoredColors, StoredValuesMapToColours) {
    struct Case {
        qint64 stored;
        bool argb;
        QColor expected;
    };
    const Case cases[] = {
        {0, false, QColor(0, 0, 0)},
        {255, false, QColor(255, 0, 0)}, // 0x0000FF is red
        {15790320, false, QColor(240, 240, 240)},
        {11982554, false, QColor(218, 214, 182)},
        {536870911, false, QColor()},              // no colour
        {-16777208, false, QColor(0, 0, 0)},       // window text
        {-16777211, false, QColor(255, 255, 255)}, // window
        {-16777216, true, QColor(0, 0, 0)},        // ARGB opaque black
    };
    // Validity is compared for every case, but rgb() only when a colour is expected, so the "no
    // colour" case is judged on validity alone.
    for (const Case& c : cases) {
        const QColor got = render::toQColor(report::Color(c.stored), c.argb);
        EXPECT_EQ(got.isValid(), c.expected.isValid()) << c.stored;
        if (c.expected.isValid()) {
            EXPECT_EQ(got.rgb(), c.expected.rgb()) << c.stored;
        }
    }
    // The reverse direction: fromQColor must give back the same stored integer the fourth case
    // reads, so 11982554 round-trips, and an invalid QColor becomes Color::None.
    EXPECT_EQ(render::fromQColor(QColor(218, 214, 182)).value(), 11982554);
    EXPECT_EQ(render::fromQColor(QColor()).value(), report::Color::None);
}

// Each case names an object of the pictures fixture, the class name pictureOf must report for its
// stored picture, and whether a non-null image is expected.
TEST(Pictures, ImagesOfEveryStoredKindDecode) {
    const auto report = loadReport(testfiles::fixture(QStringLiteral("pictures.fr3")));
    struct Case {
        const char* object;
        const char* className;
        bool image;
    };
    const Case cases[] = {
        {"Picture1", "TBitmap", true},
        {"Picture2", "TJPEGImage", true},
        {"Picture3", "TPngImage", true},
        {"Picture5", "PNG", true},
        // A metafile is drawn at its own size.
        {"Picture4", "TMetafile", true},
    };
    // SCOPED_TRACE tags every failure in the loop with the object's name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        TfrxComponent* o = report->FindObject(QString::fromLatin1(c.object));
        ASSERT_NE(o, nullptr);
        const DecodedPicture picture = pictureOf(o);
        EXPECT_EQ(picture.className, QString::fromLatin1(c.className));
        EXPECT_EQ(!picture.image.isNull(), c.image);
        // Only the raster kinds are held to the fixture's 16 × 12 size.
        if (c.image && QByteArrayView(c.className) != "TMetafile") {
            EXPECT_EQ(picture.image.size(), QSize(16, 12));
        }
    }
    // Malformed PropData must come back as a null image, not a partial picture.
    EXPECT_TRUE(decodePicturePropData("0A0B0C").image.isNull());                 // garbage decodes to nothing
    EXPECT_TRUE(decodePicturePropData("04446174610AFFFFFF7F00").image.isNull()); // length past the end
}

// Every stored picture of the real templates decodes, metafiles too.
TEST(Pictures, EveryPictureOfTheCorpusDecodes) {
    ORLINDE_REQUIRE_CORPUS();
    int pictures = 0;
    // Every page of every corpus file is walked.
    for (const QString& path : testfiles::corpusFiles()) {
        const auto report = loadReport(path);
        for (int i = 0; i < report->PagesCount(); ++i)
            report->Pages(i)->ForEachDescendant([&](TfrxComponent* o) {
                // Only picture views that actually store Picture.PropData are checked and counted;
                // everything else is skipped.
                if (o->RawElementName() != "TfrxPictureView" || !o->HasProp(u"Picture.PropData")) return true;
                const DecodedPicture picture = pictureOf(o);
                ++pictures;
                EXPECT_FALSE(picture.image.isNull()) << path.toStdString() << " " << o->Name().toStdString();
                return true;
            });
    }
    // The total goes to standard output for the log; no assertion depends on it.
    std::cout << pictures << " pictures decoded\n";
}

// In these files memos sit directly on the page, so each memo's page rectangle must be the
// printable corner plus its own Left and Top, with no band offset in between.
TEST(Layout, FlatOldFilesKeepMemosWhereTheirCoordinatesPutThem) {
    const auto report = loadReport(testfiles::fixture(QStringLiteral("flat-old-layout.fr3")));
    TfrxPage* page = report->Pages(report->PagesCount() - 1);
    const PageGeometry g = pageGeometry(page);
    int onPage = 0;
    for (int i = 0; i < page->ObjectCount(); ++i) {
        TfrxComponent* o = page->Objects(i);
        // Objects other than memos are neither checked nor counted.
        if (kindOf(o) != ObjectKind::Memo) continue;
        ++onPage;
        const QRectF r = pageRect(o);
        EXPECT_NEAR(r.top(), g.printable.top() + o->Top(), 1e-9);
        EXPECT_NEAR(r.left(), g.printable.left() + o->Left(), 1e-9);
    }
    // The fixture holds twelve memos on the page; any other count fails even if every position
    // matched.
    EXPECT_EQ(onPage, 12);
}

TEST(Layout, PageBackgroundPicturesDecode) {
    const auto report = loadReport(testfiles::fixture(QStringLiteral("page-background.fr3")));
    TfrxPage* page = report->Pages(report->PagesCount() - 1);
    // The page's background property is named explicitly here, and the paper size from the page
    // geometry is passed along.
    const DecodedPicture back = pictureOf(page, u"BackPicture.PropData", pageGeometry(page).paper);
    EXPECT_EQ(back.className, u"TdxPNGImage");
    EXPECT_FALSE(back.image.isNull());
    EXPECT_GE(back.image.width(), 300); // kept large enough for the whole sheet
}

TEST(Layout, BandsAndChildrenNest) {
    const auto report = loadReport(testfiles::fixture(QStringLiteral("decimal-comma.fr3")));
    TfrxComponent* memo = report->FindObject(QStringLiteral("frxPoslovniceNaziv"));
    ASSERT_NE(memo, nullptr);
    // pageRect sums the nesting: the printable corner, the band's offset on the page and the
    // memo's offset inside the band.
    const QRectF r = pageRect(memo);
    // Left margin 10 mm, band at 147,40167, memo at 71,81107 / 11,33859 in the band.
    EXPECT_NEAR(r.left(), 37.7952756 + 71.81107, 1e-4);
    EXPECT_NEAR(r.top(), 37.7952756 + 147.40167 + 11.33859, 1e-4);
    // The parent is a band, so the sum above really passes through a nesting level.
    EXPECT_EQ(kindOf(memo->Parent()), ObjectKind::Band);
}

} // namespace

namespace {

// Hidden objects are drawn in the designer but not in what prints.
TEST(Rendering, HiddenObjectsDoNotPrint) {
    // A report built from scratch: one black 200 × 200 shape at the printable corner, marked not
    // visible.
    TfrxReport report;
    report.Clear();
    report.EnsureDesignPages();
    TfrxPage* page = report.Pages(report.PagesCount() - 1);
    auto shape = frxCreateObject("TfrxShapeView");
    shape->SetName(QStringLiteral("Shape1"));
    shape->SetProp(QStringLiteral("Left"), QStringLiteral("0"));
    shape->SetProp(QStringLiteral("Top"), QStringLiteral("0"));
    shape->SetProp(QStringLiteral("Width"), QStringLiteral("200"));
    shape->SetProp(QStringLiteral("Height"), QStringLiteral("200"));
    shape->SetProp(QStringLiteral("Color"), QStringLiteral("0"));
    shape->SetProp(QStringLiteral("Visible"), QStringLiteral("False"));
    page->AddObject(std::move(shape));
    // Paints the whole page on white at full size and samples one pixel; (100, 100) lies inside
    // the shape as long as the margins are under 100 pixels, since the shape spans 200 pixels from
    // the printable corner.
    auto render = [page](bool design) {
        QImage image(PageRenderer::pageSize(page).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        canvas::PagePaintOptions o;
        o.design = design;
        PageRenderer::paintPage(p, page, o);
        p.end();
        return image.pixel(100, 100);
    };
    // Print mode leaves the sampled pixel white (gray 255); design mode draws the hidden shape, so
    // the pixel is dark.
    EXPECT_EQ(qGray(render(false)), 255);
    EXPECT_LT(qGray(render(true)), 40);
}

} // namespace
