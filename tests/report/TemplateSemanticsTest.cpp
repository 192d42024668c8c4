// What a template means, read once in the report layer: page format, object kinds, lengths,
// rich text.
#include "../support/ReportBytes.h"
#include "report/Length.h"
#include "report/ObjectKind.h"
#include "report/Page.h"
#include "report/PageFormat.h"
#include "report/PropData.h"
#include "report/Report.h"
#include "report/RichText.h"

#include <gtest/gtest.h>

using reportbytes::load;
using reportbytes::save;

namespace {

// Builds a minimal report whose page attributes go into the report page's start tag and whose
// objects become its children. The data page is written first, so the report page is the one
// fetched as Pages(1) throughout.
QByteArray pageReport(const QString& pageAttributes, const QString& objects = {}) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
               "<TfrxReport Version=\"6.2.1\">\n"
               "<TfrxDataPage Name=\"Data\" Height=\"1000\" Left=\"0\" Top=\"0\" Width=\"1000\"/>\n"
               "<TfrxReportPage Name=\"Page1\" %1>%2</TfrxReportPage>\n"
               "</TfrxReport>\n")
        .arg(pageAttributes, objects)
        .toUtf8();
}

// Orientation reads as landscape for "poLandscape" in any letter case, and for "1" even with
// surrounding spaces. Everything else reads as portrait, including "2", the bare word "landscape",
// an empty value and no attribute at all.
TEST(PageFormat, OrientationIsReadAlikeInEverySpelling) {
    const struct {
        const char* stored; // null: no attribute
        bool landscape;
    } cases[] = {
        {"poLandscape", true}, {"1", true},      {"POLANDSCAPE", true}, {" 1 ", true}, {"poPortrait", false},
        {"0", false},          {nullptr, false}, {"", false},           {"2", false},  {"landscape", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        TfrxReport report;
        // A null stored spelling leaves the tag with no Orientation attribute, which is a
        // different case from the empty value.
        ASSERT_TRUE(load(
            report, pageReport(c.stored ? QStringLiteral("Orientation=\"%1\"").arg(c.stored) : QString())));
        auto* page = dynamic_cast<TfrxReportPage*>(report.Pages(1));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(report::PageFormat::of(page).landscape(), c.landscape);
        // Both readers, the page format and the page's own typed property, must agree for every
        // spelling.
        EXPECT_EQ(page->Orientation() == report::PrinterOrientation::poLandscape, c.landscape);
    }
}

// Turning a page writes the file's own spelling, and a portrait page that never said so stays
// silent; the rest of the file is kept byte for byte.
TEST(PageFormat, TurningKeepsTheFilesSpelling) {
    const struct {
        const char* before; // null: no attribute
        report::Orientation to;
        const char* after; // null: no attribute
    } cases[] = {
        {"1", report::Orientation::Portrait, "0"},
        {"0", report::Orientation::Landscape, "1"},
        {"poPortrait", report::Orientation::Landscape, "poLandscape"},
        {"poLandscape", report::Orientation::Portrait, "poPortrait"},
        {nullptr, report::Orientation::Landscape, "poLandscape"},
        {nullptr, report::Orientation::Portrait, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before ? c.before : "(none)");
        const QString attribute = c.before ? QStringLiteral("Orientation=\"%1\" ").arg(c.before) : QString();
        TfrxReport report;
        ASSERT_TRUE(
            load(report, pageReport(attribute + "PaperWidth=\"210\"", "\n<TfrxMemoView Name=\"M\"/>\n")));
        // This first save is the byte baseline that the final save, after turning back, must
        // match.
        const QByteArray loaded = save(report);
        TfrxComponent* page = report.Pages(1);
        // The stored form is kept: numbers stay numbers ("1" turned to portrait becomes "0") and
        // names stay names. A page with no attribute gains the name form only when it becomes
        // landscape.
        report::PageFormat::setOrientation(page, c.to);
        EXPECT_EQ(page->HasProp(u"Orientation"), c.after != nullptr);
        if (c.after) {
            EXPECT_EQ(page->Prop(u"Orientation"), QString::fromLatin1(c.after));
        }
        // Turning back to the orientation the stored spelling meant should restore the original
        // bytes. This is compared only when the file had an attribute, so a page that never stated
        // one is not checked for falling silent again.
        report::PageFormat::setOrientation(page, report::PageFormat::orientationFrom(c.before));
        if (c.before) {
            EXPECT_EQ(save(report), loaded);
        }
    }
}

// Each length Page Setup writes is the one the page format reads back, in the file's number
// format, and nothing else changes.
TEST(PageFormat, EachLengthIsWrittenWhereItIsRead) {
    using L = report::PageFormat::Length;
    // Each Length is paired with the PageFormat member it must land in, so one table drives both
    // the setter and the check.
    const struct {
        L length;
        double report::PageFormat::*field;
    } cases[] = {
        {L::PaperWidth, &report::PageFormat::paperWidth},
        {L::PaperHeight, &report::PageFormat::paperHeight},
        {L::LeftMargin, &report::PageFormat::leftMargin},
        {L::RightMargin, &report::PageFormat::rightMargin},
        {L::TopMargin, &report::PageFormat::topMargin},
        {L::BottomMargin, &report::PageFormat::bottomMargin},
        {L::ColumnWidth, &report::PageFormat::columnWidth},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.length));
        TfrxReport report;
        ASSERT_TRUE(load(report, pageReport("PaperWidth=\"210\" ", "\n<TfrxMemoView Name=\"M\"/>\n")));
        TfrxComponent* page = report.Pages(1);
        const report::PageFormat before = report::PageFormat::of(page);
        // 12.5 is written and then read back through of(). The expected format is the one read
        // before, with only the matching member changed.
        report::PageFormat::setLength(page, c.length, 12.5);
        report::PageFormat expected = before;
        expected.*c.field = 12.5;
        const report::PageFormat after = report::PageFormat::of(page);
        // All seven members are compared in every case, so a setter that writes the wrong
        // attribute, or also disturbs a neighbour, fails here.
        for (const auto& other : cases)
            EXPECT_EQ(after.*other.field, expected.*other.field) << static_cast<int>(other.length);
    }
}

