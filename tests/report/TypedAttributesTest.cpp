// Colours, frames, fills, fonts, value formats and band flags read through the report layer,
// and written back without changing a byte that was not meant to change.
#include "../support/ReportBytes.h"
#include "report/BandOptions.h"
#include "report/Color.h"
#include "report/Fill.h"
#include "report/Font.h"
#include "report/Frame.h"
#include "report/Gradient.h"
#include "report/Report.h"
#include "report/ValueFormat.h"

#include <gtest/gtest.h>

using reportbytes::load;
using reportbytes::save;

namespace {

// Builds a report with one master data band holding one memo. %1 goes into the band's tag and %2
// into the memo's, so each test controls exactly the attributes under scrutiny.
QByteArray bandReport(const QString& bandAttributes, const QString& memoAttributes = {}) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
               "<TfrxReport Version=\"6.2.1\">\n"
               "<TfrxDataPage Name=\"Data\" Height=\"1000\" Left=\"0\" Top=\"0\" Width=\"1000\"/>\n"
               "<TfrxReportPage Name=\"Page1\">\n"
               "<TfrxMasterData Name=\"Band1\" Height=\"20\" Top=\"20\" %1>\n"
               "<TfrxMemoView Name=\"M\" Left=\"0\" Top=\"0\" Width=\"100\" Height=\"18\" %2/>\n"
               "</TfrxMasterData>\n"
               "</TfrxReportPage>\n"
               "</TfrxReport>\n")
        .arg(bandAttributes, memoAttributes)
        .toUtf8();
}

// Holds a loaded report together with its first save as the byte baseline, plus pointers to the
// band and memo inside that report. The pointers are valid only while the report lives.
struct Loaded {
    TfrxReport report;
    QByteArray saved;
    TfrxComponent* band = nullptr;
    TfrxComponent* memo = nullptr;
};

// The Loaded object is allocated on the heap, so the report never moves and the band and memo
// pointers keep pointing into it. A failed load, or a missing Band1 or M, gives null for the
// caller to check.
std::unique_ptr<Loaded> loadBand(const QString& bandAttributes, const QString& memoAttributes = {}) {
    auto l = std::make_unique<Loaded>();
    if (!load(l->report, bandReport(bandAttributes, memoAttributes))) return nullptr;
    // The save is taken straight after loading, before any setter runs, so later comparisons show
    // whether writing the same values changed any byte.
    l->saved = save(l->report);
    l->band = l->report.FindObject(QStringLiteral("Band1"));
    l->memo = l->report.FindObject(QStringLiteral("M"));
    if (!l->band || !l->memo) return nullptr;
    return l;
}

