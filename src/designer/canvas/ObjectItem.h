#pragma once

#include "ObjectPainter.h"

#include <QGraphicsItem>

class TfrxComponent;

namespace canvas {

// One report object on the canvas. Children of bands are child items, so that a band
// moves with what it holds; painting goes through the same painter as the page renderer.
class ObjectItem : public QGraphicsItem {
public:
    enum { Type = UserType + 101 };

    ObjectItem(TfrxComponent* object, QGraphicsItem* parent);

    TfrxComponent* object() const { return m_object; }
    const ObjectAppearance& appearance() const { return m_look; }
    bool isBand() const { return m_look.kind == ObjectKind::Band; }
    // A band's caption tab, in item coordinates (empty for other objects).
    QRectF captionRect() const;

    // Re-reads look and geometry from the object.
    void refresh();
    // The object's box in item coordinates; may be previewed while the user resizes.
    QRectF objectRect() const { return m_rect; }
    void setPreviewRect(const QRectF& rect);
    // The stored position (parent coordinates) the object has in the model.
    QPointF modelPos() const { return m_modelPos; }

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    TfrxComponent* m_object;
    ObjectAppearance m_look;
    QRectF m_rect;
    QPointF m_modelPos;
};

} // namespace canvas
