#pragma once

#include <QGraphicsItem>

class TfrxComponent;

namespace canvas {

// The sheet under the objects: paper or dialog window, margins and the grid.
class SheetItem : public QGraphicsItem {
public:
    enum { Type = UserType + 100 };
    explicit SheetItem(const TfrxComponent* page);

    void setGrid(double step, bool visible);
    int type() const override { return Type; }
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    const TfrxComponent* m_page;
    QRectF m_sheet, m_printable;
    double m_gridStep = 0;
    bool m_gridVisible = true;
};

} // namespace canvas
