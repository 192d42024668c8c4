/*
 * Copies a stored look onto an object's drawing style. apply overwrites only the parts selected in
 * Parts. applyNamedStyle finds the style the object names in its report's style sheet and applies
 * all of its parts. Font style and frame sides are bit sets read one bit each, in the order 1, 2,
 * 4, 8.
 */
#include "LookStyle.h"

#include "FontResolver.h"
#include "QtColor.h"
#include "report/NamedStyle.h"
#include "report/Report.h"

#include <cmath>

namespace render {

void LookStyle::apply(ObjectStyle& style, const report::Look& look, Parts parts, bool argb) {
    if (parts.font) {
        QFont font = style.font;
        if (!look.fontName.trimmed().isEmpty())
            font.setFamilies(FontResolver::familiesFor(look.fontName.trimmed()));
        // The sign of the height is ignored. Zero keeps the current size, and heights above
        // kMaxFontPixels are clamped to it.
        const int px = std::abs(look.fontHeight);
        if (px >= 1) font.setPixelSize(static_cast<int>(std::min<double>(px, kMaxFontPixels)));
        font.setBold(look.fontStyle & 1);
        font.setItalic(look.fontStyle & 2);
        font.setUnderline(look.fontStyle & 4);
        font.setStrikeOut(look.fontStyle & 8);
        style.font = font;
        const QColor c = toQColor(report::Color(look.fontColor), argb);
        // An invalid colour falls back to black, as the frame colour does below. A frame width of
        // zero or less becomes 1.
        style.fontColor = c.isValid() ? c : QColor(Qt::black);
    }
    if (parts.fill && look.fill) style.fill = toQColor(report::Color(*look.fill), argb);
    if (parts.frame) {
        style.frame.left = look.frameTyp & 1;
        style.frame.right = look.frameTyp & 2;
        style.frame.top = look.frameTyp & 4;
        style.frame.bottom = look.frameTyp & 8;
        style.frame.width = look.frameWidth > 0 ? look.frameWidth : 1;
        if (look.frameColor) {
            const QColor c = toQColor(report::Color(*look.frameColor), argb);
            style.frame.color = c.isValid() ? c : QColor(Qt::black);
        }
    }
}

void LookStyle::applyNamedStyle(ObjectStyle& style, const TfrxComponent* object) {
    const QString name = report::NamedStyle::styleNameOf(object);
    if (name.isEmpty()) return;
    const TfrxReport* report = object->Report();
    if (!report) return;
    // The sheet is read anew on every call, and a missing style changes nothing.
    const std::vector<report::NamedStyle> sheet = report::NamedStyle::readAll(*report);
    if (const report::NamedStyle* s = report::NamedStyle::find(sheet, name))
        apply(style, s->look, {}, reportUsesArgb(object));
}

} // namespace render
