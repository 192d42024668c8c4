/*
 * Converts stored report colours to QColor and back: a colour with no ARGB value becomes an
 * invalid QColor, and text that names no colour becomes the given fallback.
 */
#include "QtColor.h"

namespace render {

QColor toQColor(const report::Color& color, bool storedAsArgb) {
    const std::optional<quint32> argb = color.argb(storedAsArgb);
    return argb ? QColor::fromRgba(*argb) : QColor();
}

QColor toQColor(const QString& text, bool storedAsArgb, const QColor& fallback) {
    const std::optional<report::Color> c = report::Color::fromText(text);
    return c ? toQColor(*c, storedAsArgb) : fallback;
}

// Alpha is not kept: only red, green and blue go into the stored value.
report::Color fromQColor(const QColor& color) {
    if (!color.isValid()) return report::Color();
    return report::Color::fromRgb(color.red(), color.green(), color.blue());
}

} // namespace render
