/*
 * Builds a Font from an object's Font.* attributes, each resolved on its own by fontSource: the
 * object itself, then its parents while ParentFont allows, so name and colour may come from
 * different objects. Attributes nobody states keep the struct's defaults. writeTo does the
 * reverse, always storing all five attributes in the form new objects use.
 */
#include "Font.h"

#include "AttributeCodec.h"
#include "Length.h"
#include "ReportComponent.h"

#include <cmath>

namespace report {

namespace {

// The nearest object (this one, then parents while the font is inherited) that says Name.
const TfrxComponent* fontSource(const TfrxComponent* object, QAnyStringView name) {
    // An object's own value is checked before its ParentFont, so an object with ParentFont false
    // still uses what it says itself; the walk stops only past such an object.
    for (const TfrxComponent* o = object; o; o = o->Parent()) {
        if (o->HasProp(name)) return o;
        if (o->HasProp(u"ParentFont") && !o->PropBool(u"ParentFont", true)) return nullptr;
    }
    return nullptr;
}

constexpr const char* kFontStyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

} // namespace

Font Font::defaults() {
    return Font();
}

int Font::styleFrom(const QString& stored) {
    const QString t = stored.trimmed();
    if (const std::optional<double> n = frxParseNumber(t))
        return std::abs(*n) < 2147483647.0 ? static_cast<int>(*n) & 15 : 0;
    int bits = 0;
    for (int i = 0; i < 4; ++i)
        if (t.contains(QLatin1String(kFontStyleNames[i]), Qt::CaseInsensitive)) bits |= 1 << i;
    return bits;
}

Font Font::of(const TfrxComponent* object) {
    Font f;
    if (const TfrxComponent* s = fontSource(object, u"Font.Name")) {
        const QString name = s->Prop(u"Font.Name").trimmed();
        // A blank name keeps the default Arial, and nameGiven stays false.
        f.nameGiven = !name.isEmpty();
        if (f.nameGiven) f.name = name;
    }
    // Font.Height wins over Font.Size. Its magnitude is the pixel size, since it is stored
    // negative: -13 gives 13.
    if (const TfrxComponent* s = fontSource(object, u"Font.Height"))
        f.pixelSize = std::abs(s->PropDouble(u"Font.Height", -13));
    else if (const TfrxComponent* sz = fontSource(object, u"Font.Size"))
        f.pixelSize = Length::fromPoints(sz->PropDouble(u"Font.Size", 10)).pixels();
    if (const TfrxComponent* s = fontSource(object, u"Font.Style"))
        f.style = styleFrom(s->Prop(u"Font.Style"));
    if (const TfrxComponent* s = fontSource(object, u"Font.Color"))
        f.color = Color::fromText(s->Prop(u"Font.Color"));
    if (const TfrxComponent* s = fontSource(object, u"Font.Charset"))
        f.charset = s->PropInt(u"Font.Charset", 1);
    return f;
}

int Font::storedHeight() const {
    // Rounded magnitude, negated: a pixelSize of 12.6 stores -13.
    return -static_cast<int>(std::lround(std::abs(pixelSize)));
}

void Font::writeTo(TfrxComponent* object) const {
    object->SetProp(QStringLiteral("Font.Charset"), QString::number(charset));
    // A colour that did not parse is written as Color(0).
    object->SetProp(QStringLiteral("Font.Color"), color.value_or(Color(0)).toText());
    object->SetProp(QStringLiteral("Font.Height"), QString::number(storedHeight()));
    object->SetProp(QStringLiteral("Font.Name"), name);
    object->SetProp(QStringLiteral("Font.Style"), QString::number(style));
}

} // namespace report
