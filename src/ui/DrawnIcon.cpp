/*
 * Renders a code-drawn icon at one and at two times density, and packs both pixmaps into a single
 * QIcon.
 */
#include "DrawnIcon.h"

#include <QPainter>
#include <QPixmap>

namespace ui {

QIcon drawnIcon(int size, const std::function<void(QPainter&)>& draw) {
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pixmap(size * scale, size * scale);
        // With the ratio set, the painter works in logical units, so draw uses the same
        // coordinates for both pixmaps.
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        draw(p);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace ui
