/*
 * A non-interactive scene item covering a fixed area that paints a tinted strip under each visible
 * band. It reads the bands' rectangles from the scene on every paint, so the strips follow a band
 * while it is dragged or resized. Its z of -0.5 keeps it below items left at the default z of 0.
 */
#include "BandStripsItem.h"

#include "ObjectItem.h"
#include "ObjectPainter.h"

#include <QGraphicsScene>
#include <QPainter>

namespace canvas {

BandStripsItem::BandStripsItem(QRectF area) : m_area(area) {
    setZValue(-0.5);
    setAcceptedMouseButtons(Qt::NoButton);
}

QRectF BandStripsItem::boundingRect() const {
    return m_area;
}

void BandStripsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    // Where the bands are now, also while one is dragged or resized.
    if (!scene()) return;
    // Every scene item is scanned, and only visible bands are painted. normalized() keeps a
    // rectangle with a negative width or height, which a resize in progress can give, filled
    // rather than skipped.
    for (QGraphicsItem* it : scene()->items()) {
        auto* item = qgraphicsitem_cast<ObjectItem*>(it);
        if (item && item->isBand() && item->isVisible())
            painter->fillRect(item->mapRectToScene(item->objectRect().normalized()),
                              bandTint(item->appearance().elementClass));
    }
}

} // namespace canvas
