/*
 * Builds a Gradient from a gradient object's attributes. The begin and end colours default to the
 * same values as the struct's defaults.
 */
#include "Gradient.h"

#include "AttributeCodec.h"
#include "ReportComponent.h"

namespace report {

namespace {
constexpr const char* kGradientStyleNames[] = {"gsHorizontal", "gsVertical",   "gsElliptic",
                                               "gsRectangle",  "gsVertCenter", "gsHorizCenter"};
} // namespace

Gradient Gradient::of(const TfrxComponent* object) {
    Gradient g;
    g.begin = Color::fromText(object->Prop(u"BeginColor", QStringLiteral("16777215")));
    g.end = Color::fromText(object->Prop(u"EndColor", QStringLiteral("0")));
    const QString style = object->Prop(u"Style").trimmed();
    // A numeric Style outside 0..5 leaves Horizontal. A name matches whole and ignoring case; an
    // unknown name also leaves Horizontal.
    if (const std::optional<double> n = frxParseNumber(style)) {
        if (*n >= 0 && *n <= 5) g.style = static_cast<Style>(static_cast<int>(*n));
    } else {
        for (int i = 0; i < 6; ++i)
            if (style.compare(QLatin1String(kGradientStyleNames[i]), Qt::CaseInsensitive) == 0)
                g.style = static_cast<Style>(i);
    }
    return g;
}

} // namespace report
