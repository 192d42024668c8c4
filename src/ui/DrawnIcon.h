#pragma once

#include <QColor>
#include <QIcon>
#include <functional>

class QPainter;

// Icons drawn in code, so that the window looks the same with or without an icon theme.
namespace ui {

// The ink and accent the drawn icons share, so that palette and toolbars match.
inline const QColor kIconInk(0x34, 0x49, 0x5e);
inline const QColor kIconAccent(0x2e, 0x86, 0xc1);

// An icon `size` pixels square: draw paints it in those units, once for ordinary screens and
// once at twice the density.
QIcon drawnIcon(int size, const std::function<void(QPainter&)>& draw);

} // namespace ui
