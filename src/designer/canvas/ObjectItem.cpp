#include "ObjectItem.h"

#include "PageLayout.h"
#include "PageRenderer.h"
#include "report/AttributeNames.h"
#include "report/Report.h"

#include <QGraphicsScene>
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
    if (isBand() && m_look.captionAbove) path.addRect(captionRect());
    return path;
}

void ObjectItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    PaintOptions o;
    o.design = true;
    o.bandStrip = false; // BandStripsItem draws it, under everything
    paintObject(*painter, m_look, m_rect, o);
}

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
    for (QGraphicsItem* it : scene()->items()) {
        auto* item = qgraphicsitem_cast<ObjectItem*>(it);
        if (item && item->isBand() && item->isVisible())
            painter->fillRect(item->mapRectToScene(item->objectRect().normalized()),
                              bandTint(item->appearance().elementClass));
    }
}

SheetItem::SheetItem(const TfrxComponent* page) : m_page(page) {
    const PageGeometry g = pageGeometry(page);
    m_sheet = QRectF(QPointF(0, 0), g.paper);
    m_printable = g.printable;
    setFlag(ItemUsesExtendedStyleOption);
    setZValue(-1);
    // A background picture is costly to scale on every repaint.
    if (page->HasProp(report::attr::BackPicturePropData)) setCacheMode(DeviceCoordinateCache);
}

void SheetItem::setGrid(double step, bool visible) {
    m_gridStep = step;
    m_gridVisible = visible;
    update();
}

QRectF SheetItem::boundingRect() const {
    return m_sheet.adjusted(-1, -1, 5, 5);
}

void SheetItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) {
    QPainter& p = *painter;
    // A soft shadow under the sheet.
    p.fillRect(m_sheet.translated(3, 3), QColor(0, 0, 0, 40));
    PageRenderer::paintSheet(p, m_page, true);
    if (!m_gridVisible || m_gridStep <= 0) return;
    const double lod = option->levelOfDetailFromTransform(p.worldTransform());
    // Dots every step when they are far enough apart, else every fifth step.
    double step = m_gridStep;
    while (step * lod < 7)
        step *= 5;
    const QRectF area = m_printable.intersected(option->exposedRect);
    if (area.isEmpty()) return;
    QPen pen(QColor(160, 170, 190), 0);
    pen.setCosmetic(true);
    p.setPen(pen);
    const double x0 = m_printable.left() + std::ceil((area.left() - m_printable.left()) / step) * step;
    const double y0 = m_printable.top() + std::ceil((area.top() - m_printable.top()) / step) * step;
    QVector<QPointF> dots;
    for (double y = y0; y <= area.bottom(); y += step)
        for (double x = x0; x <= area.right(); x += step)
            dots.append(QPointF(x, y));
    p.drawPoints(dots.constData(), static_cast<int>(dots.size()));
}

} // namespace canvas
