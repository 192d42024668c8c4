/*
 * Paints one report page as a sheet on the canvas, with a shadow, the page's own drawing and an
 * optional dot grid over the printable area. The paper and printable rectangles are read from the
 * page only in the constructor, and setGrid sets the grid and repaints.
 */
#include "SheetItem.h"

#include "PageLayout.h"
#include "PageRenderer.h"
#include "report/AttributeNames.h"
#include "report/Report.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <cmath>

namespace canvas {

SheetItem::SheetItem(const TfrxComponent* page) : m_page(page) {
    const PageGeometry g = pageGeometry(page);
    m_sheet = QRectF(QPointF(0, 0), g.paper);
    m_printable = g.printable;
    setFlag(ItemUsesExtendedStyleOption);
    // Placed below items at the default z of 0, so objects on the page draw over the sheet.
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
    // One pixel above and to the left for the outline, and five below and to the right to hold the
    // 3-pixel shadow offset.
    return m_sheet.adjusted(-1, -1, 5, 5);
}

void SheetItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) {
    QPainter& p = *painter;
    // A soft shadow under the sheet.
    p.fillRect(m_sheet.translated(3, 3), QColor(0, 0, 0, 40));
    PageRenderer::paintSheet(p, m_page, true);
    if (!m_gridVisible || m_gridStep <= 0) return;
    // step * lod is the dot spacing in device pixels. For example, a step of 5 at a scale of 1 is
    // below 7, so the step becomes 25.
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
    // Dots are aligned to the printable corner rather than the exposed area, so a partial repaint
    // lands on the same dots. For example, with left 20, exposed from 33 and step 5, the first dot
    // is at 35.
    const double x0 = m_printable.left() + std::ceil((area.left() - m_printable.left()) / step) * step;
    const double y0 = m_printable.top() + std::ceil((area.top() - m_printable.top()) / step) * step;
    QVector<QPointF> dots;
    for (double y = y0; y <= area.bottom(); y += step)
        for (double x = x0; x <= area.right(); x += step)
            dots.append(QPointF(x, y));
    p.drawPoints(dots.constData(), static_cast<int>(dots.size()));
}

} // namespace canvas
