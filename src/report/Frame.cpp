/*
 * Reads an object's frame attributes into a Frame and writes its sides back. Templates spell the
 * side set either as bits ("15") or as side names, and the line style either as a number or as a
 * name, so sidesFrom and lineStyleFrom accept both forms. sidesText and setSides write in whatever
 * form the attribute already uses, and leave it untouched when the sides are unchanged. Frame::of
 * gathers every frame attribute, with the defaults the Frame struct declares.
 */
#include "Frame.h"

#include "AttributeCodec.h"
#include "ReportComponent.h"

#include <cmath>

namespace report {

namespace {
constexpr const char* kSideNames[] = {"ftLeft", "ftRight", "ftTop", "ftBottom"};
constexpr const char* kFrameStyleNames[] = {"fsSolid",      "fsDash",   "fsDot",    "fsDashDot",
                                            "fsDashDotDot", "fsDouble", "fsAltDot", "fsSquare"};
const QString kTyp = QStringLiteral("Frame.Typ");
} // namespace

int Frame::sidesFrom(const QString& stored) {
    const QString t = stored.trimmed();
    // A number wins: bits above the four sides are masked off, so "31" gives 15 and "-1" gives -1
    // & 15 = 15. A value outside int range gives no sides.
    if (const std::optional<double> n = frxParseNumber(t))
        return std::abs(*n) < 2147483647.0 ? static_cast<int>(*n) & AllSides : 0;
    int mask = 0;
    // Otherwise each side name found anywhere in the text, in any case, sets its bit. "[ftLeft,
    // ftTop]" gives 1 | 4 = 5, and text with no side names gives 0.
    for (int i = 0; i < 4; ++i)
        if (t.contains(QLatin1String(kSideNames[i]), Qt::CaseInsensitive)) mask |= 1 << i;
    return mask;
}

QString Frame::sidesText(int sides, const QString& like) {
    const QString t = like.trimmed();
    // An empty or absent attribute is written as bits, so a frame that had none gets "5" rather
    // than names.
    if (t.isEmpty() || frxParseNumber(t)) return QString::number(sides & AllSides);
    QStringList names;
    for (int i = 0; i < 4; ++i)
        if (sides & (1 << i)) names << QLatin1String(kSideNames[i]);
    // Brackets follow the stored text: sides 5 written like "[ftRight]" become "[ftLeft, ftTop]",
    // and written like "ftRight" become "ftLeft, ftTop".
    const bool bracketed = t.startsWith(u'[');
    const QString joined = names.join(QStringLiteral(", "));
    return bracketed ? u'[' + joined + u']' : joined;
}

void Frame::setSides(TfrxComponent* object, int sides) {
    const QString current = object->Prop(kTyp);
    // No attribute means no sides: a frame that never said so stays silent.
    if (sidesFrom(current) == sides) return;
    object->SetProp(kTyp, sidesText(sides, current));
}

Frame::LineStyle Frame::lineStyleFrom(const QString& stored) {
    const QString t = stored.trimmed();
    if (const std::optional<double> n = frxParseNumber(t))
        return *n >= 0 && *n <= 7 ? static_cast<LineStyle>(static_cast<int>(*n)) : LineStyle::Solid;
    // A name must match whole, ignoring case. Unknown text, including an empty attribute, gives
    // Solid.
    for (int i = 0; i < 8; ++i)
        if (t.compare(QLatin1String(kFrameStyleNames[i]), Qt::CaseInsensitive) == 0)
            return static_cast<LineStyle>(i);
    return LineStyle::Solid;
}

Frame Frame::of(const TfrxComponent* object) {
    Frame f;
    f.sides = sidesFrom(object->Prop(kTyp));
    f.width = object->PropDouble(u"Frame.Width", 1);
    // A negative, zero or NaN width fails the test and becomes 1, which keeps the struct's rule
    // that width is never zero or less.
    if (!(f.width > 0)) f.width = 1;
    f.color = Color::fromText(object->Prop(u"Frame.Color", QStringLiteral("0")));
    f.style = lineStyleFrom(object->Prop(u"Frame.Style"));
    f.dropShadow = object->PropBool(u"Frame.DropShadow");
    f.shadowWidth = object->PropDouble(u"Frame.ShadowWidth", 4);
    f.shadowColor = Color::fromText(object->Prop(u"Frame.ShadowColor", QStringLiteral("0")));
    return f;
}

} // namespace report
