/*
 * Builds the graphics items for one page. rebuild throws away every item, then creates a sheet
 * item, one ObjectItem per report object nested under its parent object's item, and a band strips
 * item sized to the scene rect. m_items maps each object to its item for the view's lookups. These
 * pointers are valid only until the next rebuild or setPage.
 */
#include "PageScene.h"

#include "BandStripsItem.h"
#include "ObjectItem.h"
#include "SheetItem.h"
#include "report/Report.h"

namespace canvas {

PageScene::PageScene(QObject* parent) : QGraphicsScene(parent) {
    // Items move while dragged; a tree index would be rebuilt on every move.
    setItemIndexMethod(QGraphicsScene::NoIndex);
}

void PageScene::setPage(TfrxComponent* page) {
    m_page = page;
    rebuild();
}

void PageScene::rebuild() {
    // clear deletes every item, so m_items and m_sheet must be dropped at once; otherwise they
    // would point at deleted items.
    clear();
    m_items.clear();
    m_sheet = nullptr;
    if (!m_page) {
        setSceneRect(QRectF(0, 0, 100, 100));
        return;
    }
    m_geometry = pageGeometry(m_page);
    m_sheet = new SheetItem(m_page);
    m_sheet->setGrid(m_gridStep, m_gridVisible);
    addItem(m_sheet);
    addItems(m_page, nullptr);
    // Room around the sheet, and for objects that lie outside it.
    QRectF bounds = QRectF(QPointF(0, 0), m_geometry.paper);
    // The scene rect covers the paper and any object lying outside it, plus a margin of 40 pixels
    // on each side.
    for (ObjectItem* item : std::as_const(m_items))
        bounds |= item->sceneBoundingRect();
    setSceneRect(bounds.adjusted(-40, -40, 40, 40));
    // The strips item is added last because it is sized from the finished scene rect.
    addItem(new BandStripsItem(sceneRect()));
}

void PageScene::addItems(TfrxComponent* parent, QGraphicsItem* parentItem) {
    for (int i = 0; i < parent->ObjectCount(); ++i) {
        TfrxComponent* child = parent->Objects(i);
        if (!isReportObject(child)) continue;
        auto* item = new ObjectItem(child, parentItem);
        // Child items get their parent through the constructor and are placed relative to it, so
        // only top-level items are added to the scene directly.
        if (!parentItem) addItem(item);
        m_items.insert(child, item);
        addItems(child, item);
    }
}

void PageScene::setGrid(double step, bool visible) {
    m_gridStep = step;
    m_gridVisible = visible;
    // The grid settings are stored even when there is no sheet, so the next rebuild applies them.
    if (m_sheet) m_sheet->setGrid(step, visible);
}

ObjectItem* PageScene::objectAt(const QPointF& scenePos) const {
    ObjectItem* band = nullptr;
    for (QGraphicsItem* it : items(scenePos, Qt::IntersectsItemShape, Qt::DescendingOrder)) {
        auto* item = qgraphicsitem_cast<ObjectItem*>(it);
        if (!item) continue;
        // The items come in descending order, so the first non-band is the topmost object; the
        // topmost band is kept as the fallback.
        if (!item->isBand()) return item;
        if (!band) band = item;
    }
    return band;
}

ObjectItem* PageScene::bandAt(const QPointF& scenePos) const {
    for (QGraphicsItem* it : items(scenePos, Qt::IntersectsItemShape, Qt::DescendingOrder)) {
        auto* item = qgraphicsitem_cast<ObjectItem*>(it);
        if (item && item->isBand()) return item;
    }
    return nullptr;
}

QList<ObjectItem*> PageScene::bands() const {
    QList<ObjectItem*> out;
    for (ObjectItem* item : m_items)
        if (item->isBand()) out.append(item);
    // The bands are ordered by scene y, top first. std::sort is not stable, so bands at the same y
    // may come in either order.
    std::sort(out.begin(), out.end(),
              [](ObjectItem* a, ObjectItem* b) { return a->scenePos().y() < b->scenePos().y(); });
    return out;
}

} // namespace canvas
