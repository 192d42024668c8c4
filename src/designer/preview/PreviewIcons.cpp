/*
 * Draws the preview's toolbar icons in code. drawn paints one drawing, laid out on a 24-unit grid,
 * into transparent pixmaps of 16, 20, 24 and 32 pixels and gathers them into one QIcon. The scale
 * of size/24 lets the same coordinates serve every size. The four page arrows share a single
 * chevron drawing that is mirrored for the right-pointing ones and shifted to make room for a bar.
 */
#include "PreviewIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace {

QIcon drawn(const std::function<void(QPainter&)>& draw) {
    QIcon icon;
    for (int size : {16, 20, 24, 32}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // At 16 pixels the factor is 16/24 ≈ 0.667, so the grid's centre (12, 12) lands on (8, 8);
        // at 32 pixels it lands on (16, 16).
        p.scale(size / 24.0, size / 24.0);
        draw(p);
        // The painting must end before addPixmap takes the pixmap.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

// kInk draws every outline and stroke, and kAccent the highlights: the printer's light and the
// export arrow.
const QColor kInk(0x3b, 0x44, 0x4f);
const QColor kAccent(0x1f, 0x6f, 0xd1);

QIcon pageArrow(bool right, bool bar);

} // namespace

QIcon PreviewIcons::print() {
    return drawn([](QPainter& p) {
        p.setPen(QPen(kInk, 1.4));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6.5, 2.5, 11, 7)); // paper going in
        p.setBrush(QColor(0xd5, 0xdb, 0xe2));
        p.drawRoundedRect(QRectF(2.5, 8.5, 19, 9), 2, 2); // body
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6.5, 13.5, 11, 8)); // printed sheet
        p.setPen(QPen(kInk, 1));
        p.drawLine(QPointF(8.5, 16.5), QPointF(15.5, 16.5));
        p.drawLine(QPointF(8.5, 19), QPointF(13.5, 19));
        p.setBrush(kAccent);
        p.setPen(Qt::NoPen);
        // A small accent dot at the right of the printer's body, 1 unit in radius.
        p.drawEllipse(QPointF(18.5, 11), 1, 1);
    });
}

QIcon PreviewIcons::exportDocument() {
    return drawn([](QPainter& p) {
        p.setPen(QPen(kInk, 1.4));
        p.setBrush(Qt::white);
        QPainterPath sheet;
        // The sheet's top-right corner is cut off: the path runs from (12.5, 2.5) diagonally to
        // (16.5, 6.5).
        sheet.moveTo(3.5, 2.5);
        sheet.lineTo(12.5, 2.5);
        sheet.lineTo(16.5, 6.5);
        sheet.lineTo(16.5, 21.5);
        sheet.lineTo(3.5, 21.5);
        sheet.closeSubpath();
        p.drawPath(sheet);
        p.setPen(QPen(kInk, 1));
        for (double y : {9.0, 12.0, 15.0})
            p.drawLine(QPointF(6, y), QPointF(11, y));
        // The arrow out of the sheet.
        p.setPen(QPen(kAccent, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The shaft runs to x = 21, past the sheet's right edge at 16.5, and both heads meet at
        // its tip (21, 17).
        p.drawLine(QPointF(10.5, 17), QPointF(21, 17));
        p.drawLine(QPointF(17.5, 13.5), QPointF(21, 17));
        p.drawLine(QPointF(17.5, 20.5), QPointF(21, 17));
    });
}

namespace {
// A chevron pointing left (or right), with a bar at its tip for first and last.
QIcon pageArrow(bool right, bool bar) {
    return drawn([right, bar](QPainter& p) {
        if (right) {
            // For right, the drawing is flipped about x = 12: translating by 24 and then scaling
            // by -1 maps x to 24 - x, so the chevron's tip at 9 lands at 15.
            p.translate(24, 0);
            p.scale(-1, 1);
        }
        p.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // With a bar, the chevron shifts 2 units to the right (tip at 11), clearing the bar at x =
        // 7, which the mirror puts at 17 for the last page.
        const double x = bar ? 2 : 0;
        p.drawPolyline(QPolygonF({QPointF(15 + x, 6), QPointF(9 + x, 12), QPointF(15 + x, 18)}));
        if (bar) p.drawLine(QPointF(7, 6), QPointF(7, 18));
    });
}
} // namespace

QIcon PreviewIcons::firstPage() {
    return pageArrow(false, true);
}

QIcon PreviewIcons::previousPage() {
    return pageArrow(false, false);
}

QIcon PreviewIcons::nextPage() {
    return pageArrow(true, false);
}

QIcon PreviewIcons::lastPage() {
    return pageArrow(true, true);
}

// Chevrons pointing up (previous) and down (next), drawn with the page arrows' stroke but without
// their mirroring.
QIcon PreviewIcons::findPrevious() {
    return drawn([](QPainter& p) {
        p.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(6, 15), QPointF(12, 9), QPointF(18, 15)}));
    });
}

QIcon PreviewIcons::findNext() {
    return drawn([](QPainter& p) {
        p.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(6, 9), QPointF(12, 15), QPointF(18, 9)}));
    });
}
