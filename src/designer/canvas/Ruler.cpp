/*
 * Draws a ruler strip beside a PageView and maps scene coordinates to its own pixels through the
 * view's viewport transform. The setters store the origin, unit, cursor and highlight and schedule
 * a repaint. paintEvent reads the view's zoom and transform only while painting, so a scroll or
 * zoom appears on the ruler only after its next repaint.
 */
#include "Ruler.h"

#include "CanvasUnits.h"
#include "PageView.h"

#include <QPainter>
#include <cmath>

namespace canvas {

Ruler::Ruler(Qt::Orientation orientation, PageView* view, QWidget* parent)
    : QWidget(parent), m_orientation(orientation), m_view(view) {
    if (orientation == Qt::Horizontal)
        setFixedHeight(kThickness);
    else
        setFixedWidth(kThickness);
}

QSize Ruler::sizeHint() const {
    return {kThickness, kThickness};
}

void Ruler::setOrigin(double v) {
    m_origin = v;
    update();
}

void Ruler::setUnit(MeasureUnit unit) {
    m_unit = unit;
    update();
}

void Ruler::setCursorPos(double v) {
    m_cursor = v;
    update();
}

void Ruler::setHighlight(double from, double to) {
    m_from = from;
    m_to = to;
    update();
}

double Ruler::toWidget(double v) const {
    // Goes through global coordinates to find where the viewport's corner lies in this widget, so
    // the ruler does not depend on sitting next to the viewport at a known offset.
    const QPointF scenePt = m_orientation == Qt::Horizontal ? QPointF(v, 0) : QPointF(0, v);
    const QPointF inViewport = m_view->viewportTransform().map(scenePt);
    const QPoint global = m_view->viewport()->mapToGlobal(QPoint(0, 0));
    const QPoint mine = mapFromGlobal(global);
    return m_orientation == Qt::Horizontal ? inViewport.x() + mine.x() : inViewport.y() + mine.y();
}

void Ruler::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    const bool horizontal = m_orientation == Qt::Horizontal;
    const QRect r = rect();
    p.fillRect(r, QColor(246, 247, 249));
    const int length = horizontal ? r.width() : r.height();
    const int thick = horizontal ? r.height() : r.width();

    auto line = [&](double at, int from, int to) {
        if (horizontal)
            p.drawLine(QPointF(at, from), QPointF(at, to));
        else
            p.drawLine(QPointF(from, at), QPointF(to, at));
    };
    // An empty or reversed range draws no band.
    if (m_to > m_from) {
        const double a = toWidget(m_from), b = toWidget(m_to);
        const QRectF band = horizontal ? QRectF(a, 0, b - a, thick) : QRectF(0, a, thick, b - a);
        p.fillRect(band, QColor(205, 222, 245));
    }
    // Ticks: a small step of the unit, a longer tick every few, a number every "label" steps.
    double stepPx = kPixelsPerMm; // report pixels per small tick
    int mediumEvery = 5, labelEvery = 10;
    double labelValue = 1; // units per label
    switch (m_unit) {
    case MeasureUnit::Millimetres:
        labelValue = 10;
        break;
    case MeasureUnit::Centimetres:
        break;
    case MeasureUnit::Inches:
        stepPx = kPixelsPerInch / 8;
        mediumEvery = 4;
        labelEvery = 8;
        break;
    case MeasureUnit::Pixels:
        stepPx = 10;
        labelValue = 100;
        break;
    }
    const double step = stepPx * m_view->zoom(); // widget pixels per small tick
    // Fewer numbers when they would crowd.
    int labelStride = 1;
    // The stride grows 1, 5, 10, 20 until labels are at least 28 pixels apart. For example,
    // centimetres with 1.5-pixel ticks space labels 15 pixels apart, and a stride of 5 makes that
    // 75.
    while (step * labelEvery * labelStride < 28 && labelStride < 1000)
        labelStride *= (labelStride == 1 ? 5 : 2);
    // Small ticks are drawn only when at least 3 pixels apart, and medium ticks then need either
    // those small ticks or an unstrided label.
    const bool minor = step >= 3;
    const double start = toWidget(m_origin);
    // One extra tick past each end keeps partial ticks at the edges. m counts ticks from the
    // origin and is negative before it.
    const int first = static_cast<int>(std::floor((0 - start) / step)) - 1;
    const int last = static_cast<int>(std::ceil((length - start) / step)) + 1;
    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    p.setPen(QColor(110, 115, 125));
    for (int m = first; m <= last; ++m) {
        const double at = start + m * step;
        if (m % (labelEvery * labelStride) == 0) {
            line(at, thick - 10, thick);
            // This division is exact because m is a multiple of labelEvery here. For example, in
            // inches m = 16 gives a label of 2.
            const QString label = QString::number(m / labelEvery * labelValue);
            if (horizontal)
                p.drawText(QPointF(at + 2, 10), label);
            else {
                p.save();
                p.translate(10, at + 2);
                p.rotate(90);
                p.drawText(QPointF(0, 0), label);
                p.restore();
            }
        } else if (m % mediumEvery == 0 && (minor || labelStride == 1)) {
            line(at, thick - 6, thick);
        } else if (minor) {
            line(at, thick - 3, thick);
        }
    }
    p.setPen(QColor(190, 195, 205));
    if (horizontal)
        p.drawLine(r.bottomLeft(), r.bottomRight());
    else
        p.drawLine(r.topRight(), r.bottomRight());
    // A NaN cursor draws no line, and NaN is the starting value.
    if (!std::isnan(m_cursor)) {
        p.setPen(QColor(220, 60, 60));
        line(toWidget(m_cursor), 0, thick);
    }
}

} // namespace canvas
