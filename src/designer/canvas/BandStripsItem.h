#pragma once

#include <QGraphicsItem>

namespace canvas {

// The tinted strips of all bands, above the sheet and below every object.
class BandStripsItem : public QGraphicsItem {
public:
    enum { Type = UserType + 102 };
    explicit BandStripsItem(QRectF area);
    int type() const override { return Type; }
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QRectF m_area;
};

} // namespace canvas
