/*
 * Handles every mouse, key, wheel and drop input on a page scene. The selection is its own list of
 * report objects, drawn in drawForeground rather than kept through Qt's item selection. A left
 * press picks a gesture: insert, resize, pending move or rubber band. Mouse moves only shift item
 * positions or preview rects. The release writes the result to the model through the edit
 * functions and emits edited with an undo label, and puts the items back when nothing changed.
 * Insertion, drops, deletion, text editing and context menus leave the view as signals.
 */
#include "PageView.h"

#include "DataFieldMime.h"
#include "EditOperations.h"
#include "ObjectItem.h"
#include "PageScene.h"
#include "report/ObjectLock.h"
#include "report/Report.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

namespace canvas {

namespace {

// This size is divided by the zoom wherever it is used, so handles keep the same size on screen at
// any zoom.
constexpr double kHandleSize = 7; // device pixels
constexpr int kDragThreshold = 3; // device pixels before a press becomes a drag
constexpr double kMinZoom = 0.1, kMaxZoom = 8.0;

// These kinds open the text editor on a double click or on Enter.
bool isMemoLike(const ObjectItem* item) {
    const ObjectKind k = item->appearance().kind;
    return k == ObjectKind::Memo || k == ObjectKind::DialogControl || k == ObjectKind::Barcode;
}

} // namespace

PageView::PageView(PageScene* scene, QWidget* parent) : QGraphicsView(scene, parent), m_scene(scene) {
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setBackgroundBrush(QColor(222, 225, 230));
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setDragMode(NoDrag);
    setAcceptDrops(true);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setViewportUpdateMode(MinimalViewportUpdate);
    // Anchoring under the mouse keeps the scene point under the cursor fixed while Ctrl+wheel
    // zooms.
    setTransformationAnchor(AnchorUnderMouse);
    setOptimizationFlags(DontSavePainterState);
}

// Child items already sit relative to their parent object. Top-level items sit in scene
// coordinates that include the printable offset, which is taken off here. For example, printable
// top-left (38, 38) and item position (138, 88) give model position (100, 50).
QPointF PageView::modelPosOf(const ObjectItem* item, const QPointF& itemPos) {
    if (item->parentItem()) return itemPos;
    auto* scene = qobject_cast<PageScene*>(item->scene());
    return scene ? itemPos - scene->geometry().printable.topLeft() : itemPos;
}

void PageView::setSelection(const QList<TfrxComponent*>& objects, bool notify) {
    QList<TfrxComponent*> valid;
    // Objects without an item on this scene, and repeats, are dropped; the first occurrence keeps
    // its place.
    for (TfrxComponent* o : objects)
        if (m_scene->itemFor(o) && !valid.contains(o)) valid.append(o);
    if (sameObjects(valid, m_selection)) {
        viewport()->update();
        return;
    }
    m_selection = valid;
    // Passing notify false lets callers restore a selection without sending selectionChanged.
    if (notify)
        emitSelectionChanged();
    else
        viewport()->update();
}

void PageView::emitSelectionChanged() {
    viewport()->update();
    emit selectionChanged();
}

QList<ObjectItem*> PageView::selectedItems() const {
    QList<ObjectItem*> out;
    for (TfrxComponent* o : m_selection)
        if (ObjectItem* item = m_scene->itemFor(o)) out.append(item);
    return out;
}

void PageView::setZoom(double zoom) {
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    // Changes below 1e-9 are ignored, so a repeated call sends neither signal.
    if (std::abs(zoom - m_zoom) < 1e-9) return;
    m_zoom = zoom;
    setTransform(QTransform::fromScale(zoom, zoom));
    emit zoomChanged(zoom);
    emit viewportMoved();
}

void PageView::beginInsert(const QByteArray& elementClass) {
    m_insertClass = elementClass;
    // An empty class ends insert mode and sets the cursor back.
    viewport()->setCursor(elementClass.isEmpty() ? Qt::ArrowCursor : Qt::CrossCursor);
}

void PageView::cancelInsert() {
    beginInsert({});
}

double PageView::snap(double v) const {
    // Rounds to the nearest grid multiple: with step 8, the value 13 becomes 16 and 11 becomes 8.
    return m_snap ? std::round(v / m_gridStep) * m_gridStep : v;
}

QRectF PageView::selectionBox(const ObjectItem* item) const {
    // Normalizing gives objects with a negative size, such as lines drawn backwards, a box with a
    // positive width and height.
    return item->mapRectToScene(item->objectRect().normalized());
}

QRectF PageView::handleRect(const QRectF& box, int handle) const {
    const double s = kHandleSize / m_zoom;
    QPointF c;
    // The handles are numbered clockwise from the top-left: 0 to 2 along the top, 3 on the right
    // middle, 4 to 6 along the bottom from the right, and 7 on the left middle. The cursor table,
    // the resize edges and the painting all rely on this numbering.
    switch (handle) {
    case 0:
        c = box.topLeft();
        break;
    case 1:
        c = QPointF(box.center().x(), box.top());
        break;
    case 2:
        c = box.topRight();
        break;
    case 3:
        c = QPointF(box.right(), box.center().y());
        break;
    case 4:
        c = box.bottomRight();
        break;
    case 5:
        c = QPointF(box.center().x(), box.bottom());
        break;
    case 6:
        c = box.bottomLeft();
        break;
    default:
        c = QPointF(box.left(), box.center().y());
        break;
    }
    return QRectF(c.x() - s / 2, c.y() - s / 2, s, s);
}

int PageView::handleAt(const QPoint& viewportPos) const {
    // Handles exist only for a single selected object whose size is not locked.
    if (m_selection.size() != 1) return -1;
    const ObjectItem* item = m_scene->itemFor(m_selection.first());
    if (!item || report::ObjectLock::cannotSize(item->object())) return -1;
    const QPointF p = mapToScene(viewportPos);
    const QRectF box = selectionBox(item);
    for (int h = 0; h < 8; ++h) {
        if (item->isBand() && h != 5) continue; // a band only grows or shrinks downwards
        // The hit area grows by 2 device pixels on each side, so a 7-pixel handle can be grabbed
        // anywhere within 11 pixels.
        if (handleRect(box, h).adjusted(-2 / m_zoom, -2 / m_zoom, 2 / m_zoom, 2 / m_zoom).contains(p))
            return h;
    }
    return -1;
}

void PageView::updateCursor(const QPoint& viewportPos) {
    if (!m_insertClass.isEmpty()) {
        viewport()->setCursor(Qt::CrossCursor);
        return;
    }
    // The shapes are indexed by handle number, so each corner gets the diagonal cursor that
    // matches its direction.
    static const Qt::CursorShape shapes[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor,   Qt::SizeBDiagCursor,
                                             Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                             Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    const int h = handleAt(viewportPos);
    if (h >= 0) {
        viewport()->setCursor(shapes[h]);
        return;
    }
    ObjectItem* item = m_scene->objectAt(mapToScene(viewportPos));
    // The move cursor shows only over a selected object. objectAt prefers non-band objects, so a
    // band behind an object does not count.
    viewport()->setCursor(item && m_selection.contains(item->object()) ? Qt::SizeAllCursor : Qt::ArrowCursor);
}

void PageView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    // Taking focus on the press lets the arrow keys, Delete and Escape reach this view afterwards.
    setFocus(Qt::MouseFocusReason);
    m_pressViewport = event->position().toPoint();
    m_pressScene = m_currentScene = mapToScene(m_pressViewport);
    m_pressModifiers = event->modifiers();
    m_pressItem = nullptr;
    m_pressOnBandBody = false;

    // Insert mode takes the whole press; the class is used up on release.
    if (!m_insertClass.isEmpty()) {
        m_gesture = Gesture::Insert;
        return;
    }
    // Handles are tested before objects, so a handle that overlaps another object still starts a
    // resize.
    m_handle = handleAt(m_pressViewport);
    m_resizeItem = m_handle >= 0 ? m_scene->itemFor(m_selection.first()) : nullptr;
    if (m_resizeItem) {
        m_resizeStart = m_resizeItem->objectRect();
        m_gesture = Gesture::Resize;
        return;
    }
    ObjectItem* item = m_scene->objectAt(m_pressScene);
    const bool additive = m_pressModifiers & (Qt::ShiftModifier | Qt::ControlModifier);
    if (item && item->isBand()) {
        const QPointF local = item->mapFromScene(m_pressScene);
        // A press on a band's caption, or on an already selected band, falls through to the normal
        // object path, so a selected band can be dragged.
        if (!item->captionRect().contains(local) && !m_selection.contains(item->object())) {
            // The body of a band starts a rubber band; a plain click selects the band.
            m_pressItem = item;
            m_pressOnBandBody = true;
            m_gesture = Gesture::Rubber;
            return;
        }
    }
    if (item) {
        m_pressItem = item;
        TfrxComponent* o = item->object();
        // Shift or Ctrl toggles the object. A plain click on an object that is already selected
        // keeps the whole selection, so the group can be dragged together.
        if (additive) {
            if (m_selection.contains(o))
                m_selection.removeAll(o);
            else
                m_selection.append(o);
            emitSelectionChanged();
        } else if (!m_selection.contains(o)) {
            m_selection = {o};
            emitSelectionChanged();
        }
        // A drag is prepared only when the object is still selected; a modifier click that removed
        // it leaves no gesture.
        m_gesture = m_selection.contains(o) ? Gesture::PendingMove : Gesture::None;
        return;
    }
    // A press on empty space starts a rubber band; a release without a drag then clears the
    // selection.
    m_gesture = Gesture::Rubber;
}

void PageView::startMove() {
    // Starting positions are kept so that snapping works from them, and so that Escape or an
    // unchanged drop can put the items back.
    m_moving.clear();
    // Locked objects stay where they are.
    for (TfrxComponent* o : edit::outermost(m_selection))
        if (ObjectItem* item = m_scene->itemFor(o); item && !report::ObjectLock::cannotMove(o))
            m_moving.append({item, item->pos()});
    m_gesture = m_moving.isEmpty() ? Gesture::None : Gesture::Move;
}

void PageView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint vp = event->position().toPoint();
    m_currentScene = mapToScene(vp);
    emit cursorMoved(m_currentScene);
    if (!(event->buttons() & Qt::LeftButton)) {
        updateCursor(vp);
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
    switch (m_gesture) {
    case Gesture::PendingMove:
        // Until the pointer travels 3 device pixels (Manhattan distance) from the press, the press
        // stays a click.
        if ((vp - m_pressViewport).manhattanLength() < kDragThreshold) return;
        startMove();
        // When every selected object is locked, startMove leaves the gesture at None and the drag
        // does nothing.
        if (m_gesture != Gesture::Move) return;
        [[fallthrough]];
    case Gesture::Move: {
        QPointF delta = m_currentScene - m_pressScene;
        const Moving& lead = m_moving.first();
        // Bands move only vertically.
        if (lead.item->isBand()) delta.setX(0);
        // Snap the leading object; the rest keep their distance to it.
        const QPointF start = modelPosOf(lead.item, lead.startPos);
        const QPointF wanted = start + delta;
        // Only the lead object is snapped, in model coordinates, and the same delta moves every
        // other item. For example, with step 8, a lead at model x 10 dragged 5 to the right wants
        // 15, snaps to 16, and every item moves by 6.
        delta = QPointF(lead.item->isBand() ? 0 : snap(wanted.x()) - start.x(), snap(wanted.y()) - start.y());
        for (const Moving& m : std::as_const(m_moving)) {
            QPointF d = delta;
            if (m.item->isBand()) d.setX(0);
            m.item->setPos(m.startPos + d);
        }
        viewport()->update();
        return;
    }
    case Gesture::Resize: {
        const QPointF d = m_currentScene - m_pressScene;
        QRectF r = m_resizeStart;
        const QPointF origin = modelPosOf(m_resizeItem, m_resizeItem->pos());
        auto snapX = [&](double x) { return snap(origin.x() + x) - origin.x(); };
        auto snapY = [&](double y) { return snap(origin.y() + y) - origin.y(); };
        // Each edge moves only for the handles that touch it, and it is snapped in model
        // coordinates by adding the item's origin. For example, with origin x 30, right edge 45
        // and a drag of 4: snap(79) with step 8 is 80, so the new right edge is 50.
        if (m_handle == 0 || m_handle == 6 || m_handle == 7) r.setLeft(snapX(r.left() + d.x()));
        if (m_handle == 2 || m_handle == 3 || m_handle == 4) r.setRight(snapX(r.right() + d.x()));
        if (m_handle == 0 || m_handle == 1 || m_handle == 2) r.setTop(snapY(r.top() + d.y()));
        if (m_handle == 4 || m_handle == 5 || m_handle == 6) r.setBottom(snapY(r.bottom() + d.y()));
        // A line keeps a reversed rect because its direction matters. Other objects are
        // normalized, so dragging past the opposite edge flips the box instead of making it
        // negative.
        if (m_resizeItem->appearance().kind != ObjectKind::Line) r = r.normalized();
        // During the drag only the preview changes; finishResize writes the model on release.
        m_resizeItem->setPreviewRect(r);
        viewport()->update();
        return;
    }
    case Gesture::Rubber:
    case Gesture::Insert:
        viewport()->update();
        return;
    case Gesture::None:
        return;
    }
}

void PageView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    // The gesture is reset before the finishing work, so anything that reacts to the signals
    // emitted there sees no gesture in progress.
    const Gesture g = std::exchange(m_gesture, Gesture::None);
    // The drag test uses the same threshold as the start of a move.
    const bool dragged = (event->position().toPoint() - m_pressViewport).manhattanLength() >= kDragThreshold;
    switch (g) {
    case Gesture::Move:
        finishMove();
        break;
    case Gesture::Resize:
        finishResize();
        break;
    case Gesture::Rubber:
        if (dragged) {
            finishRubber(m_pressModifiers & (Qt::ShiftModifier | Qt::ControlModifier));
        } else if (m_pressOnBandBody && m_pressItem) {
            if (m_pressModifiers & (Qt::ShiftModifier | Qt::ControlModifier))
                m_selection.append(m_pressItem->object());
            else
                m_selection = {m_pressItem->object()};
            emitSelectionChanged();
        } else if (!(m_pressModifiers & (Qt::ShiftModifier | Qt::ControlModifier)) &&
                   !m_selection.isEmpty()) {
            m_selection.clear();
            emitSelectionChanged();
        }
        viewport()->update();
        break;
    case Gesture::Insert: {
        const QByteArray cls = std::exchange(m_insertClass, {});
        viewport()->setCursor(Qt::ArrowCursor);
        QRectF r = QRectF(m_pressScene, m_currentScene).normalized();
        // A click without a drag sends a zero-size rect at the press point.
        if (!dragged) r = QRectF(m_pressScene, QSizeF(0, 0));
        emit insertRequested(cls, r);
        break;
    }
    default:
        break;
    }
    m_moving.clear();
    m_resizeItem = nullptr;
    m_pressItem = nullptr;
}

