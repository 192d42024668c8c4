/*
 * Draws one report object on the design canvas and gives it geometry for painting and hit testing.
 * refresh copies the look and the box from the model object. An object whose parent is a page is
 * shifted to the top-left corner of the page's printable area. The bounding rectangle is widened
 * by the frame, any shadow and a band's caption tab, so that paintObject's output stays inside it.
 */
#include "ObjectItem.h"

#include "PageLayout.h"
#include "PageRenderer.h"
#include "report/AttributeNames.h"
#include "report/Report.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace canvas {

ObjectItem::ObjectItem(TfrxComponent* object, QGraphicsItem* parent)
    : QGraphicsItem(parent), m_object(object) {
    refresh();
}

void ObjectItem::refresh() {
    prepareGeometryChange();
    m_look = ObjectAppearance::of(m_object);
    QRectF local = localRect(m_object);
    const TfrxComponent* parent = m_object->Parent();
    // Only objects sitting directly on a page are offset. Children of bands are child items, so
    // they are already placed relative to their band.
    if (parent && isPageObject(parent)) local.translate(pageGeometry(parent).printable.topLeft());
    m_modelPos = local.topLeft();
    setPos(local.topLeft());
    m_rect = QRectF(QPointF(0, 0), local.size());
    // Pictures are costly to scale; keep them rendered at the current zoom.
    setCacheMode(m_look.kind == ObjectKind::Picture ? DeviceCoordinateCache : NoCache);
    update();
}

void ObjectItem::setPreviewRect(const QRectF& rect) {
    prepareGeometryChange();
    m_rect = rect;
    update();
}

QRectF ObjectItem::captionRect() const {
    return isBand() ? bandCaptionRect(m_look, m_rect) : QRectF();
}

QRectF ObjectItem::boundingRect() const {
    const FrameStyle& f = m_look.style.frame;
    // For example, a 2 px double frame with a 3 px shadow gives a margin of 2 × 2 + 1 + 3 = 8 px
    // on each side.
    double m = f.width * (f.doubleLine ? 2 : 1) + 1;
    if (f.shadow) m += f.shadowWidth;
    QRectF r = m_rect.normalized().adjusted(-m, -m, m, m);
    if (isBand()) r |= captionRect();
    return r;
}

QPainterPath ObjectItem::shape() const {
    QPainterPath path;
    QRectF r = m_rect.normalized();
    // Lines have no area: give them a few pixels to grab.
    if (r.height() < 4) r.adjust(0, -3, 0, 3);
    if (r.width() < 4) r.adjust(-3, 0, 3, 0);
    path.addRect(r);
    // The caption tab counts for clicks only when it is drawn above the band.
    if (isBand() && m_look.captionAbove) path.addRect(captionRect());
    return path;
}

void ObjectItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    PaintOptions o;
    o.design = true;
    o.bandStrip = false; // BandStripsItem draws it, under everything
    paintObject(*painter, m_look, m_rect, o);
}

} // namespace canvas
