/*
 * Tests the barcode painter by drawing symbols into white images and reading them back. EAN-13 is
 * decoded from one pixel row, and QR is checked for its square size, its centring and its finder
 * patterns. The type-name mapping, encodability checks and design-time sample data are checked
 * directly. The second group builds reports whose barcode objects are bound to a field of table T.
 * It checks that generated sample values suit each symbology, and that a value the symbology
 * cannot encode renders as framed text with one warning.
 */
#include "render/Barcode.h"
#include "RenderFixture.h"
#include "render/SampleDataProvider.h"
#include "render/TableSchema.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <zint.h>

using namespace render;

namespace {

// Paints over the whole image so any pixel darker than mid-gray belongs to the symbol. A failed
// paint fails the test with the painter's error, but the image is still returned so the caller's
// own checks run.
QImage draw(int symbology, const QString& data, QSize size, BarcodeLook look = {}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QString error;
    EXPECT_TRUE(paintBarcode(p, QRectF(QPointF(0, 0), size), symbology, data, look, &error))
        << error.toStdString();
    return image;
}

// The digits of an EAN-13 read back from one scan line of the image, the way a scanner does.
QString readEan13(const QImage& image, int y) {
    // The first and last dark pixels on row y bound the symbol, guard bars included; y must lie
    // above any human-readable text so digits don't widen the span.
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 128) {
            if (first < 0) first = x;
            last = x;
        }
    if (first < 0) return {};
    // An EAN-13 is 95 modules wide (3 guard, 42 left, 5 centre, 42 right, 3 guard, matching the
    // offsets checked below), so a 285-pixel span gives 3 pixels per module.
    const double module = (last - first + 1) / 95.0;
    QString bits;
    // Each module is sampled at its centre, (m + 0.5) modules in, to stay clear of blurred edges.
    for (int m = 0; m < 95; ++m)
        bits += qGray(image.pixel(static_cast<int>(first + (m + 0.5) * module), y)) < 128 ? u'1' : u'0';
    // Guard patterns at modules 0, 45 and 92 must be intact, or the row is not a readable symbol
    // and the result is empty.
    if (!bits.startsWith("101") || bits.mid(45, 5) != "01010" || !bits.endsWith("101")) return {};
    static const char* const L[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                    "0110001", "0101111", "0111011", "0110111", "0001011"};
    // The right-hand code for a digit is its left code with every bit flipped.
    auto inverted = [](QString s) {
        for (QChar& c : s)
            c = c == u'1' ? u'0' : u'1';
        return s;
    };
    // The L/G sequence of the six left digits selects the leading digit, which has no bars of its
    // own.
    static const char* const parity[] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                         "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
    QString digits, pattern;
    for (int i = 0; i < 12; ++i) {
        // Left digits start at module 3 + 7i, right digits after the centre guard at 50 + 7(i -
        // 6).
        const QString code = i < 6 ? bits.mid(3 + 7 * i, 7) : bits.mid(50 + 7 * (i - 6), 7);
        int found = -1;
        for (int d = 0; d < 10 && found < 0; ++d) {
            const QString l = QString::fromLatin1(L[d]);
            const QString r = inverted(l);
            // The G code is the right-hand code reversed.
            QString g = r;
            std::reverse(g.begin(), g.end());
            if (i < 6 && code == l) {
                found = d;
                pattern += u'L';
            } else if (i < 6 && code == g) {
                found = d;
                pattern += u'G';
            } else if (i >= 6 && code == r)
                found = d;
        }
        // One unmatched digit makes the whole read empty, so a bad render fails as an empty
        // string.
        if (found < 0) return {};
        digits += QChar(u'0' + found);
    }
    // The parity pattern is prepended as digit 13; an unknown pattern also yields empty.
    for (int d = 0; d < 10; ++d)
        if (pattern == QLatin1String(parity[d])) return QChar(u'0' + d) + digits;
    return {};
}