void PageView::finishMove() {
    bool changed = false;
    for (const Moving& m : std::as_const(m_moving)) {
        ObjectItem* item = m.item;
        TfrxComponent* o = item->object();
        const QPointF pos = modelPosOf(item, item->pos());
        TfrxComponent* parent = o->Parent();
        // An object dropped over another band now belongs to it.
        if (!item->isBand() && parent && kindOf(parent) == ObjectKind::Band) {
            const QRectF box = selectionBox(item);
            // The probe sits at the horizontal centre, at most 4 pixels below the top. A box 20
            // high probes at top + 4; a box 6 high probes at top + 3.
            const QPointF probe(box.center().x(), box.top() + std::min(box.height() / 2, 4.0));
            ObjectItem* target = nullptr;
            for (QGraphicsItem* it : m_scene->items(probe, Qt::IntersectsItemShape, Qt::DescendingOrder)) {
                auto* b = qgraphicsitem_cast<ObjectItem*>(it);
                if (b && b->isBand() && b != item) {
                    target = b;
                    break;
                }
            }
            // A target that is the current parent falls through to a plain setBox. Otherwise the
            // item's scene position is mapped into the new band and snapped.
            if (target && target->object() != parent) {
                const QPointF inBand = target->mapFromScene(item->scenePos());
                changed |= edit::reparent(o, target->object(), QPointF(snap(inBand.x()), snap(inBand.y())));
                continue;
            }
        }
        changed |= edit::setBox(o, QRectF(pos, QSizeF(o->Width(), o->Height())));
    }
    // When neither setBox nor reparent reported a change, the items return to their start
    // positions and no undo step is emitted.
    if (changed)
        emit edited(tr("Move"));
    else
        for (const Moving& m : std::as_const(m_moving))
            m.item->setPos(m.startPos);
}

