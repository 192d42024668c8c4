#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <variant>
#include <vector>

namespace render {

// The drawing state a metafile's records change (objects, mapping, colours, current
// position), played into a QPainter. Coordinates given to it are logical ones.
class MetafileCanvas {
public:
    struct Pen {
        int style = 0; // solid, dash, dot, dash-dot, dash-dot-dot, none, inside frame
        double width = 0;
        QColor color = Qt::black;
    };
    struct Brush {
        int style = 0; // solid, none, hatched, pattern
        QColor color = Qt::white;
        int hatch = 0;
    };
    struct Font {
        double height = 0; // < 0: character height, > 0: cell height
        double escapement = 0;
        int weight = 400;
        bool italic = false, underline = false, strikeOut = false;
        int charset = 1;
        QString face;
    };
    // Palettes, regions and pattern brushes take a slot without being drawn with.
    struct Other {};
    using Object = std::variant<std::monostate, Pen, Brush, Font, Other>;

    // The window, not the viewport, frames the picture (the old format's habit).
    enum class Frame { Device, Window };

    MetafileCanvas(QPainter& painter, const QRectF& frame, Frame framing);

    void setDeviceScale(double pixelsPerMillimetreX, double pixelsPerMillimetreY);

    void putObject(quint32 index, Object object);
    int addObject(Object object); // the first free slot, as the old format numbers them
    void selectObject(quint32 index);
    void selectStockObject(quint32 stock);
    void deleteObject(quint32 index);

    void save();
    void restore(int relative);

    void setMapMode(int mode);
    void setWindowOrg(QPointF org);
    void setWindowExt(QSizeF ext);
    void setViewportOrg(QPointF org);
    void setViewportExt(QSizeF ext);
    void setWorldTransform(const QTransform& transform);
    void modifyWorldTransform(const QTransform& transform, int mode);

    void setTextColor(QColor color) { m_state.textColor = color; }
    void setBkColor(QColor color) { m_state.bkColor = color; }
    void setBkMode(int mode) { m_state.bkMode = mode; }
    void setTextAlign(int align) { m_state.textAlign = align; }
    void setPolyFillMode(int mode) { m_state.winding = mode == 2; }

    void moveTo(QPointF point) { m_state.position = point; }
    void lineTo(QPointF point);
    void polyline(const QPolygonF& points);
    void polylineTo(const QPolygonF& points);
    void polyBezier(const QPolygonF& points, bool fromCurrent);
    void polygons(const QList<QPolygonF>& polygons);
    void rectangle(const QRectF& rect);
    void roundRect(const QRectF& rect, QSizeF corner);
    void ellipse(const QRectF& rect);
    void arc(const QRectF& rect, QPointF start, QPointF end, int kind); // 0 arc, 1 chord, 2 pie
    // options: 2 opaque box, 4 clipped to box (ExtTextOut's flags).
    void text(QPointF reference, const QString& text, int options, const QRectF& box);
    void image(const QRectF& dest, const QImage& image, const QRectF& source, quint32 rop);
    void patternFill(const QRectF& dest, quint32 rop);
    void intersectClip(const QRectF& rect);
    void excludeClip(const QRectF& rect);
    void resetClip();

    // Paths: what is drawn between begin and end is kept and then filled or stroked.
    void beginPath();
    void endPath() { m_pathOpen = false; }
    void closeFigure();
    void fillPath(bool fill, bool stroke);
    void clipToPath();

    int fontCharset() const;

private:
    struct State {
        Pen pen;
        Brush brush;
        Font font;
        QColor textColor = Qt::black;
        QColor bkColor = Qt::white;
        int bkMode = 2; // opaque
        int textAlign = 0;
        bool winding = false;
        int mapMode = 1;
        QPointF windowOrg, viewportOrg;
        QSizeF windowExt{1, 1}, viewportExt{1, 1};
        QTransform world;
        QPointF position;
        bool windowSet = false;
    };

    QTransform pageToImage() const;
    void apply();
    QPen pen() const;
    QBrush brush() const;
    void draw(const QPainterPath& path, bool fill, bool stroke);

    QPainter& m_painter;
    QRectF m_frame;
    Frame m_framing;
    double m_pxPerMmX = 96 / 25.4, m_pxPerMmY = 96 / 25.4;
    State m_state;
    std::vector<State> m_saved;
    std::vector<Object> m_objects;
    QPainterPath m_path;
    bool m_pathOpen = false;
};

} // namespace render