TEST(Barcode, Ean13ReadsBackWithItsCheckDigit) {
    // Twelve digits get their check digit; the bars above the text carry all thirteen.
    const QImage image = draw(*symbologyForBarType("bcCodeEAN13"), "590123412345", QSize(400, 120));
    // Row 30 of 120 lies above the text. Check digit: odd places 5+0+2+4+2+4 = 17, even places
    // (9+1+3+1+3+5) × 3 = 66, total 83, so the check digit is 7.
    EXPECT_EQ(readEan13(image, 30), "5901234123457");
    // Without the text, and rotated: the bars run top to bottom.
    BarcodeLook noText;
    noText.showText = false;
    EXPECT_EQ(readEan13(draw(BARCODE_EANX, "400638133393", QSize(300, 80), noText), 40), "4006381333931");
    BarcodeLook turned;
    turned.rotation = 90;
    const QImage rotated =
        draw(BARCODE_EANX, "590123412345", QSize(120, 400), turned).transformed(QTransform().rotate(90));
    EXPECT_EQ(readEan13(rotated, 30), "5901234123457");
}

TEST(Barcode, QrCodeHasItsFinderPatternsInSquareModules) {
    const QImage image =
        draw(*symbologyForBarType("bcCodeQR"), "https://example.com/Orlinde?x=1", QSize(300, 200));
    // Square, centred: as tall as the box, with white on both sides.
    int left = image.width(), right = -1;
    // Row 100 crosses the middle and row 5 the top finders, so together they reach both outer
    // edges.
    for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, 100)) < 128 || qGray(image.pixel(x, 5)) < 128) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
    // A 200-high box limits the square to 200 wide, leaving 50 pixels of white on each side of the
    // 300-wide image.
    EXPECT_NEAR(right - left + 1, 200, 10);
    EXPECT_NEAR(left, 50, 6);
    // The corner finders: a dark ring, a light ring and a dark centre, in three corners only.
    auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    const int side = right - left + 1;
    const double module = side / 25.0; // version 2 for this length: 25 modules
    // Tests a 7×7 finder whose top-left module is (mx, my): outer ring dark at both corners, (1,1)
    // light, centre (3,3) and (2,4) dark.
    auto finderAt = [&](double mx, double my) {
        auto at = [&](double dx, double dy) {
            // Vertical positions need no offset because the square fills the full height.
            return dark(static_cast<int>(left + (mx + dx + 0.5) * module),
                        static_cast<int>((my + dy + 0.5) * module));
        };
        return at(0, 0) && at(6, 6) && !at(1, 1) && at(3, 3) && at(2, 4);
    };
    EXPECT_TRUE(finderAt(0, 0));
    // With 25 modules, a finder in the far column or row starts at 25 − 7 = 18.
    EXPECT_TRUE(finderAt(18, 0));
    EXPECT_TRUE(finderAt(0, 18));
    // The bottom-right corner of a QR code has no finder.
    EXPECT_FALSE(finderAt(18, 18));
}

TEST(Barcode, TypesAndDataThatCannotBeEncoded) {
    EXPECT_EQ(symbologyForBarType("bcCode128"), BARCODE_CODE128);
    // Bar type names match regardless of case.
    EXPECT_EQ(symbologyForBarType("BCCODE39"), BARCODE_CODE39);
    EXPECT_FALSE(symbologyForBarType("bcCodeUnknown").has_value());
    // Object class names map to a symbology even with no bar type given.
    EXPECT_EQ(symbologyForObject("TfrxBarcode2DView", {}), BARCODE_QRCODE);
    EXPECT_EQ(symbologyForObject("TfrxBarCodeView", {}), BARCODE_CODE39);
    QString error;
    EXPECT_FALSE(canEncodeBarcode(BARCODE_EANX, "not digits", &error));
    EXPECT_FALSE(error.isEmpty());
    // Empty data is rejected as well.
    EXPECT_FALSE(canEncodeBarcode(BARCODE_CODE128, "", &error));
    EXPECT_TRUE(canEncodeBarcode(BARCODE_QRCODE, QString::fromUtf8("Čvor €"), &error));
    // While designing, an expression stands in as sample data the code can hold.
    EXPECT_EQ(barcodeSampleData(BARCODE_EANX, "<T.\"CODE\">"), "123456789012");
    EXPECT_EQ(barcodeSampleData(BARCODE_CODE128, "ABC"), "ABC");
}

} // namespace