void PageView::finishResize() {
    if (!m_resizeItem) return;
    TfrxComponent* o = m_resizeItem->object();
    const QRectF r = m_resizeItem->objectRect();
    const QPointF origin = modelPosOf(m_resizeItem, m_resizeItem->pos());
    QRectF box(origin + r.topLeft(), r.size());
    // A band keeps its left, top and width from the model and takes only the new height, which is
    // never below 0.
    if (m_resizeItem->isBand()) box = QRectF(o->Left(), o->Top(), o->Width(), std::max(0.0, r.height()));
    // An unchanged box puts the preview back to the rect from the start of the drag.
    if (edit::setBox(o, box))
        emit edited(tr("Resize"));
    else
        m_resizeItem->setPreviewRect(m_resizeStart);
}

void PageView::finishRubber(bool additive) {
    const QRectF area = QRectF(m_pressScene, m_currentScene).normalized();
    QList<TfrxComponent*> views, bands;
    for (QGraphicsItem* it : m_scene->items(area, Qt::IntersectsItemBoundingRect)) {
        auto* item = qgraphicsitem_cast<ObjectItem*>(it);
        if (!item) continue;
        // The candidates come from their bounding rects; the selection box must then meet or lie
        // inside the area.
        if (!selectionBox(item).intersects(area) && !area.contains(selectionBox(item))) continue;
        (item->isBand() ? bands : views).append(item->object());
    }
    // Objects first; bands only when the rubber band caught nothing else.
    QList<TfrxComponent*> picked = views.isEmpty() ? bands : views;
    // Keep the file order, so that "first selected" is stable.
    std::sort(picked.begin(), picked.end(), [this](TfrxComponent* a, TfrxComponent* b) {
        // The picked objects are ordered by their items' scene y, top first. std::sort is not
        // stable, so objects at the same y may come in either order.
        return m_scene->itemFor(a)->scenePos().y() < m_scene->itemFor(b)->scenePos().y();
    });
    // An additive rubber band only adds objects; it never removes any.
    if (additive) {
        for (TfrxComponent* o : picked)
            if (!m_selection.contains(o)) m_selection.append(o);
    } else {
        m_selection = picked;
    }
    emitSelectionChanged();
}

