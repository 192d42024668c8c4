/*
 * Turns an object's stored report attributes into the Qt font, colours, frame, gradient, alignment
 * and text that painting uses. Colours pass through toQColor with a flag from reportUsesArgb(),
 * which walks Parent() to the root and reads its FMX option, so one stored value can mean
 * different colours in different report editions. styleOf() gathers the pieces and lets LookStyle
 * apply a named style over them. It then reads alignment, wrap, gaps and rotation, and alignment
 * values may be written as identifiers or ordinals. displayTextOf() takes the first present text
 * attribute and normalises its line ends.
 */
#include "ObjectStyle.h"

#include "FontResolver.h"
#include "LookStyle.h"
#include "QtColor.h"
#include "report/AttributeNames.h"
#include "report/Fill.h"
#include "report/Font.h"
#include "report/Frame.h"
#include "report/Gradient.h"
#include "report/Length.h"
#include "report/Report.h"

#include <cmath>

namespace render {

namespace {

// Follows Parent() until an object has none; a null object gives null, and reportUsesArgb() then
// answers false.
const TfrxComponent* rootOf(const TfrxComponent* object) {
    const TfrxComponent* o = object;
    while (o && o->Parent())
        o = o->Parent();
    return o;
}

} // namespace

bool reportUsesArgb(const TfrxComponent* object) {
    const TfrxComponent* root = rootOf(object);
    return root && root->PropBool(report::attr::ReportOptionsIsFMXReport);
}

// An integer wins over a name and is not range-checked, so "2" and "haCenter" both give 2, while
// "7" gives 7. Names compare case-insensitively and their index in identifiers is the ordinal.
// Empty or unknown text gives fallback.
int enumOrdinal(const QString& value, std::initializer_list<const char*> identifiers, int fallback) {
    const QString v = value.trimmed();
    if (v.isEmpty()) return fallback;
    bool ok = false;
    const int n = v.toInt(&ok);
    if (ok) return n;
    int i = 0;
    for (const char* id : identifiers) {
        if (v.compare(QLatin1String(id), Qt::CaseInsensitive) == 0) return i;
        ++i;
    }
    return fallback;
}

GradientStyle gradientOf(const TfrxComponent* object) {
    const bool argb = reportUsesArgb(object);
    const report::Gradient stored = report::Gradient::of(object);
    GradientStyle g;
    // Missing gradient ends fall back to white and black, the same as GradientStyle's defaults.
    g.begin = stored.begin ? toQColor(*stored.begin, argb) : QColor(Qt::white);
    g.end = stored.end ? toQColor(*stored.end, argb) : QColor(Qt::black);
    g.style = static_cast<int>(stored.style);
    return g;
}

QString namedFontFamily(const TfrxComponent* object) {
    const report::Font f = report::Font::of(object);
    return f.nameGiven ? f.name : QString();
}

std::optional<QString> fontSizeProblem(const TfrxComponent* object) {
    const double px = report::Font::of(object).pixelSize;
    // NaN fails isfinite and so counts as a problem too; e.g. 6000 gives a message that it is
    // drawn 5000 pixels high.
    if (std::isfinite(px) && px <= kMaxFontPixels) return std::nullopt;
    return QStringLiteral("the font is %1 pixels high, more than %2; it is drawn %2 pixels high")
        .arg(px, 0, 'g', 6)
        .arg(kMaxFontPixels);
}

QFont fontOf(const TfrxComponent* object) {
    const report::Font stored = report::Font::of(object);
    QFont font;
    font.setFamilies(FontResolver::familiesFor(stored.name));
    // Start from the default size. A stored size under 1, or NaN, keeps it; otherwise the size is
    // capped and rounded, e.g. 12.6 gives 13 and 7000 gives 5000.
    font.setPixelSize(static_cast<int>(report::Font::defaults().pixelSize));
    // Sizes beyond kMaxFontPixels are cut to it (fontSizeProblem() says so).
    if (stored.pixelSize >= 1)
        font.setPixelSize(static_cast<int>(std::lround(std::min(stored.pixelSize, kMaxFontPixels))));
    font.setBold(stored.style & report::Font::Bold);
    font.setItalic(stored.style & report::Font::Italic);
    font.setUnderline(stored.style & report::Font::Underline);
    font.setStrikeOut(stored.style & report::Font::StrikeOut);
    return font;
}

QColor fontColorOf(const TfrxComponent* object) {
    const report::Font stored = report::Font::of(object);
    // An absent or invalid stored colour becomes black, unlike fillOf(), where an invalid colour
    // means no fill at all.
    const QColor c = stored.color ? toQColor(*stored.color, reportUsesArgb(object)) : QColor();
    return c.isValid() ? c : QColor(Qt::black);
}

QColor fillOf(const TfrxComponent* object) {
    const report::Fill fill = report::Fill::of(object);
    return fill.backColor ? toQColor(*fill.backColor, reportUsesArgb(object)) : QColor();
}

FrameStyle frameOf(const TfrxComponent* object) {
    using report::Frame;
    const Frame stored = Frame::of(object);
    FrameStyle f;
    f.left = stored.has(Frame::Left);
    f.right = stored.has(Frame::Right);
    f.top = stored.has(Frame::Top);
    f.bottom = stored.has(Frame::Bottom);
    f.width = stored.width;
    const QColor c = stored.color ? toQColor(*stored.color, reportUsesArgb(object)) : QColor();
    f.color = c.isValid() ? c : QColor(Qt::black);
    // Dot, AltDot and Square share one dotted pen. Double keeps the solid pen and sets doubleLine,
    // so paintFrame() draws two lines.
    switch (stored.style) {
    case Frame::LineStyle::Dash:
        f.penStyle = Qt::DashLine;
        break;
    case Frame::LineStyle::Dot:
    case Frame::LineStyle::AltDot:
    case Frame::LineStyle::Square:
        f.penStyle = Qt::DotLine;
        break;
    case Frame::LineStyle::DashDot:
        f.penStyle = Qt::DashDotLine;
        break;
    case Frame::LineStyle::DashDotDot:
        f.penStyle = Qt::DashDotDotLine;
        break;
    case Frame::LineStyle::Double:
        f.doubleLine = true;
        break;
    case Frame::LineStyle::Solid:
        break;
    }
    f.shadow = stored.dropShadow;
    f.shadowWidth = stored.shadowWidth;
    const QColor sc = stored.shadowColor ? toQColor(*stored.shadowColor) : QColor();
    f.shadowColor = sc.isValid() ? sc : QColor(Qt::black);
    return f;
}

ObjectStyle styleOf(const TfrxComponent* object) {
    ObjectStyle s;
    s.font = fontOf(object);
    s.fontColor = fontColorOf(object);
    s.fill = fillOf(object);
    s.frame = frameOf(object);
    // The named style runs after font, colours and frame are read, so it can replace them.
    // Alignment, wrap, gaps and rotation are assigned afterwards and overwrite anything it set
    // there, except that justify is only ever switched on.
    LookStyle::applyNamedStyle(s, object);
    Qt::Alignment h = Qt::AlignLeft;
    // Ordinal 3 (haBlock) leaves AlignLeft in the flags and sets justify instead; any ordinal
    // outside 0 to 3 stays left-aligned.
    switch (enumOrdinal(object->Prop(report::attr::HAlign), {"haLeft", "haRight", "haCenter", "haBlock"})) {
    case 1:
        h = Qt::AlignRight;
        break;
    case 2:
        h = Qt::AlignHCenter;
        break;
    case 3:
        s.justify = true;
        break;
    default:
        break;
    }
    Qt::Alignment v = Qt::AlignTop;
    switch (enumOrdinal(object->Prop(report::attr::VAlign), {"vaTop", "vaBottom", "vaCenter"})) {
    case 1:
        v = Qt::AlignBottom;
        break;
    case 2:
        v = Qt::AlignVCenter;
        break;
    default:
        break;
    }
    s.alignment = h | v;
    // When absent: word wrap on, gapX 2, gapY 1, rotation whatever PropInt gives by default.
    s.wordWrap = object->PropBool(report::attr::WordWrap, true);
    s.gapX = object->PropDouble(report::attr::GapX, 2);
    s.gapY = object->PropDouble(report::attr::GapY, 1);
    s.rotation = object->PropInt(report::attr::Rotation);
    return s;
}

QString displayTextOf(const TfrxComponent* object) {
    // The attributes are tried in this order, and the first one present wins even when its text is
    // empty.
    for (auto name : {report::attr::Text, report::attr::MemoText, report::attr::Caption,
                      report::attr::Expression, report::attr::ItemsText}) {
        if (object->HasProp(name)) {
            QString t = object->Prop(name);
            // Lines are joined with CR LF; older writers end every line with one.
            t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            t.replace(u'\r', u'\n');
            // Only one trailing newline is dropped, so "a\r\n\r\n" becomes "a\n\n" and then "a\n".
            if (t.endsWith(u'\n')) t.chop(1);
            return t;
        }
    }
    return {};
}

} // namespace render