namespace {

// A bar code object bound to a field of T, in a data band over T.
QString barcodeBand(const QStringList& codes) {
    // A master data band at top 0, 60 high, over dataset T.
    return rendertest::band("TfrxMasterData", "MasterData1", 0, 60, "DataSetName=\"T\"", codes);
}

// The Expression attribute is the XML-escaped form of <T."field">.
QString barcodeObject(const QString& name, double left, const QString& barType, const QString& field) {
    return QStringLiteral("<TfrxBarCodeView Name=\"%1\" Left=\"%2\" Top=\"0\" Width=\"150\" Height=\"50\" "
                          "BarType=\"%3\" Expression=\"&#60;T.&#34;%4&#34;&#62;\"/>")
        .arg(name)
        .arg(left)
        .arg(barType, field);
}

TEST(Barcode, SampleValuesSuitTheSymbologyAndBadValuesShowAFramedStandIn) {
    struct Case {
        const char* barType;
        const char* pattern; // what sample values look like
    } cases[] = {
        {"bcCodeEAN13", "^[0-9]{13}$"}, {"bcCodeUPC_A", "^[0-9]{12}$"},
        {"bcCodeITF14", "^[0-9]{13}$"}, {"bcCode_2_5_interleaved", "^[0-9]+$"},
        {"bcCode39", "^[A-Z0-9-]+$"},   {"bcCodeCodabar", "^A[0-9]+B$"},
        {"bcCode128", "^.+$"},          {"bcCodeQR", "^.+$"},
    };
    QStringList objects;
    // One object per case, all bound to the same field CODE.
    for (size_t i = 0; i < std::size(cases); ++i)
        objects << barcodeObject(QStringLiteral("B%1").arg(i), 0, cases[i].barType, "CODE");
    // Loaded once so that reportTables can read the report's barcode hints further down.
    const auto report = rendertest::load(rendertest::makeReport({barcodeBand(objects)}));
    // Every code shows the same field: each its own sample kind would clash, so one object a run.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].barType);
        // A schema of its own per case, with CODE marked for just this symbology, giving five
        // sample rows.
        QList<TableSchema> tables{{"T", {"CODE"}, {}, {}}};
        tables[0].barcodeFields.insert("CODE", *symbologyForBarType(cases[i].barType));
        SampleDataProvider data(tables, 5);
        for (int row = 0; row < 5; ++row) {
            const QString v = data.value("T", "CODE", row).toString();
            EXPECT_TRUE(QRegularExpression(QString::fromUtf8(cases[i].pattern)).match(v).hasMatch())
                << v.toStdString();
            QString error;
            EXPECT_TRUE(canEncodeBarcode(*symbologyForBarType(cases[i].barType), v, &error))
                << v.toStdString() << ": " << error.toStdString();
        }
    }
    // The report's own hints mark the field; EAN-13 samples carry a right check digit.
    const QList<TableSchema> hinted = reportTables(*report);
    ASSERT_EQ(hinted.size(), 1);
    EXPECT_TRUE(hinted[0].barcodeFields.contains("CODE"));

    // A value the symbology cannot hold: a framed stand-in with the value, and a warning.
    rendertest::MemoryData d;
    // Row one holds letters and a hyphen that EAN-13 cannot encode; row two is a valid 13-digit
    // code.
    d.add("T", {"CODE"}, {{"B-8735"}, {"4006381333931"}});
    const rendertest::RenderRun r = rendertest::run(
        rendertest::makeReport({barcodeBand({barcodeObject("Ean", 0, "bcCodeEAN13", "CODE")})}), d);
    ASSERT_TRUE(r.ok);
    std::vector<const PreparedItem*> items;
    for (const auto& p : r.pages)
        for (const auto& item : p.items)
            if (item.objectName == u"Ean") items.push_back(&item);
    // One item per data row, in row order.
    ASSERT_EQ(items.size(), 2u);
    const auto* standIn = std::get_if<TextItem>(&items[0]->content);
    ASSERT_TRUE(standIn);
    EXPECT_EQ(standIn->text, "B-8735");
    // All four sides of the text item's frame are set.
    EXPECT_TRUE(standIn->box->frame.left && standIn->box->frame.right && standIn->box->frame.top &&
                standIn->box->frame.bottom);
    EXPECT_TRUE(std::holds_alternative<BarcodeItem>(items[1]->content));
    // A single warning names the object, not one per row.
    EXPECT_EQ(rendertest::warningCauses(r.warnings), QStringList{"unsupported:Ean"});
}

} // namespace
