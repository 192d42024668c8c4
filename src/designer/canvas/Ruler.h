#pragma once

#include "MeasureUnit.h"

#include <QWidget>

namespace canvas {

class PageView;

// A ruler along one edge of the page view, in the chosen unit from the printable area's
// corner, with the cursor position and the selection's extent marked.
class Ruler : public QWidget {
    Q_OBJECT
public:
    Ruler(Qt::Orientation orientation, PageView* view, QWidget* parent = nullptr);

    static constexpr int kThickness = 22;

    void setOrigin(double sceneCoordinate);
    void setUnit(MeasureUnit unit);
    void setCursorPos(double sceneCoordinate);
    // The selection's extent along the ruler; an empty range hides it.
    void setHighlight(double from, double to);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Widget coordinate of a scene coordinate along the ruler.
    double toWidget(double sceneCoordinate) const;

    Qt::Orientation m_orientation;
    PageView* m_view;
    double m_origin = 0;
    MeasureUnit m_unit = MeasureUnit::Centimetres;
    double m_cursor = qQNaN();
    double m_from = 0, m_to = 0;
};

} // namespace canvas
