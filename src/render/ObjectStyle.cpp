#include "ObjectStyle.h"

#include "DelphiColor.h"
#include "FontResolver.h"
#include "LookStyle.h"
#include "report/Length.h"
#include "report/Report.h"

#include <cmath>

namespace render {

namespace {

// The nearest object (this one, then parents while the font is inherited) that says Name.
const TfrxComponent* fontSource(const TfrxComponent* object, QAnyStringView name) {
    for (const TfrxComponent* o = object; o; o = o->Parent()) {
        if (o->HasProp(name)) return o;
        if (o->HasProp(u"ParentFont") && !o->PropBool(u"ParentFont", true)) return nullptr;
    }
    return nullptr;
}

const TfrxComponent* rootOf(const TfrxComponent* object) {
    const TfrxComponent* o = object;
    while (o && o->Parent())
        o = o->Parent();
    return o;
}

} // namespace

bool reportUsesArgb(const TfrxComponent* object) {
    const TfrxComponent* root = rootOf(object);
    return root && root->PropBool(u"ReportOptions.IsFMXReport");
}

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
    GradientStyle g;
    g.begin = colorFromDelphi(object->Prop(u"BeginColor", QStringLiteral("16777215")), argb, Qt::white);
    g.end = colorFromDelphi(object->Prop(u"EndColor", QStringLiteral("0")), argb, Qt::black);
    g.style = enumOrdinal(object->Prop(u"Style"), {"gsHorizontal", "gsVertical", "gsElliptic", "gsRectangle",
                                                   "gsVertCenter", "gsHorizCenter"});
    return g;
}

QString namedFontFamily(const TfrxComponent* object) {
    const TfrxComponent* s = fontSource(object, u"Font.Name");
    return s ? s->Prop(u"Font.Name").trimmed() : QString();
}

std::optional<QString> fontSizeProblem(const TfrxComponent* object) {
    double px = 0;
    if (const TfrxComponent* s = fontSource(object, u"Font.Height"))
        px = std::abs(s->PropDouble(u"Font.Height", -13));
    else if (const TfrxComponent* sz = fontSource(object, u"Font.Size"))
        px = report::Length::fromPoints(sz->PropDouble(u"Font.Size", 10)).pixels();
    if (std::isfinite(px) && px <= kMaxFontPixels) return std::nullopt;
    return QStringLiteral("the font is %1 pixels high, more than %2; it is drawn %2 pixels high")
        .arg(px, 0, 'g', 6)
        .arg(kMaxFontPixels);
}

QFont fontOf(const TfrxComponent* object) {
    QFont font;
    font.setFamilies(FontResolver::familiesFor(QStringLiteral("Arial")));
    font.setPixelSize(13);
    if (const TfrxComponent* s = fontSource(object, u"Font.Name")) {
        const QString name = s->Prop(u"Font.Name").trimmed();
        if (!name.isEmpty()) font.setFamilies(FontResolver::familiesFor(name));
    }
    // Sizes beyond kMaxFontPixels are cut to it (fontSizeProblem() says so).
    if (const TfrxComponent* s = fontSource(object, u"Font.Height")) {
        const double h = std::abs(s->PropDouble(u"Font.Height", -13));
        if (h >= 1) font.setPixelSize(static_cast<int>(std::lround(std::min(h, kMaxFontPixels))));
    } else if (const TfrxComponent* sz = fontSource(object, u"Font.Size")) {
        const double pt = sz->PropDouble(u"Font.Size", 10);
        if (pt >= 1)
            font.setPixelSize(static_cast<int>(
                std::lround(std::min(report::Length::fromPoints(pt).pixels(), kMaxFontPixels))));
    }
    if (const TfrxComponent* s = fontSource(object, u"Font.Style")) {
        const int style = s->PropInt(u"Font.Style");
        font.setBold(style & 1);
        font.setItalic(style & 2);
        font.setUnderline(style & 4);
        font.setStrikeOut(style & 8);
    }
    return font;
}

QColor fontColorOf(const TfrxComponent* object) {
    if (const TfrxComponent* s = fontSource(object, u"Font.Color")) {
        const QColor c = colorFromDelphi(s->Prop(u"Font.Color"), reportUsesArgb(object), Qt::black);
        return c.isValid() ? c : QColor(Qt::black);
    }
    return Qt::black;
}

