#pragma once

#include "report/Color.h"

#include <QColor>

// Stored colours as the painters use them.
namespace render {

// An invalid QColor for "no colour"; fallback for text that is no colour.
QColor toQColor(const report::Color& color, bool storedAsArgb = false);
QColor toQColor(const QString& text, bool storedAsArgb = false, const QColor& fallback = {});
// The stored value for a colour picked in the editor (always 0x00BBGGRR; clNone when invalid).
report::Color fromQColor(const QColor& color);

} // namespace render