// Colour text reads as a decimal number (unsigned 32-bit values included), as a colour name in any
// letter case with spaces trimmed, or as a "$" hexadecimal value. Plain values are BGR, so
// 11982554 = 0xB6D6DA draws as 0xFFDAD6B6. 4278190095 is 0xFF00000F, the same 32 bits as
// -16777201.
TEST(StoredColor, ValuesNamesAndSystemColours) {
    const struct {
        const char* text;
        bool reads;
        qint64 value;
        qint64 argb; // -1: nothing to draw
        bool system;
    } cases[] = {
        {"0", true, 0, 0xFF000000, false},
        {"255", true, 255, 0xFFFF0000, false}, // 0x0000FF is red
        {"16777215", true, 0xFFFFFF, 0xFFFFFFFF, false},
        {"11982554", true, 11982554, 0xFFDAD6B6, false},
        {"-16777208", true, -16777208, 0xFF000000, true},  // window text
        {"-16777201", true, -16777201, 0xFFF0F0F0, true},  // button face
        {"4278190095", true, -16777201, 0xFFF0F0F0, true}, // the same, unsigned
        {"-1", true, -1, 0xFFF0F0F0, true},                // a system index no desktop has
        {"536870911", true, report::Color::None, -1, false},
        {"536870912", true, report::Color::Default, -1, false},
        {"16777216", true, 16777216, -1, false}, // high bits that mean nothing
        {"clNone", true, report::Color::None, -1, false},
        {"clWhite", true, 0xFFFFFF, 0xFFFFFFFF, false},
        {"CLBTNFACE", true, -16777201, 0xFFF0F0F0, true},
        {" clRed ", true, 255, 0xFFFF0000, false},
        {"$00FF00", true, 0xFF00, 0xFF00FF00, false},
        {"", false, 0, 0, false},
        {"blue", false, 0, 0, false},
        {"99999999999", false, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Empty text, an unknown word and a number too large for 32 bits do not read at all.
        const std::optional<report::Color> color = report::Color::fromText(QString::fromLatin1(c.text));
        ASSERT_EQ(color.has_value(), c.reads);
        if (!c.reads) continue;
        EXPECT_EQ(color->value(), c.value);
        EXPECT_EQ(color->isSystem(), c.system);
        const std::optional<quint32> argb = color->argb();
        // There is no ARGB for None, Default or a value with unused high bits such as 16777216 =
        // 0x01000000. Every system colour in the table draws, -1 included.
        EXPECT_EQ(argb.has_value(), c.argb >= 0);
        if (argb && c.argb >= 0) {
            EXPECT_EQ(*argb, static_cast<quint32>(c.argb));
        }
        // Written back as it was read.
        EXPECT_EQ(color->toText(), QString::fromLatin1(c.text));
    }
}

// fromRgb puts red in the low byte: 218 + 214 × 256 + 182 × 65536 = 11982554. A Color built from
// 0xFF00000F writes as the signed -16777201, a default Color writes as 536870911, and nameOf gives
// an empty string for a value with no name.
TEST(StoredColor, MadeColoursAndNames) {
    EXPECT_EQ(report::Color::fromRgb(218, 214, 182).value(), 11982554);
    EXPECT_EQ(report::Color::fromRgb(218, 214, 182).toText(), QStringLiteral("11982554"));
    EXPECT_EQ(report::Color(0xFF00000F).toText(), QStringLiteral("-16777201"));
    EXPECT_EQ(report::Color().toText(), QStringLiteral("536870911"));
    EXPECT_EQ(report::Color::nameOf(-16777201), QStringLiteral("clBtnFace"));
    EXPECT_EQ(report::Color::nameOf(0xC0C0C0), QStringLiteral("clSilver"));
    EXPECT_EQ(report::Color::nameOf(12345), QString());
    // The edition that stores ARGB draws the value as it stands.
    EXPECT_EQ(report::Color(-16777216).argb(true), 0xFF000000u);
    EXPECT_EQ(report::Color(0x80FF0000).argb(true), 0x80FF0000u);
}

// Sides are bits: left 1, right 2, top 4, bottom 8. So "ftLeft, ftRight" is 3 and
// "[ftTop,ftBottom]" is 12, and bits above 15 are dropped, so 31 reads as 15.
TEST(StoredFrame, SidesInEverySpellingAndWrittenInTheFilesOwn) {
    const struct {
        const char* stored; // null: no attribute
        int sides;
        int setTo;
        const char* written;
    } cases[] = {
        {"15", 15, 5, "5"},
        {"0", 0, 8, "8"},
        {"31", 15, 1, "1"},
        {"ftLeft, ftRight", 3, 4, "ftTop"},
        {"[ftTop,ftBottom]", 12, 9, "[ftLeft, ftBottom]"},
        {"FTBOTTOM", 8, 0, ""},
        {nullptr, 0, 15, "15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        auto l = loadBand({}, c.stored ? QStringLiteral("Frame.Typ=\"%1\"").arg(c.stored) : QString());
        ASSERT_TRUE(l);
        EXPECT_EQ(report::Frame::of(l->memo).sides, c.sides);
        // Writing back the sides just read must leave the saved bytes unchanged, whatever the
        // spelling.
        report::Frame::setSides(l->memo, c.sides);
        EXPECT_EQ(save(l->report), l->saved);
        // A new value keeps the stored form. Numbers stay numbers, a bare list stays bare
        // ("ftTop"), and a bracketed set stays bracketed. A single uppercase name set to no sides
        // becomes an empty value, and a missing attribute is written as a number.
        report::Frame::setSides(l->memo, c.setTo);
        EXPECT_EQ(l->memo->Prop(u"Frame.Typ"), QString::fromLatin1(c.written));
        EXPECT_EQ(report::Frame::of(l->memo).sides, c.setTo);
    }
}