QColor fillOf(const TfrxComponent* object) {
    const bool argb = reportUsesArgb(object);
    // Newer files describe the fill as a brush; older ones give a plain Color.
    if (object->HasProp(u"Fill.BackColor")) return colorFromDelphi(object->Prop(u"Fill.BackColor"), argb);
    if (object->HasProp(u"Color")) return colorFromDelphi(object->Prop(u"Color"), argb);
    return {};
}

FrameStyle frameOf(const TfrxComponent* object) {
    FrameStyle f;
    const QString typ = object->Prop(u"Frame.Typ").trimmed();
    bool numeric = false;
    int mask = typ.toInt(&numeric);
    if (!numeric) {
        // A set written out by name: "ftLeft, ftRight".
        mask = 0;
        if (typ.contains(u"ftLeft", Qt::CaseInsensitive)) mask |= 1;
        if (typ.contains(u"ftRight", Qt::CaseInsensitive)) mask |= 2;
        if (typ.contains(u"ftTop", Qt::CaseInsensitive)) mask |= 4;
        if (typ.contains(u"ftBottom", Qt::CaseInsensitive)) mask |= 8;
    }
    f.left = mask & 1;
    f.right = mask & 2;
    f.top = mask & 4;
    f.bottom = mask & 8;
    f.width = object->PropDouble(u"Frame.Width", 1);
    if (f.width <= 0) f.width = 1;
    const QColor c =
        colorFromDelphi(object->Prop(u"Frame.Color", QStringLiteral("0")), reportUsesArgb(object));
    f.color = c.isValid() ? c : QColor(Qt::black);
    switch (enumOrdinal(object->Prop(u"Frame.Style"), {"fsSolid", "fsDash", "fsDot", "fsDashDot",
                                                       "fsDashDotDot", "fsDouble", "fsAltDot", "fsSquare"})) {
    case 1:
        f.penStyle = Qt::DashLine;
        break;
    case 2:
    case 6:
    case 7:
        f.penStyle = Qt::DotLine;
        break;
    case 3:
        f.penStyle = Qt::DashDotLine;
        break;
    case 4:
        f.penStyle = Qt::DashDotDotLine;
        break;
    case 5:
        f.doubleLine = true;
        break;
    default:
        break;
    }
    f.shadow = object->PropBool(u"Frame.DropShadow");
    f.shadowWidth = object->PropDouble(u"Frame.ShadowWidth", 4);
    const QColor sc = colorFromDelphi(object->Prop(u"Frame.ShadowColor", QStringLiteral("0")), false);
    f.shadowColor = sc.isValid() ? sc : QColor(Qt::black);
    return f;
}

ObjectStyle styleOf(const TfrxComponent* object) {
    ObjectStyle s;
    s.font = fontOf(object);
    s.fontColor = fontColorOf(object);
    s.fill = fillOf(object);
    s.frame = frameOf(object);
    LookStyle::applyNamedStyle(s, object);
    Qt::Alignment h = Qt::AlignLeft;
    switch (enumOrdinal(object->Prop(u"HAlign"), {"haLeft", "haRight", "haCenter", "haBlock"})) {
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
    switch (enumOrdinal(object->Prop(u"VAlign"), {"vaTop", "vaBottom", "vaCenter"})) {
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
    s.wordWrap = object->PropBool(u"WordWrap", true);
    s.gapX = object->PropDouble(u"GapX", 2);
    s.gapY = object->PropDouble(u"GapY", 1);
    s.rotation = object->PropInt(u"Rotation");
    return s;
}

QString displayTextOf(const TfrxComponent* object) {
    for (auto name : {u"Text", u"Memo.Text", u"Caption", u"Expression", u"Items.Text"}) {
        if (object->HasProp(name)) {
            QString t = object->Prop(name);
            // Lines are joined with CR LF; older writers end every line with one.
            t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            t.replace(u'\r', u'\n');
            if (t.endsWith(u'\n')) t.chop(1);
            return t;
        }
    }
    return {};
}

} // namespace render
