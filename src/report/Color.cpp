/*
 * Parses, classifies and converts colour values. fromText tries a number first and a cl* name from
 * kNames second. argb turns the stored blue-green-red layout into 0xAARRGGBB, looking system
 * colours up in kSystem by their low byte. nameOf maps back to the first matching name. Values are
 * kept as qint64, but every test goes through the low 32 bits, so the unsigned and the negative
 * spelling of one colour are equal.
 */
#include "Color.h"

#include <iterator>

namespace report {

namespace {

struct NamedColor {
    const char* name;
    quint32 value;
};

// Plain colours first, so that a value with two names reads back as the common one.
constexpr NamedColor kNames[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clLtGray", 0xC0C0C0},
    {"clDkGray", 0x808080},
    {"clNone", 0x1FFFFFFF},
    {"clDefault", 0x20000000},
    {"clScrollBar", 0xFF000000},
    {"clBackground", 0xFF000001},
    {"clActiveCaption", 0xFF000002},
    {"clInactiveCaption", 0xFF000003},
    {"clMenu", 0xFF000004},
    {"clWindow", 0xFF000005},
    {"clWindowFrame", 0xFF000006},
    {"clMenuText", 0xFF000007},
    {"clWindowText", 0xFF000008},
    {"clCaptionText", 0xFF000009},
    {"clActiveBorder", 0xFF00000A},
    {"clInactiveBorder", 0xFF00000B},
    {"clAppWorkSpace", 0xFF00000C},
    {"clHighlight", 0xFF00000D},
    {"clHighlightText", 0xFF00000E},
    {"clBtnFace", 0xFF00000F},
    {"clBtnShadow", 0xFF000010},
    {"clGrayText", 0xFF000011},
    {"clBtnText", 0xFF000012},
    {"clInactiveCaptionText", 0xFF000013},
    {"clBtnHighlight", 0xFF000014},
    {"cl3DDkShadow", 0xFF000015},
    {"cl3DLight", 0xFF000016},
    {"clInfoText", 0xFF000017},
    {"clInfoBk", 0xFF000018},
    {"clHotLight", 0xFF00001A},
    {"clGradientActiveCaption", 0xFF00001B},
    {"clGradientInactiveCaption", 0xFF00001C},
    {"clMenuHighlight", 0xFF00001D},
    {"clMenuBar", 0xFF00001E},
};

// The system colours as a light desktop theme shows them, as 0xRRGGBB.
constexpr quint32 kSystem[] = {
    0xC8C8C8, // scroll bar
    0x000000, // background
    0x99B4D1, // active caption
    0xBFCDDB, // inactive caption
    0xF0F0F0, // menu
    0xFFFFFF, // window
    0x646464, // window frame
    0x000000, // menu text
    0x000000, // window text
    0x000000, // caption text
    0xB4B4B4, // active border
    0xF4F7FC, // inactive border
    0xABABAB, // application workspace
    0x0078D7, // highlight
    0xFFFFFF, // highlight text
    0xF0F0F0, // button face
    0xA0A0A0, // button shadow
    0x6D6D6D, // grey text
    0x000000, // button text
    0x000000, // inactive caption text
    0xFFFFFF, // button highlight
    0x696969, // 3D dark shadow
    0xE3E3E3, // 3D light
    0x000000, // info text
    0xFFFFE1, // info background
};

// Keeps the low 32 bits: -16777211 and 0xFF000005 give the same pattern.
quint32 bits(qint64 v) {
    return static_cast<quint32>(v & 0xFFFFFFFF);
}

} // namespace

// Each component is masked to a byte with red lowest: fromRgb(255, 128, 0) is 0x0080FF, and 256
// counts as 0.
Color Color::fromRgb(int red, int green, int blue) {
    return Color(static_cast<qint64>(red & 0xFF) | (static_cast<qint64>(green & 0xFF) << 8) |
                 (static_cast<qint64>(blue & 0xFF) << 16));
}

// Parses the trimmed text but keeps the untrimmed original for toText. "$FF" and "0xFF" give 255;
// a cl* name is tried only when the number parse fails.
std::optional<Color> Color::fromText(QStringView text) {
    const QStringView t = text.trimmed();
    bool ok = false;
    qint64 v = 0;
    if (t.startsWith(u'$'))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(u"0x", Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    if (!ok) {
        for (const NamedColor& n : kNames) {
            if (t.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) {
                ok = true;
                v = n.value;
                break;
            }
        }
    }
    // Accepts both the signed and the unsigned 32-bit range, so -1 and 0xFFFFFFFF both pass.
    if (!ok || v < -0x80000000LL || v > 0xFFFFFFFFLL) return std::nullopt;
    Color c(v);
    c.m_text = text.toString();
    return c;
}

qint64 Color::value() const {
    // Reinterprets the low 32 bits as signed: a stored 0xFF000005 reads as -16777211.
    return static_cast<qint32>(bits(m_value));
}

bool Color::isSystem() const {
    return (bits(m_value) & 0xFF000000) == 0xFF000000;
}

std::optional<quint32> Color::argb(bool storedAsArgb) const {
    const quint32 v = bits(m_value);
    if (storedAsArgb) return v;
    if (v == None || v == Default) return std::nullopt;
    if (isSystem()) {
        const quint32 index = v & 0xFF;
        // Indexes past kSystem's 25 entries fall back to 0xF0F0F0; clHotLight's 0x1A is one such
        // index.
        const quint32 rgb = index < std::size(kSystem) ? kSystem[index] : 0xF0F0F0;
        return 0xFF000000 | rgb;
    }
    if ((v & 0xFF000000) != 0) return std::nullopt;
    // Swaps blue and red and makes the colour opaque: stored 0x0080FF becomes 0xFFFF8000.
    return 0xFF000000 | ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

// A colour built from a number has no text and writes as its signed decimal, e.g. -16777211.
QString Color::toText() const {
    return m_text.isEmpty() ? QString::number(value()) : m_text;
}

// The first match wins, so 0xC0C0C0 is named clSilver, not clLtGray. A negative stored value
// matches the unsigned table entry through bits.
QString Color::nameOf(qint64 stored) {
    const quint32 v = bits(stored);
    for (const NamedColor& n : kNames)
        if (n.value == v) return QLatin1String(n.name);
    return {};
}

} // namespace report