TEST(StoredFrame, LinesStylesAndShadow) {
    auto l = loadBand({}, QStringLiteral("Frame.Typ=\"15\" Frame.Width=\"2.5\" Frame.Color=\"255\" "
                                         "Frame.Style=\"fsDouble\" Frame.DropShadow=\"True\" "
                                         "Frame.ShadowWidth=\"3\" Frame.ShadowColor=\"clGray\""));
    ASSERT_TRUE(l);
    const report::Frame f = report::Frame::of(l->memo);
    // Frame.Typ 15 sets all four sides, and clGray reads as 0x808080.
    EXPECT_TRUE(f.has(report::Frame::Left) && f.has(report::Frame::Bottom));
    EXPECT_DOUBLE_EQ(f.width, 2.5);
    EXPECT_EQ(f.color, report::Color(255));
    EXPECT_EQ(f.style, report::Frame::LineStyle::Double);
    EXPECT_TRUE(f.dropShadow);
    EXPECT_DOUBLE_EQ(f.shadowWidth, 3);
    EXPECT_EQ(f.shadowColor, report::Color(0x808080));

    // A frame that says nothing: one black solid pixel on no side; widths of zero or less are 1.
    const struct {
        const char* attributes;
        double width;
        report::Frame::LineStyle style;
    } defaults[] = {
        {"", 1, report::Frame::LineStyle::Solid},
        {"Frame.Width=\"0\" Frame.Style=\"2\"", 1, report::Frame::LineStyle::Dot},
        {"Frame.Width=\"-3\" Frame.Style=\"fsdashdot\"", 1, report::Frame::LineStyle::DashDot},
        {"Frame.Style=\"42\"", 1, report::Frame::LineStyle::Solid},
    };
    // Style accepts a number (2 is Dot) or a name in any letter case. An unknown number such as 42
    // falls back to Solid.
    for (const auto& c : defaults) {
        SCOPED_TRACE(c.attributes);
        auto d = loadBand({}, QString::fromLatin1(c.attributes));
        ASSERT_TRUE(d);
        const report::Frame g = report::Frame::of(d->memo);
        EXPECT_EQ(g.sides, 0);
        EXPECT_DOUBLE_EQ(g.width, c.width);
        EXPECT_EQ(g.style, c.style);
        EXPECT_EQ(g.color, report::Color(0));
    }
}

// Fill.BackColor wins over Color when both are given, and Color alone is used when there is no
// Fill.BackColor. A Fill.BackColor that does not read gives no back colour at all, rather than
// falling back to Color. clNone is kept as the None value, not as absence.
TEST(StoredFill, BrushBeforePlainColourAndGradients) {
    const struct {
        const char* attributes;
        std::optional<qint64> back;
    } cases[] = {
        {"", std::nullopt},
        {"Color=\"255\"", 255},
        {"Fill.BackColor=\"16777215\" Color=\"255\"", 0xFFFFFF},
        {"Fill.BackColor=\"clNone\"", report::Color::None},
        {"Fill.BackColor=\"nonsense\" Color=\"255\"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        auto l = loadBand({}, QString::fromLatin1(c.attributes));
        ASSERT_TRUE(l);
        const report::Fill f = report::Fill::of(l->memo);
        ASSERT_EQ(f.backColor.has_value(), c.back.has_value());
        if (c.back) {
            EXPECT_EQ(f.backColor->value(), *c.back);
        }
    }
    // EndColor clBlue reads as 0xFF0000 because stored colours are BGR.
    auto g = loadBand({}, QStringLiteral("BeginColor=\"255\" EndColor=\"clBlue\" Style=\"gsElliptic\""));
    ASSERT_TRUE(g);
    const report::Gradient gradient = report::Gradient::of(g->memo);
    EXPECT_EQ(gradient.begin, report::Color(255));
    EXPECT_EQ(gradient.end, report::Color(0xFF0000));
    EXPECT_EQ(gradient.style, report::Gradient::Style::Elliptic);
    // Unstated gradient colours default to white and black, and Style 4 is VertCenter.
    auto plain = loadBand({}, QStringLiteral("Style=\"4\""));
    ASSERT_TRUE(plain);
    const report::Gradient unsaid = report::Gradient::of(plain->memo);
    EXPECT_EQ(unsaid.begin, report::Color(0xFFFFFF));
    EXPECT_EQ(unsaid.end, report::Color(0));
    EXPECT_EQ(unsaid.style, report::Gradient::Style::VertCenter);
}

// Pixels come from Font.Height negated (-11 gives 11 px) or from Font.Size in points at 96/72 (12
// pt gives 16 px). With nothing stated, the font is Arial at 13 px, and the set
// [fsBold,fsUnderline] reads as 5.
TEST(StoredFont, OwnInheritedAndDefault) {
    const struct {
        const char* band;
        const char* memo;
        const char* name;
        bool nameGiven;
        double pixels;
        int style;
        qint64 color;
    } cases[] = {
        {"", "", "Arial", false, 13, 0, 0},
        {"", "Font.Name=\"Tahoma\" Font.Height=\"-11\" Font.Style=\"3\" Font.Color=\"255\"", "Tahoma", true,
         11, 3, 255},
        // Points, and a style written as a set.
        {"", "Font.Size=\"12\" Font.Style=\"[fsBold,fsUnderline]\"", "Arial", false, 16, 5, 0},
        // From the band while the memo takes its parent's font...
        {"Font.Name=\"Verdana\" Font.Height=\"-20\" Font.Color=\"clRed\"", "", "Verdana", true, 20, 0, 255},
        {"Font.Name=\"Verdana\" Font.Height=\"-20\"", "ParentFont=\"True\" Font.Style=\"8\"", "Verdana", true,
         20, 8, 0},
        // ... and not when it refuses it.
        {"Font.Name=\"Verdana\" Font.Height=\"-20\"", "ParentFont=\"False\"", "Arial", false, 13, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.band) + " | " + c.memo);
        // Without ParentFont the memo takes the band's font. ParentFont="True" takes the band's
        // name and size but still applies the memo's own Font.Style. ParentFont="False" ignores
        // the band and gives the defaults, with nameGiven false.
        auto l = loadBand(QString::fromLatin1(c.band), QString::fromLatin1(c.memo));
        ASSERT_TRUE(l);
        const report::Font f = report::Font::of(l->memo);
        EXPECT_EQ(f.name, QString::fromLatin1(c.name));
        EXPECT_EQ(f.nameGiven, c.nameGiven);
        EXPECT_DOUBLE_EQ(f.pixelSize, c.pixels);
        EXPECT_EQ(f.style, c.style);
        // The colour always has a value here, 0 when nothing states one.
        ASSERT_TRUE(f.color);
        EXPECT_EQ(f.color->value(), c.color);
    }
}

