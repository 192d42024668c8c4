#include "../support/TestFiles.h"
#include "RenderFixture.h"

#include "render/Metafile.h"
#include "render/PictureDecoder.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace render;

namespace {

QByteArray metafile(const QString& name) {
    const QByteArray bytes = testfiles::readAll(testfiles::fixture(QStringLiteral("metafiles/") + name));
    EXPECT_FALSE(bytes.isEmpty()) << name.toStdString();
    return bytes;
}

// The colour at a point given as fractions of the picture's size.
QColor at(const QImage& image, double fx, double fy) {
    return image.pixelColor(int(fx * (image.width() - 1)), int(fy * (image.height() - 1)));
}

bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40 && std::abs(a.alpha() - b.alpha()) < 40;
}

// A picture object's stored form, as the designer's picture class writes a metafile.
QString metafilePropData(const QByteArray& file) {
    QByteArray data;
    data.append(char(9)).append("TMetafile");
    char size[4];
    qToLittleEndian<quint32>(quint32(file.size()), size);
    data.append(size, 4).append(file);
    QByteArray stream;
    stream.append(char(4)).append("Data").append('\x0A');
    qToLittleEndian<quint32>(quint32(data.size()), size);
    stream.append(size, 4).append(data);
    return QString::fromLatin1(stream.toHex().toUpper());
}

} // namespace

// Shapes of both formats, with their mapping, objects and the old format's reused slots.
TEST(Metafile, ShapesDrawWhereTheirMappingPutsThem) {
    const struct {
        const char* file;
        QSizeF millimetres;
    } cases[] = {{"shapes.emf", {40, 20}}, {"shapes.wmf", {1600 / 1440.0 * 25.4, 800 / 1440.0 * 25.4}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray bytes = metafile(QString::fromLatin1(c.file));
        ASSERT_TRUE(isMetafile(bytes));
        const QSizeF mm = metafileSizeMillimetres(bytes);
        EXPECT_NEAR(mm.width(), c.millimetres.width(), 0.01);
        EXPECT_NEAR(mm.height(), c.millimetres.height(), 0.01);
        const QImage image = renderMetafile(bytes, 8);
        ASSERT_FALSE(image.isNull());
        EXPECT_NEAR(image.width(), c.millimetres.width() * 8, 1);
        EXPECT_TRUE(near(at(image, 0.25, 0.3), Qt::red)) << at(image, 0.25, 0.3).name().toStdString();
        EXPECT_TRUE(near(at(image, 0.75, 0.5), Qt::blue)) << at(image, 0.75, 0.5).name().toStdString();
        EXPECT_EQ(at(image, 0.55, 0.05).alpha(), 0) << "the ground stays clear";
    }
}

TEST(Metafile, TextAndBitmapsDraw) {
    const QImage shapes = renderMetafile(metafile(QStringLiteral("shapes.emf")), 8);
    // "EMF" in black in the lower part of the red square.
    int dark = 0;
    for (int y = int(shapes.height() * 0.6); y < shapes.height(); ++y)
        for (int x = 0; x < shapes.width() / 2; ++x)
            dark += qGray(shapes.pixel(x, y)) < 60 && qAlpha(shapes.pixel(x, y)) > 200;
    EXPECT_GT(dark, 20);

    // A bottom-up 2 x 2 bitmap stretched over the frame: red and blue above, green below;
    // the same under a mapping whose y axis points up, into a destination of negative height.
    for (const char* file : {"bitmap.emf", "bitmap-y-up.emf"}) {
        SCOPED_TRACE(file);
        const QImage bitmap = renderMetafile(metafile(QString::fromLatin1(file)), 8);
        ASSERT_FALSE(bitmap.isNull());
        EXPECT_TRUE(near(at(bitmap, 0.1, 0.1), Qt::red));
        EXPECT_TRUE(near(at(bitmap, 0.9, 0.1), Qt::blue));
        EXPECT_TRUE(near(at(bitmap, 0.5, 0.9), Qt::green));
    }
}

// Damaged and hostile files draw what they can, within the picture limits, and never read
// past their bytes (the sanitizers watch).
TEST(Metafile, DamagedOrHugeFilesStayWithinLimits) {
    const QByteArray emf = metafile(QStringLiteral("shapes.emf"));
    const QByteArray wmf = metafile(QStringLiteral("shapes.wmf"));
    for (qsizetype cut : {qsizetype(90), emf.size() / 2, emf.size() - 5}) {
        SCOPED_TRACE(cut);
        (void)renderMetafile(QByteArrayView(emf).first(cut), 8);
    }
    for (qsizetype cut : {qsizetype(30), wmf.size() / 2, wmf.size() - 3})
        (void)renderMetafile(QByteArrayView(wmf).first(cut), 8);
    EXPECT_FALSE(isMetafile(QByteArrayView(emf).first(40)));

    // Every record length pointing past the end, and a frame of a kilometre.
    QByteArray huge = emf;
    qToLittleEndian<qint32>(100000000, huge.data() + 32); // frame right: 1000 m
    const QImage big = renderMetafile(huge, 8);
    ASSERT_FALSE(big.isNull());
    EXPECT_LE(std::max(big.width(), big.height()), 4096);
    for (qsizetype p = 88; p + 8 <= huge.size(); p += 4)
        qToLittleEndian<quint32>(0xFFFFFFF0u, huge.data() + p);
    EXPECT_FALSE(renderMetafile(huge, 8).isNull());

    // A bitmap whose header asks for a billion pixels is passed over.
    QByteArray bomb = metafile(QStringLiteral("bitmap.emf"));
    const qsizetype info = bomb.indexOf(QByteArray::fromHex("28000000020000000200"));
    ASSERT_GT(info, 0);
    qToLittleEndian<qint32>(30000, bomb.data() + info + 4);
    qToLittleEndian<qint32>(30000, bomb.data() + info + 8);
    const QImage skipped = renderMetafile(bomb, 8);
    ASSERT_FALSE(skipped.isNull());
    EXPECT_EQ(at(skipped, 0.5, 0.5).alpha(), 0);
}

// A picture object and a page background holding metafiles print through the engine, with
// no warning.
TEST(Metafile, PictureObjectsAndBackgroundsPrintThem) {
    using namespace rendertest;
    const QString picture =
        QStringLiteral("<TfrxPictureView Name=\"Logo\" Left=\"0\" Top=\"0\" Width=\"160\" "
                       "Height=\"80\" Picture.PropData=\"%1\"/>")
            .arg(metafilePropData(metafile(QStringLiteral("shapes.emf"))));
    const QByteArray bytes = makeReport(
        {band(QStringLiteral("TfrxReportTitle"), QStringLiteral("Title"), 0, 100, {}, {picture})}, {},
        QStringLiteral("BackPicture.PropData=\"%1\"")
            .arg(metafilePropData(metafile(QStringLiteral("shapes.wmf")))));
    MemoryData data;
    const RenderRun r = run(bytes, data);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.warnings.list().empty()) << warningCauses(r.warnings).join(u' ').toStdString();
    ASSERT_FALSE(r.pages.empty());
    int drawn = 0;
    for (const PreparedItem& item : r.pages.front().items)
        if (const auto* p = std::get_if<PictureItem>(&item.content)) {
            EXPECT_FALSE(p->image.isNull());
            EXPECT_TRUE(near(at(p->image, 0.25, 0.3), Qt::red));
            ++drawn;
        }
    EXPECT_EQ(drawn, 2);
}
