#pragma once

#include "PageLayout.h"

#include <QGraphicsScene>
#include <QHash>

class TfrxComponent;

namespace canvas {

class ObjectItem;
class SheetItem;

// The items of one page: the sheet and one item per report object.
class PageScene : public QGraphicsScene {
    Q_OBJECT
public:
    explicit PageScene(QObject* parent = nullptr);

    void setPage(TfrxComponent* page);
    TfrxComponent* page() const { return m_page; }
    const PageGeometry& geometry() const { return m_geometry; }
    // Rebuilds every item from the model.
    void rebuild();

    ObjectItem* itemFor(const TfrxComponent* object) const { return m_items.value(object); }
    int objectItemCount() const { return static_cast<int>(m_items.size()); }
    // The topmost object at a scene point; bands only when no other object is there.
    ObjectItem* objectAt(const QPointF& scenePos) const;
    // The topmost band whose strip holds the point.
    ObjectItem* bandAt(const QPointF& scenePos) const;
    QList<ObjectItem*> bands() const;
    void setGrid(double step, bool visible);

private:
    void addItems(TfrxComponent* parent, QGraphicsItem* parentItem);

    TfrxComponent* m_page = nullptr;
    PageGeometry m_geometry;
    SheetItem* m_sheet = nullptr;
    QHash<const TfrxComponent*, ObjectItem*> m_items;
    double m_gridStep = 0;
    bool m_gridVisible = true;
};

} // namespace canvas