TEST(StoredFont, NewObjectsGetTheWholeFont) {
    auto l = loadBand({});
    ASSERT_TRUE(l);
    // A new object gets name, height, charset, colour and style written out, with Height stored as
    // minus the 13 px default.
    report::Font::defaults().writeTo(l->memo);
    EXPECT_EQ(l->memo->Prop(u"Font.Name"), QStringLiteral("Arial"));
    EXPECT_EQ(l->memo->Prop(u"Font.Height"), QStringLiteral("-13"));
    EXPECT_EQ(l->memo->Prop(u"Font.Charset"), QStringLiteral("1"));
    EXPECT_EQ(l->memo->Prop(u"Font.Color"), QStringLiteral("0"));
    EXPECT_EQ(l->memo->Prop(u"Font.Style"), QStringLiteral("0"));
    // Only name and size are set here. Reading back must return both, with Height stored as minus
    // the pixel size.
    report::Font other;
    other.name = QStringLiteral("DejaVu Sans");
    other.pixelSize = 16;
    other.writeTo(l->memo);
    const report::Font back = report::Font::of(l->memo);
    EXPECT_EQ(back.name, other.name);
    EXPECT_DOUBLE_EQ(back.pixelSize, 16);
    EXPECT_EQ(l->memo->Prop(u"Font.Height"), QStringLiteral("-16"));
}

