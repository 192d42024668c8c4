#pragma once

#include "CanvasUnits.h"

#include <QGraphicsView>
#include <QList>
#include <QPointer>

class TfrxComponent;

namespace canvas {

class ObjectItem;
class PageScene;

// The view of a page scene and the direct editing on it: selecting (click, rubber band,
// Shift/Ctrl), moving and resizing with the mouse, nudging with the arrow keys, zooming
// with Ctrl+wheel. A finished gesture changes the model and then emits edited() once.
class PageView : public QGraphicsView {
    Q_OBJECT
public:
    explicit PageView(PageScene* scene, QWidget* parent = nullptr);

    PageScene* pageScene() const { return m_scene; }

    const QList<TfrxComponent*>& selection() const { return m_selection; }
    // Objects without an item on the page are left out. notify=false changes it silently.
    void setSelection(const QList<TfrxComponent*>& objects, bool notify = true);

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);

    bool snapToGrid() const { return m_snap; }
    void setSnapToGrid(bool on) { m_snap = on; }
    double gridStep() const { return m_gridStep; }

    // The next press (and drag) on the page asks for an object of this class there.
    void beginInsert(const QByteArray& elementClass);
    QByteArray pendingInsert() const { return m_insertClass; }
    void cancelInsert();

    // Moves the selection by (dx, dy) pixels as one edit.
    bool nudge(double dx, double dy);

    // The model position (parent coordinates) an item's scene position stands for.
    static QPointF modelPosOf(const ObjectItem* item, const QPointF& itemPos);

signals:
    void edited(const QString& undoText);
    void selectionChanged();
    void zoomChanged(double zoom);
    void viewportMoved();
    void cursorMoved(const QPointF& scenePos);
    // The user placed an insert rectangle (scene coordinates); empty size for a click.
    void insertRequested(const QByteArray& elementClass, const QRectF& sceneRect);
    void editTextRequested(TfrxComponent* object);
    void loadPictureRequested(TfrxComponent* object);
    void deleteRequested();
    void dropRequested(const QByteArray& payload, const QPointF& scenePos);
    void contextMenuRequested(const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    enum class Gesture { None, PendingMove, Move, Resize, Rubber, Insert };

    struct Moving {
        ObjectItem* item;
        QPointF startPos;
    };

    QList<ObjectItem*> selectedItems() const;
    // Which resize handle of the single selected object lies under the viewport point, or -1.
    int handleAt(const QPoint& viewportPos) const;
    QRectF handleRect(const QRectF& sceneBox, int handle) const;
    QRectF selectionBox(const ObjectItem* item) const;
    double snap(double v) const;
    void startMove();
    void finishMove();
    void finishResize();
    void finishRubber(bool additive);
    void updateCursor(const QPoint& viewportPos);
    void emitSelectionChanged();

    PageScene* m_scene;
    QList<TfrxComponent*> m_selection;
    double m_zoom = 1.0;
    bool m_snap = true;
    double m_gridStep = mmToPx(1);
    QByteArray m_insertClass;

    Gesture m_gesture = Gesture::None;
    QPoint m_pressViewport;
    QPointF m_pressScene, m_currentScene;
    Qt::KeyboardModifiers m_pressModifiers;
    ObjectItem* m_pressItem = nullptr;
    QList<Moving> m_moving;
    int m_handle = -1;
    ObjectItem* m_resizeItem = nullptr;
    QRectF m_resizeStart;
    bool m_pressOnBandBody = false;
};

} // namespace canvas