void PageView::mouseDoubleClickEvent(QMouseEvent* event) {
    ObjectItem* item = m_scene->objectAt(mapToScene(event->position().toPoint()));
    // A double click on a text-like object selects only that object before asking for the editor,
    // so the editor request matches the selection.
    if (item && isMemoLike(item)) {
        m_gesture = Gesture::None;
        m_selection = {item->object()};
        emitSelectionChanged();
        emit editTextRequested(item->object());
        return;
    }
    if (item && item->appearance().kind == ObjectKind::Picture) {
        m_gesture = Gesture::None;
        m_selection = {item->object()};
        emitSelectionChanged();
        emit loadPictureRequested(item->object());
        return;
    }
    QGraphicsView::mouseDoubleClickEvent(event);
}

bool PageView::nudge(double dx, double dy) {
    bool changed = false;
    // Nudges change the model's Left and Top directly, without snapping, and each successful nudge
    // emits its own undo step.
    for (TfrxComponent* o : edit::outermost(m_selection)) {
        if (report::ObjectLock::cannotMove(o)) continue;
        ObjectItem* item = m_scene->itemFor(o);
        // Bands never move sideways.
        const double ddx = item && item->isBand() ? 0 : dx;
        changed |= edit::setBox(o, QRectF(o->Left() + ddx, o->Top() + dy, o->Width(), o->Height()));
    }
    if (changed) emit edited(tr("Move"));
    return changed;
}