// Paper and printable area are given in pixels at 96 per inch. The A4 default of 210 × 297 mm is
// 793.70 × 1122.52 px, and the default margin of 37.795 px is 10 mm, so the printable width is
// 793.70 − 2 × 37.795 = 718.11. In the second case, zero margins make the printable area the whole
// sheet.
TEST(PageFormat, GeometryInPixelsHeldToTheSheet) {
    const struct {
        const char* attributes;
        QSizeF paper;
        QRectF printable;
    } cases[] = {
        {"", {793.7007874, 1122.519685}, {37.79527559, 37.79527559, 718.1102362, 1046.929134}},
        {"PaperWidth=\"297\" PaperHeight=\"210\" LeftMargin=\"0\" TopMargin=\"0\" RightMargin=\"0\" "
         "BottomMargin=\"0\"",
         {1122.519685, 793.7007874},
         {0, 0, 1122.519685, 793.7007874}},
        // Sizes of a millimetre or less read as A4; margins larger than the sheet are held to it.
        {"PaperWidth=\"0\" PaperHeight=\"1\" LeftMargin=\"-5\" TopMargin=\"500\" RightMargin=\"900\"",
         {793.7007874, 1122.519685},
         {0, 561.2598425, 1, 523.4645669}},
        {"PaperWidth=\"100,5\" PaperHeight=\"50\" Columns=\"3\" ColumnWidth=\"30\" "
         "ColumnPositions.Text=\"0&#13;&#10;30,5&#13;&#10;x&#13;&#10;61\"",
         {379.8425197, 188.976378},
         {37.79527559, 37.79527559, 304.2519685, 113.3858268}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        TfrxReport report;
        ASSERT_TRUE(load(report, pageReport(QString::fromLatin1(c.attributes))));
        const report::PageFormat f = report::PageFormat::of(report.Pages(1));
        EXPECT_NEAR(f.paperPixels().width(), c.paper.width(), 1e-6);
        EXPECT_NEAR(f.paperPixels().height(), c.paper.height(), 1e-6);
        // In the third case the left margin of −5 is read as 0, the 500 mm top margin lands at
        // 561.26 px (half the sheet height), and the 900 mm right margin leaves a width of 1 px.
        // The height is what remains above the default bottom margin: 1122.52 − 561.26 − 37.80 =
        // 523.46. The fourth case reads a decimal comma: 100,5 mm is 379.84 px, less 2 × 37.795 of
        // margin.
        const QRectF p = f.printablePixels();
        EXPECT_NEAR(p.left(), c.printable.left(), 1e-6);
        EXPECT_NEAR(p.top(), c.printable.top(), 1e-6);
        EXPECT_NEAR(p.width(), c.printable.width(), 1e-6);
        EXPECT_NEAR(p.height(), c.printable.height(), 1e-6);
    }
    // The columns are checked on a fresh load of the fourth case. The positions list is split on
    // CR LF, the decimal comma in "30,5" is accepted, and the unreadable "x" entry is dropped,
    // leaving three positions.
    TfrxReport report;
    ASSERT_TRUE(load(report, pageReport(QString::fromLatin1(cases[3].attributes))));
    const report::PageFormat columns = report::PageFormat::of(report.Pages(1));
    EXPECT_EQ(columns.columns, 3);
    EXPECT_EQ(columns.columnWidth, 30);
    EXPECT_EQ(columns.columnPositions, (std::vector<double>{0, 30.5, 61}));
}

// One inch is 96 px, 72 pt and 25.4 mm. So 10 pt is 10 / 72 × 96 = 13.333 px, and scaleTo(300)
// gives 300 / 96 = 3.125.
TEST(Length, OneInchInEveryUnit) {
    const report::Length inch = report::Length::fromInches(1);
    EXPECT_DOUBLE_EQ(inch.pixels(), 96);
    EXPECT_DOUBLE_EQ(inch.points(), 72);
    EXPECT_DOUBLE_EQ(inch.millimetres(), 25.4);
    EXPECT_DOUBLE_EQ(report::Length::fromMillimetres(25.4).pixels(), 96);
    EXPECT_EQ(report::Length::fromPoints(72), inch);
    EXPECT_DOUBLE_EQ(report::Length::fromPoints(10).pixels(), 40.0 / 3);
    EXPECT_DOUBLE_EQ(report::Length::scaleTo(300), 3.125);
    // Converting millimetres to pixels and back must return 210 closely enough for a double
    // comparison.
    EXPECT_DOUBLE_EQ(report::pixelsToMillimetres(report::millimetresToPixels(210)), 210);
}

// Each element is placed on the page class it belongs to and must classify as the given kind.
// Numbered band classes such as TfrxDataBand4 count as bands, and TfrxChartView falls to Other.
TEST(ObjectKind, EveryClassTheEngineAndTheCanvasKnow) {
    const struct {
        const char* element;
        const char* parentPage; // the page class it sits on
        report::ObjectKind kind;
    } cases[] = {
        {"TfrxMemoView", "TfrxReportPage", report::ObjectKind::Memo},
        {"TfrxSysMemoView", "TfrxReportPage", report::ObjectKind::Memo},
        {"TfrxDMPMemoView", "TfrxDMPPage", report::ObjectKind::Memo},
        {"TfrxRichView", "TfrxReportPage", report::ObjectKind::RichText},
        {"TfrxLineView", "TfrxReportPage", report::ObjectKind::Line},
        {"TfrxDMPLineView", "TfrxDMPPage", report::ObjectKind::Line},
        {"TfrxShapeView", "TfrxReportPage", report::ObjectKind::Shape},
        {"TfrxDMPShapeView", "TfrxDMPPage", report::ObjectKind::Shape},
        {"TfrxPictureView", "TfrxReportPage", report::ObjectKind::Picture},
        {"TfrxGradientView", "TfrxReportPage", report::ObjectKind::Gradient},
        {"TfrxCheckBoxView", "TfrxReportPage", report::ObjectKind::CheckBox},
        {"TfrxDMPCheckBoxView", "TfrxDMPPage", report::ObjectKind::CheckBox},
        {"TfrxBarCodeView", "TfrxReportPage", report::ObjectKind::Barcode},
        {"TfrxBarcode2DView", "TfrxReportPage", report::ObjectKind::Barcode},
        {"TfrxQRcode", "TfrxReportPage", report::ObjectKind::Barcode},
        {"TfrxQRCodeView", "TfrxReportPage", report::ObjectKind::Barcode},
        {"TfrxSubreport", "TfrxReportPage", report::ObjectKind::Subreport},
        {"TfrxMasterData", "TfrxReportPage", report::ObjectKind::Band},
        {"TfrxDataBand4", "TfrxReportPage", report::ObjectKind::Band},
        {"TfrxButtonControl", "TfrxDialogPage", report::ObjectKind::DialogControl},
        {"TfrxADOQuery", "TfrxDataPage", report::ObjectKind::DataComponent},
        {"TfrxChartView", "TfrxReportPage", report::ObjectKind::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        const QString page = QString::fromLatin1(c.parentPage);
        // %1 is the page class and %2 the element. %3 adds a ClientWidth attribute only when the
        // page is a dialog page.
        const QByteArray bytes =
            QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
                "<TfrxReport Version=\"6.2.1\">\n<%1 Name=\"P\"%3><%2 Name=\"X\"/></%1>\n</TfrxReport>\n")
                .arg(page, QString::fromLatin1(c.element),
                     page == u"TfrxDialogPage" ? QStringLiteral(" ClientWidth=\"300\"") : QString())
                .toUtf8();
        TfrxReport report;
        // On a failed load, the loader's error list is printed to show why.
        ASSERT_TRUE(load(report, bytes)) << report.Errors().join(u'\n').toStdString();
        const TfrxComponent* x = report.Root()->FindObject(QStringLiteral("X"));
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(report::objectKindOf(x), c.kind);
    }
    // bandClassOf returns a descriptor pointer for a band class, here with data level 2 for
    // TfrxDetailData, and null for a non-band class. isDataBandClass accepts numbered data band
    // names and rejects group headers.
    EXPECT_EQ(report::bandClassOf(QByteArray("TfrxDetailData"))->dataLevel, 2);
    EXPECT_TRUE(report::isDataBandClass("TfrxDataBand6"));
    EXPECT_FALSE(report::isDataBandClass("TfrxGroupHeader"));
    EXPECT_EQ(report::bandClassOf(QByteArray("TfrxMemoView")), nullptr);
}

TEST(RichText, RtfReadAsSimpleHtml) {
    const struct {
        const char* rtf;
        const char* html;
        const char* plain;
    } cases[] = {
        {R"({\rtf1\ansi\ansicpg1250{\fonttbl{\f0\fnil Arial;}}{\*\generator Riched20;}\pard\f0\fs20 Ra\'e8un\par})",
         "<span style=\"font-size:10pt;\">Račun</span>", "Račun"},
        {R"({\rtf1{\colortbl ;\red255\green0\blue0;}\b Bold\b0  plain \cf1 red\cf0\par second\par})",
         "<span style=\"font-weight:bold;\">Bold</span> plain <span "
         "style=\"color:#ff0000;\">red</span>\nsecond",
         "Bold plain red\nsecond"},
        {R"({\rtf1\uc1\u1055?\u1088?\'3f {\i x < y}\line [Orders."Total"]})",
         "Пр? <span style=\"font-style:italic;\">x &lt; y</span>\n[Orders.\"Total\"]",
         "Пр? x < y\n[Orders.\"Total\"]"},
        {"", "", ""},
        {R"({\rtf1 unclosed {\b group)", "unclosed <span style=\"font-weight:bold;\">group</span>",
         "unclosed group"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rtf);
        EXPECT_EQ(report::RichText::toHtml(c.rtf), QString::fromUtf8(c.html));
        EXPECT_EQ(report::RichText::toPlainText(c.rtf), QString::fromUtf8(c.plain));
    }
}

// A rich text object keeps its document in PropData, as the property "RichEdit".
TEST(RichText, TheDocumentOfAnObject) {
    // The PropData stream is built by hand: a length byte of 8 and the eight letters of RichEdit,
    // then a 0x0A byte, the document's size as four little-endian bytes, the document itself and a
    // closing zero byte. The 10 counts the header bytes before the size.
    const QByteArray rtf = R"({\rtf1 Hello\par})";
    QByteArray stream = QByteArray("\x08RichEdit\x0A", 10);
    const quint32 n = static_cast<quint32>(rtf.size());
    stream += static_cast<char>(n & 0xFF);
    stream += static_cast<char>((n >> 8) & 0xFF);
    stream += static_cast<char>((n >> 16) & 0xFF);
    stream += static_cast<char>((n >> 24) & 0xFF);
    stream += rtf;
    stream += '\0';
    TfrxReport report;
    // ToHex turns the stream into the PropData attribute of a TfrxRichView.
    ASSERT_TRUE(load(report, pageReport({}, QStringLiteral("<TfrxRichView Name=\"Rich1\" PropData=\"%1\"/>")
                                                .arg(QString::fromLatin1(TfrxPropData::ToHex(stream))))));
    const TfrxComponent* rich = report.Root()->FindObject(QStringLiteral("Rich1"));
    ASSERT_NE(rich, nullptr);
    EXPECT_EQ(report::RichText::rtfOf(rich), rtf);
    // A single paragraph with no formatting comes out as its bare text, with no span.
    EXPECT_EQ(report::RichText::htmlOf(rich), QStringLiteral("Hello"));
    // A PropData that is cut short or holds no document gives nothing.
    rich = nullptr;
    TfrxReport cut;
    ASSERT_TRUE(
        load(cut, pageReport({}, QStringLiteral("<TfrxRichView Name=\"Rich1\" PropData=\"%1\"/>")
                                     .arg(QString::fromLatin1(TfrxPropData::ToHex(stream.left(12)))))));
    EXPECT_TRUE(report::RichText::rtfOf(cut.Root()->FindObject(QStringLiteral("Rich1"))).isEmpty());
}

} // namespace
