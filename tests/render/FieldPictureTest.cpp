/*
 * Tests that picture column values of many forms turn into images, and that a picture object bound
 * to a field prints each record's own picture. Small solid-colour PNGs are built in memory, so a
 * check on the centre pixel is enough to tell which picture was drawn. pictureBand feeds dataset
 * Staff through one picture view named Photo, and photos gathers what that view printed. The three
 * tests exercise pictureFromFieldValue directly, a render over in-memory rows, and a render over
 * generated sample rows.
 */
#include "../support/TestFiles.h"
#include "RenderFixture.h"

#include "render/FieldPicture.h"
#include "render/SampleDataProvider.h"
#include "render/TableSchema.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace render;

namespace {

// Encodes an 8×6 image filled with one colour as PNG bytes; because the fill is uniform, any pixel
// of the decoded or scaled image shows that colour.
QByteArray png(QColor color) {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Reads the centre pixel, (4, 3) for the 8×6 PNG, which keeps the fill colour even after the image
// is scaled to the object's size.
QColor middle(const QImage& image) {
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Builds a master data band 40 high over dataset Staff, holding one 40×30 picture view named Photo
// on field Photo; extra is spliced in through %1 as more attributes and is empty by default.
QString pictureBand(const QString& extra = {}) {
    return rendertest::band(
        QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 0, 40,
        QStringLiteral("DataSetName=\"Staff\""),
        {QStringLiteral("<TfrxPictureView Name=\"Photo\" Left=\"0\" Top=\"0\" Width=\"40\" "
                        "Height=\"30\" DataSetName=\"Staff\" DataField=\"Photo\" %1/>")
             .arg(extra)});
}

// Gathers PictureItem images of items named Photo, page by page in item order, so an index matches
// the order in which records printed.
std::vector<QImage> photos(const std::vector<PreparedPage>& pages) {
    std::vector<QImage> out;
    for (const PreparedPage& page : pages)
        for (const PreparedItem& item : page.items)
            if (const auto* p = std::get_if<PictureItem>(&item.content); p && item.objectName == u"Photo")
                out.push_back(p->image);
    return out;
}

} // namespace

// What picture columns hold in practice: bytes of a BLOB or bytea, the same behind a stored
// graphic class name, base64 text, and file names that stay inside the report's folder.
TEST(FieldPicture, ValuesOfEveryFormDecode) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The outside file sits one level above root, so "../secret.png" resolved from root reaches
    // it.
    const QString root = dir.filePath(QStringLiteral("report"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/pictures")));
    QFile inside(root + QStringLiteral("/pictures/red.png"));
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.write(png(Qt::red));
    inside.close();
    QFile outside(dir.filePath(QStringLiteral("secret.png")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write(png(Qt::red));
    outside.close();
    const PictureFiles files{root, {}};

    QByteArray graphic;
    // The leading byte 9 is the length of "TPngImage", so the value is a length-prefixed class
    // name followed by the PNG bytes.
    graphic.append(char(9)).append("TPngImage").append(png(Qt::red));
    const QByteArray emf = testfiles::readAll(testfiles::fixture(QStringLiteral("metafiles/bitmap.emf")));
    const struct {
        const char* what;
        QVariant value;
        const PictureFiles* files;
        bool drawn;
        bool error;
    } cases[] = {
        {"PNG bytes", png(Qt::red), nullptr, true, false},
        {"graphic class and bytes", graphic, nullptr, true, false},
        {"metafile bytes", emf, nullptr, true, false},
        {"base64 text", QString::fromLatin1(png(Qt::red).toBase64()), nullptr, true, false},
        {"data URL", QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png(Qt::red).toBase64()),
         nullptr, true, false},
        {"file in the report's folder", QStringLiteral("pictures/red.png"), &files, true, false},
        {"file outside it", QStringLiteral("../secret.png"), &files, false, true},
        {"absolute path outside it", outside.fileName(), &files, false, true},
        {"file name where none may be read", QStringLiteral("pictures/red.png"), nullptr, false, true},
        {"bytes of no picture", QByteArray("not a picture at all"), nullptr, false, true},
        {"null", QVariant(), &files, false, false},
        {"empty text", QString(), &files, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        // The 40×30 size matches the picture view in pictureBand.
        const QImage image = pictureFromFieldValue(c.value, c.files, QSizeF(40, 30), &error);
        EXPECT_EQ(!image.isNull(), c.drawn);
        EXPECT_EQ(!error.isEmpty(), c.error) << error.toStdString();
        // The metafile fixture is no red PNG, so its colour is not checked.
        if (c.drawn && QByteArrayView(c.what) != "metafile bytes") {
            EXPECT_EQ(middle(image).rgb(), QColor(Qt::red).rgb());
        }
    }
}

// Each record prints its own picture; an empty field leaves the stored one; a value that is
// no picture warns once for the object, not once a record.
TEST(FieldPicture, RecordsPrintTheirOwnPicturesAndBadOnesWarnOnce) {
    rendertest::MemoryData data;
    data.add(
        QStringLiteral("Staff"), {QStringLiteral("Photo")},
        {{png(Qt::red)}, {png(Qt::blue)}, {QVariant()}, {QByteArray("junk")}, {QByteArray("more junk")}});
    // Five records go in: red, blue, null and two junk values; only the first two yield a Photo
    // item, and both junk values together give one warning.
    const rendertest::RenderRun r = rendertest::run(rendertest::makeReport({pictureBand()}), data);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const std::vector<QImage> shown = photos(r.pages);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(middle(shown[0]).rgb(), QColor(Qt::red).rgb());
    EXPECT_EQ(middle(shown[1]).rgb(), QColor(Qt::blue).rgb());
    ASSERT_EQ(r.warnings.list().size(), 1) << rendertest::warningCauses(r.warnings).join(u' ').toStdString();
    EXPECT_EQ(r.warnings.list().front().object, u"Photo");
}

// Sample rows hold a generated picture in a field a picture object shows, without a word.
TEST(FieldPicture, SampleRowsHoldPictures) {
    // reportTables derives the table Staff from the band, marking Photo as a picture field because
    // a picture view is bound to it.
    const auto report = rendertest::load(rendertest::makeReport({pictureBand()}));
    const QList<TableSchema> tables = reportTables(*report);
    ASSERT_EQ(tables.size(), 1);
    EXPECT_TRUE(tables[0].pictureFields.contains(QStringLiteral("Photo")));
    // Three sample rows, so three pictures are expected below.
    SampleDataProvider data(tables, 3);
    render::ReportEngine engine(*report, data);
    render::CollectingSink sink;
    ASSERT_TRUE(engine.run(sink));
    EXPECT_TRUE(engine.warnings().isEmpty())
        << rendertest::warningCauses(engine.warnings()).join(u' ').toStdString();
    const std::vector<QImage> shown = photos(sink.pages);
    ASSERT_EQ(shown.size(), 3u);
    for (const QImage& image : shown)
        EXPECT_FALSE(image.isNull());
    // Distinct generated images per row show the picture comes from each record rather than from
    // one shared value.
    EXPECT_NE(shown[0], shown[1]) << "rows differ";
}