void PageView::keyPressEvent(QKeyEvent* event) {
    // The step is the grid step, whether or not snapping is on, or 1 pixel with Shift held.
    const double step = (event->modifiers() & Qt::ShiftModifier) ? 1.0 : m_gridStep;
    switch (event->key()) {
    case Qt::Key_Left:
        nudge(-step, 0);
        return;
    case Qt::Key_Right:
        nudge(step, 0);
        return;
    case Qt::Key_Up:
        nudge(0, -step);
        return;
    case Qt::Key_Down:
        nudge(0, step);
        return;
    case Qt::Key_Delete:
        emit deleteRequested();
        return;
    case Qt::Key_Escape:
        // First the gesture in progress (objects go back), then insert mode, then the selection.
        if (m_gesture == Gesture::Move) {
            for (const Moving& m : std::as_const(m_moving))
                m.item->setPos(m.startPos);
        } else if (m_gesture == Gesture::Resize && m_resizeItem) {
            m_resizeItem->setPreviewRect(m_resizeStart);
        }
        // Clearing the move or resize state here means the coming release finds no gesture and
        // writes nothing.
        if (m_gesture != Gesture::None) {
            m_gesture = Gesture::None;
            m_moving.clear();
            m_resizeItem = nullptr;
            viewport()->update();
        } else if (!m_insertClass.isEmpty()) {
            cancelInsert();
        } else {
            setSelection({});
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter opens the editor only when exactly one text-like object is selected.
        if (m_selection.size() == 1)
            if (ObjectItem* item = m_scene->itemFor(m_selection.first()); item && isMemoLike(item))
                emit editTextRequested(item->object());
        return;
    default:
        QGraphicsView::keyPressEvent(event);
    }
}

void PageView::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        // A wheel notch is 120 units, and each notch multiplies the zoom by 1.15: two notches from
        // 1.0 give 1.3225. setZoom keeps the result between 0.1 and 8.
        const double steps = event->angleDelta().y() / 120.0;
        if (steps != 0) setZoom(m_zoom * std::pow(1.15, steps));
        event->accept();
        return;
    }
    QGraphicsView::wheelEvent(event);
}