// Kind reads from names in any letter case or from numbers: 0 Text, 1 Numeric, 2 DateTime, 3
// Boolean. An out-of-range number such as 7 reads as Text, and so does a missing attribute.
TEST(StoredValueFormat, KindsInEverySpellingAndWrittenInTheFilesOwn) {
    using Kind = report::ValueFormat::Kind;
    const struct {
        const char* stored; // null: no attribute
        Kind kind;
        Kind setTo;
        const char* written; // null: no attribute
    } cases[] = {
        {"fkNumeric", Kind::Numeric, Kind::DateTime, "fkDateTime"},
        {"FKDATETIME", Kind::DateTime, Kind::Boolean, "fkBoolean"},
        {"1", Kind::Numeric, Kind::DateTime, "2"},
        {"3", Kind::Boolean, Kind::Text, "0"},
        {"7", Kind::Text, Kind::Numeric, "1"},
        {"fkText", Kind::Text, Kind::Numeric, "fkNumeric"},
        {nullptr, Kind::Text, Kind::Text, nullptr},
        {nullptr, Kind::Text, Kind::Numeric, "fkNumeric"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        const QString attributes =
            (c.stored ? QStringLiteral("DisplayFormat.Kind=\"%1\" ").arg(c.stored) : QString()) +
            QStringLiteral(
                "DisplayFormat.FormatStr=\"%2.2n\" DisplayFormat.DecimalSeparator=\",\" HideZeros=\"1\"");
        auto l = loadBand({}, attributes);
        ASSERT_TRUE(l);
        report::ValueFormat f = report::ValueFormat::of(l->memo);
        EXPECT_EQ(f.kind, c.kind);
        EXPECT_EQ(f.formatStr, QStringLiteral("%2.2n"));
        EXPECT_EQ(f.decimalSeparator, QStringLiteral(","));
        EXPECT_TRUE(f.hideZeros);
        // Writing the format just read must leave the file byte for byte as loaded, whichever
        // spelling Kind had.
        f.writeTo(l->memo);
        EXPECT_EQ(save(l->report), l->saved);
        f.kind = c.setTo;
        // A changed kind keeps the stored form, number or name. A missing attribute stays missing
        // when the kind stays Text, and is written as a name otherwise.
        f.writeTo(l->memo);
        EXPECT_EQ(l->memo->HasProp(u"DisplayFormat.Kind"), c.written != nullptr);
        if (c.written) {
            EXPECT_EQ(l->memo->Prop(u"DisplayFormat.Kind"), QString::fromLatin1(c.written));
        }
        // Reading again must equal the edited format in every field.
        EXPECT_EQ(report::ValueFormat::of(l->memo), f);
        EXPECT_EQ(l->memo->Prop(u"HideZeros"), QStringLiteral("1")); // untouched
    }
}

// With no flags stated, a band is visible and prints on its first and last pages, the other
// checked flags are off, and it has one row and one column.
TEST(StoredBandOptions, FlagsReadAndWrittenBack) {
    const report::BandOptions unsaid = report::BandOptions::of(loadBand({})->band);
    EXPECT_TRUE(unsaid.visible && unsaid.printOnFirstPage && unsaid.printOnLastPage);
    EXPECT_FALSE(unsaid.startNewPage || unsaid.keepTogether || unsaid.stretched || unsaid.allowSplit);
    EXPECT_EQ(unsaid.rowCount, 1);
    EXPECT_EQ(unsaid.columns, 1);

    // Each row pairs an attribute name with the BandOptions member it fills. The stored spellings
    // mix True/False, 1/0 and letter cases.
    const struct {
        const char* attribute;
        bool report::BandOptions::*flag;
        const char* stored;
        bool value;
    } cases[] = {
        {"StartNewPage", &report::BandOptions::startNewPage, "True", true},
        {"KeepTogether", &report::BandOptions::keepTogether, "1", true},
        {"PrintOnFirstPage", &report::BandOptions::printOnFirstPage, "False", false},
        {"PrintOnLastPage", &report::BandOptions::printOnLastPage, "0", false},
        {"Visible", &report::BandOptions::visible, "false", false},
        {"AllowSplit", &report::BandOptions::allowSplit, "TRUE", true},
        {"ReprintOnNewPage", &report::BandOptions::reprintOnNewPage, "True", true},
        {"PrintIfDetailEmpty", &report::BandOptions::printIfDetailEmpty, "True", true},
        {"KeepChild", &report::BandOptions::keepChild, "True", true},
        {"PrintChildIfInvisible", &report::BandOptions::printChildIfInvisible, "True", true},
        {"FooterAfterEach", &report::BandOptions::footerAfterEach, "True", true},
        {"Stretched", &report::BandOptions::stretched, "True", true},
        {"KeepHeader", &report::BandOptions::keepHeader, "True", true},
        {"KeepFooter", &report::BandOptions::keepFooter, "True", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attribute);
        auto l = loadBand(QStringLiteral("%1=\"%2\" RowCount=\"3\" Columns=\"2\" Child=\"Child1\"")
                              .arg(c.attribute, c.stored));
        ASSERT_TRUE(l);
        // attributeOf maps the member pointer back to its attribute name, so the table also checks
        // that lookup.
        EXPECT_EQ(report::BandOptions::attributeOf(c.flag), QString::fromLatin1(c.attribute));
        report::BandOptions o = report::BandOptions::of(l->band);
        EXPECT_EQ(o.*c.flag, c.value);
        EXPECT_EQ(o.rowCount, 3);
        EXPECT_EQ(o.columns, 2);
        EXPECT_EQ(o.child, QStringLiteral("Child1"));
        // Writing back the options just read must not change a byte, even with RowCount, Columns
        // and Child also present.
        o.writeTo(l->band);
        EXPECT_EQ(save(l->report), l->saved);
        // Only the tested flag is flipped and written. It must read back equal, while RowCount
        // keeps its original text.
        o.*c.flag = !c.value;
        o.writeTo(l->band);
        EXPECT_EQ(report::BandOptions::of(l->band), o);
        EXPECT_EQ(l->band->Prop(u"RowCount"), QStringLiteral("3")); // untouched
    }
}

} // namespace
