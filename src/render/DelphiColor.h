#pragma once

#include <QColor>
#include <QString>

// Colours as report files store them: signed 32-bit values, 0x00BBGGRR for plain colours,
// 0xFF0000nn for the desktop's system colours and 0x1FFFFFFF for "no colour". Files of the
// cross-platform edition store opaque ARGB instead.
namespace render {

inline constexpr qint64 kClNone = 0x1FFFFFFF;
inline constexpr qint64 kClDefault = 0x20000000;

// An invalid QColor for "no colour" and for text that is not a number.
QColor colorFromDelphi(qint64 value, bool argb = false);
QColor colorFromDelphi(const QString& text, bool argb = false, QColor fallback = {});
// The stored value for a colour picked in the editor (always 0x00BBGGRR).
qint64 delphiFromColor(const QColor& color);

} // namespace render