void PageView::dragEnterEvent(QDragEnterEvent* event) {
    // Only data-field payloads are accepted. Both the enter and the move handlers must accept the
    // drag for the drop to arrive.
    if (event->mimeData()->hasFormat(QString::fromLatin1(kDataFieldMimeType)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void PageView::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasFormat(QString::fromLatin1(kDataFieldMimeType)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void PageView::dropEvent(QDropEvent* event) {
    const QString mime = QString::fromLatin1(kDataFieldMimeType);
    if (!event->mimeData()->hasFormat(mime)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The payload is passed on unparsed, together with the drop point in scene coordinates.
    emit dropRequested(event->mimeData()->data(mime), mapToScene(event->position().toPoint()));
}

void PageView::drawForeground(QPainter* painter, const QRectF&) {
    QPainter& p = *painter;
    p.save();
    QPen outline(QColor(0, 110, 220), 0, Qt::DashLine);
    // Cosmetic pens keep the outline one device pixel thick at every zoom.
    outline.setCosmetic(true);
    const QList<ObjectItem*> items = selectedItems();
    for (ObjectItem* item : items) {
        const QRectF box = selectionBox(item);
        p.setPen(outline);
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
        // Full handles are drawn only for a single selection, with bands showing just the bottom
        // one, matching what handleAt accepts.
        if (items.size() == 1) {
            QPen hp(QColor(0, 90, 200), 0);
            hp.setCosmetic(true);
            p.setPen(hp);
            p.setBrush(Qt::white);
            for (int h = 0; h < 8; ++h)
                if (!item->isBand() || h == 5) p.drawRect(handleRect(box, h));
        } else {
            // Several objects: small filled corners, as a hint that they move together.
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 90, 200));
            for (int h : {0, 2, 4, 6}) {
                const QRectF hr = handleRect(box, h);
                // Each mark is a square 4 device pixels wide, centred on a corner handle.
                p.drawRect(
                    QRectF(hr.center() - QPointF(2 / m_zoom, 2 / m_zoom), QSizeF(4 / m_zoom, 4 / m_zoom)));
            }
        }
    }
    if (m_gesture == Gesture::Rubber || m_gesture == Gesture::Insert) {
        const QRectF r = QRectF(m_pressScene, m_currentScene).normalized();
        // A plain click gives an empty rect, and an empty rect draws nothing.
        if (!r.isEmpty()) {
            QPen pen(QColor(0, 110, 220), 0, m_gesture == Gesture::Insert ? Qt::SolidLine : Qt::DotLine);
            pen.setCosmetic(true);
            p.setPen(pen);
            p.setBrush(QColor(0, 110, 220, 30));
            p.drawRect(r);
        }
    }
    p.restore();
}

void PageView::contextMenuEvent(QContextMenuEvent* event) {
    // A right click on an unselected object selects it first, as in every editor.
    ObjectItem* item = m_scene->objectAt(mapToScene(event->pos()));
    if (item && !m_selection.contains(item->object())) {
        m_selection = {item->object()};
        emitSelectionChanged();
    }
    // The request is emitted on empty space too, with the selection left as it was.
    emit contextMenuRequested(event->globalPos());
}

void PageView::scrollContentsBy(int dx, int dy) {
    QGraphicsView::scrollContentsBy(dx, dy);
    // setZoom emits viewportMoved as well, so listeners follow both scrolling and zooming.
    emit viewportMoved();
}

} // namespace canvas
