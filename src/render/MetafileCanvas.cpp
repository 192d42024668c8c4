/*
 * Plays metafile records onto a QPainter. A player calls these methods in record order, and each
 * one either changes a State or draws with it. The State holds the selected pen, brush and font,
 * the mapping, the colours, the current position and the world transform. Drawing calls rebuild
 * the painter transform from the State through pageToImage, so a mapping change takes effect at
 * the next draw. Objects sit in a slot table and selecting one copies it into the State, so
 * deleting a slot leaves a selection in place. save and restore keep the State stack in step with
 * the painter's own. Between beginPath and fillPath or clipToPath, shapes are collected into one
 * path instead of being drawn.
 */
#include "MetafileCanvas.h"

#include <QFontMetricsF>
#include <QPainterPath>

#include <cmath>

namespace render {

namespace {

// putObject ignores slot indices at or above this, and addObject won't grow past it. This bounds
// the table whatever index a record names.
constexpr quint32 kMaxObjects = 65535;

// Stock objects: brushes 0-5, pens 6-8, fonts 10-17.
MetafileCanvas::Object stockObject(quint32 stock) {
    using Pen = MetafileCanvas::Pen;
    using Brush = MetafileCanvas::Brush;
    switch (stock) {
    case 0:
        return Brush{0, Qt::white, 0};
    case 1:
        return Brush{0, QColor(192, 192, 192), 0};
    case 2:
        return Brush{0, QColor(128, 128, 128), 0};
    case 3:
        return Brush{0, QColor(64, 64, 64), 0};
    case 4:
        return Brush{0, Qt::black, 0};
    case 5:
        return Brush{1, Qt::black, 0};
    case 6:
        return Pen{0, 0, Qt::white};
    case 7:
        return Pen{0, 0, Qt::black};
    case 8:
        return Pen{5, 0, Qt::black};
    default:
        // Stock 11 and 16 get Courier New, the other font stocks Arial, all with a character
        // height of 13. 9 and numbers above 17 give an empty object, which selectStockObject
        // ignores.
        if (stock >= 10 && stock <= 17) {
            MetafileCanvas::Font f;
            f.height = -13;
            f.face = stock == 11 || stock == 16 ? QStringLiteral("Courier New") : QStringLiteral("Arial");
            return f;
        }
        return std::monostate{};
    }
}

// Millimetres per logical unit of the fixed mapping modes.
double millimetresPerUnit(int mode) {
    switch (mode) {
    case 2:
        return 0.1;
    case 3:
        return 0.01;
    case 4:
        return 0.254;
    case 5:
        return 0.0254;
    case 6:
        return 25.4 / 1440;
    default:
        // Other modes have no fixed unit size; pageToImage reads 0 as that case.
        return 0;
    }
}

QPainter::CompositionMode compositionFor(quint32 rop) {
    switch (rop) {
    case 0x008800C6:
        return QPainter::CompositionMode_Multiply; // source and destination
    case 0x00EE0086:
        return QPainter::CompositionMode_Screen; // source or destination
    case 0x00660046:
        return QPainter::CompositionMode_Difference; // source xor destination
    default:
        // Other raster operations draw with plain source-over blending.
        return QPainter::CompositionMode_SourceOver;
    }
}

} // namespace

// frame is the rectangle stretched over the whole painter device. It is in device units for Device
// framing, or in window units for Window framing until a window extent is set.
MetafileCanvas::MetafileCanvas(QPainter& painter, const QRectF& frame, Frame framing)
    : m_painter(painter), m_frame(frame), m_framing(framing) {
    // Matches the Arial stock fonts, so text drawn before any font is selected looks the same.
    m_state.font.height = -13;
    m_state.font.face = QStringLiteral("Arial");
}

void MetafileCanvas::setDeviceScale(double pixelsPerMillimetreX, double pixelsPerMillimetreY) {
    // Non-positive or non-finite values are ignored, keeping the previous scale (96 dpi at first).
    // Only the fixed-size mapping modes use it.
    if (pixelsPerMillimetreX > 0 && pixelsPerMillimetreY > 0 && std::isfinite(pixelsPerMillimetreX) &&
        std::isfinite(pixelsPerMillimetreY)) {
        m_pxPerMmX = pixelsPerMillimetreX;
        m_pxPerMmY = pixelsPerMillimetreY;
    }
}

void MetafileCanvas::putObject(quint32 index, Object object) {
    if (index >= kMaxObjects) return;
    // The table grows to reach the index. The gaps are monostate, so addObject can reuse them.
    if (index >= m_objects.size()) m_objects.resize(index + 1);
    m_objects[index] = std::move(object);
}

int MetafileCanvas::addObject(Object object) {
    // Reuses the lowest free slot before appending. With slots 0–2 and slot 1 deleted, the next
    // object gets 1. Returns -1 when the table is full.
    for (std::size_t i = 0; i < m_objects.size(); ++i)
        if (std::holds_alternative<std::monostate>(m_objects[i])) {
            m_objects[i] = std::move(object);
            return static_cast<int>(i);
        }
    if (m_objects.size() >= kMaxObjects) return -1;
    m_objects.push_back(std::move(object));
    return static_cast<int>(m_objects.size() - 1);
}

void MetafileCanvas::selectObject(quint32 index) {
    // With the high bit set, the low 31 bits name a stock object: 0x80000007 selects stock 7, the
    // black pen.
    if (index & 0x80000000u) return selectStockObject(index & 0x7FFFFFFFu);
    // An unknown index is ignored, and an empty or Other slot leaves the state unchanged.
    if (index >= m_objects.size()) return;
    const Object& o = m_objects[index];
    if (const auto* p = std::get_if<Pen>(&o))
        m_state.pen = *p;
    else if (const auto* b = std::get_if<Brush>(&o))
        m_state.brush = *b;
    else if (const auto* f = std::get_if<Font>(&o))
        m_state.font = *f;
}

void MetafileCanvas::selectStockObject(quint32 stock) {
    const Object o = stockObject(stock);
    if (const auto* p = std::get_if<Pen>(&o))
        m_state.pen = *p;
    else if (const auto* b = std::get_if<Brush>(&o))
        m_state.brush = *b;
    else if (const auto* f = std::get_if<Font>(&o))
        m_state.font = *f;
}

void MetafileCanvas::deleteObject(quint32 index) {
    if (index < m_objects.size()) m_objects[index] = std::monostate{};
}

void MetafileCanvas::save() {
    // Depth is capped at 1024. A save beyond that pushes onto neither stack, so the canvas and
    // painter stacks stay equally deep.
    if (m_saved.size() >= 1024) return;
    m_saved.push_back(m_state);
    m_painter.save();
}

void MetafileCanvas::restore(int relative) {
    // Negative counts back from the newest; positive names a saved level.
    std::size_t keep = relative < 0
                           ? (m_saved.size() >= static_cast<std::size_t>(-static_cast<qint64>(relative))
                                  ? m_saved.size() - static_cast<std::size_t>(-static_cast<qint64>(relative))
                                  : m_saved.size())
                           : static_cast<std::size_t>(relative > 0 ? relative - 1 : 0);
    // Example with three saved states: restore(-1) keeps 2 and pops one; restore(-5) keeps 3 and
    // does nothing; restore(2) keeps 1; restore(0) and restore(1) keep 0, popping all.
    if (keep >= m_saved.size()) return;
    while (m_saved.size() > keep) {
        // Each pop also restores the painter, so its clip follows. The state ends as the oldest
        // popped copy.
        m_state = m_saved.back();
        m_saved.pop_back();
        m_painter.restore();
    }
}

void MetafileCanvas::setMapMode(int mode) {
    // Modes outside 1 to 8 are ignored.
    if (mode >= 1 && mode <= 8) m_state.mapMode = mode;
}

void MetafileCanvas::setWindowOrg(QPointF org) {
    m_state.windowOrg = org;
}

void MetafileCanvas::setWindowExt(QSizeF ext) {
    // A zero extent would divide by zero in pageToImage, so it is ignored. windowSet makes the
    // window, not m_frame, frame a Window-mode picture.
    if (ext.width() == 0 || ext.height() == 0) return;
    m_state.windowExt = ext;
    m_state.windowSet = true;
}

void MetafileCanvas::setViewportOrg(QPointF org) {
    m_state.viewportOrg = org;
}

void MetafileCanvas::setViewportExt(QSizeF ext) {
    // A zero extent would collapse the picture, so it is ignored.
    if (ext.width() != 0 && ext.height() != 0) m_state.viewportExt = ext;
}

void MetafileCanvas::setWorldTransform(const QTransform& transform) {
    // Non-invertible transforms are ignored, keeping the world transform invertible.
    if (transform.isInvertible()) m_state.world = transform;
}

void MetafileCanvas::modifyWorldTransform(const QTransform& transform, int mode) {
    // Qt composes left to right, so mode 2 applies the given transform before the current one and
    // mode 3 after it. Mode 4 replaces it, and other modes change nothing.
    switch (mode) {
    case 1:
        m_state.world = QTransform();
        break; // identity
    case 2:
        setWorldTransform(transform * m_state.world);
        break;
    case 3:
        setWorldTransform(m_state.world * transform);
        break;
    case 4:
        setWorldTransform(transform);
        break;
    default:
        break;
    }
}

QTransform MetafileCanvas::pageToImage() const {
    const QRectF target(QPointF(0, 0), QSizeF(m_painter.device()->width(), m_painter.device()->height()));
    // The window, or m_frame before any window extent, is stretched over the image, with the world
    // transform first. Example: window 1000 × 500 on a 200 × 100 image scales by 0.2, so (500,
    // 250) maps to (100, 50).
    if (m_framing == Frame::Window) {
        const QRectF window = m_state.windowSet ? QRectF(m_state.windowOrg, m_state.windowExt) : m_frame;
        if (window.width() == 0 || window.height() == 0) return {};
        return m_state.world * QTransform::fromTranslate(-window.left(), -window.top()) *
               QTransform::fromScale(target.width() / window.width(), target.height() / window.height());
    }
    double sx = 1, sy = 1;
    // In fixed modes, logical units become device pixels through the device scale, with y negated
    // so logical y grows upward. Mode 2 at 96 dpi gives sx ≈ 0.378 and sy ≈ -0.378.
    if (const double mm = millimetresPerUnit(m_state.mapMode); mm > 0) {
        sx = mm * m_pxPerMmX;
        sy = -mm * m_pxPerMmY;
    } else if (m_state.mapMode >= 7) {
        sx = m_state.viewportExt.width() / m_state.windowExt.width();
        sy = m_state.viewportExt.height() / m_state.windowExt.height();
        if (m_state.mapMode == 7) {
            const double s = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(s, sx);
            sy = std::copysign(s, sy);
        }
    }
    // Mode 1 keeps sx = sy = 1. A logical point p maps to (p − windowOrg) · scale + viewportOrg.
    const QTransform logicalToDevice =
        QTransform::fromTranslate(-m_state.windowOrg.x(), -m_state.windowOrg.y()) *
        QTransform::fromScale(sx, sy) *
        QTransform::fromTranslate(m_state.viewportOrg.x(), m_state.viewportOrg.y());
    // With an empty frame, device units are image pixels as they are.
    if (m_frame.width() == 0 || m_frame.height() == 0) return m_state.world * logicalToDevice;
    const QTransform deviceToImage =
        QTransform::fromTranslate(-m_frame.left(), -m_frame.top()) *
        QTransform::fromScale(target.width() / m_frame.width(), target.height() / m_frame.height());
    return m_state.world * logicalToDevice * deviceToImage;
}

void MetafileCanvas::apply() {
    // Called before each draw, since any record since the last one may have changed the mapping.
    m_painter.setTransform(pageToImage());
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

QPen MetafileCanvas::pen() const {
    const Pen& p = m_state.pen;
    // Only the low four style bits are read. Style 5 draws no outline.
    if ((p.style & 0xF) == 5) return Qt::NoPen;
    QPen pen(p.color);
    pen.setWidthF(p.width);
    // Widths up to 1 give a one-pixel cosmetic line at any scale. Wider pens scale with the
    // transform.
    pen.setCosmetic(p.width <= 1);
    if (p.width <= 1) pen.setWidthF(1);
    static constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine,   Qt::DashLine,       Qt::DotLine,
                                               Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen,
                                               Qt::SolidLine};
    const int style = p.style & 0xF;
    // Style 6 and styles 7 to 15 draw solid.
    pen.setStyle(style <= 6 ? kStyles[style] : Qt::SolidLine);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

QBrush MetafileCanvas::brush() const {
    const Brush& b = m_state.brush;
    switch (b.style) {
    case 1:
        return Qt::NoBrush;
    case 2: {
        static constexpr Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                                      Qt::FDiagPattern, Qt::BDiagPattern,
                                                      Qt::CrossPattern, Qt::DiagCrossPattern};
        // Hatch indices outside 0 to 5 fall back to a solid fill in the brush colour.
        return QBrush(b.color, b.hatch >= 0 && b.hatch < 6 ? kHatches[b.hatch] : Qt::SolidPattern);
    }
    case 3:
    case 5:
        return QBrush(QColor(128, 128, 128)); // pattern bitmaps are drawn as their middle grey
    default:
        // Style 0 and unlisted styles fill solid in the brush colour.
        return QBrush(b.color);
    }
}

void MetafileCanvas::draw(const QPainterPath& path, bool fill, bool stroke) {
    // Inside an open path the shape is only collected. The fill rule is applied when the path is
    // finally drawn.
    if (m_pathOpen) {
        m_path.addPath(path);
        return;
    }
    apply();
    QPainterPath p = path;
    p.setFillRule(m_state.winding ? Qt::WindingFill : Qt::OddEvenFill);
    m_painter.setPen(stroke ? pen() : QPen(Qt::NoPen));
    m_painter.setBrush(fill ? brush() : QBrush(Qt::NoBrush));
    m_painter.drawPath(p);
}

void MetafileCanvas::lineTo(QPointF point) {
    if (m_pathOpen) {
        // Starts a new figure at the current position when the path is empty or a moveTo has moved
        // the position, so the segment begins where the pen is.
        if (m_path.elementCount() == 0 || m_path.currentPosition() != m_state.position)
            m_path.moveTo(m_state.position);
        m_path.lineTo(point);
    } else {
        QPainterPath p(m_state.position);
        p.lineTo(point);
        draw(p, false, true);
    }
    // The current position advances whether or not a path is open.
    m_state.position = point;
}

void MetafileCanvas::polyline(const QPolygonF& points) {
    // Fewer than two points draw nothing. Unlike polylineTo, the current position doesn't move.
    if (points.size() < 2) return;
    QPainterPath p;
    p.addPolygon(points);
    draw(p, false, true);
}

void MetafileCanvas::polylineTo(const QPolygonF& points) {
    // Each point goes through lineTo, so path collection and position updates follow its rules.
    for (const QPointF& pt : points)
        lineTo(pt);
}

void MetafileCanvas::polyBezier(const QPolygonF& points, bool fromCurrent) {
    QPainterPath p;
    qsizetype i = 0;
    if (fromCurrent) {
        p.moveTo(m_state.position);
    } else {
        if (points.isEmpty()) return;
        p.moveTo(points.first());
        i = 1;
    }
    // Points come in triples of control, control, end, and trailing points short of a triple are
    // ignored. Seven points without fromCurrent give a start and two curves; with fromCurrent they
    // give two curves.
    for (; i + 2 < points.size(); i += 3)
        p.cubicTo(points[i], points[i + 1], points[i + 2]);
    // Continuing an open path at the current position, the curves are appended directly, skipping
    // p's initial moveTo, so the figure stays connected. Otherwise p is drawn, or collected as its
    // own figure.
    if (m_pathOpen && fromCurrent && m_path.elementCount() > 0 &&
        m_path.currentPosition() == m_state.position) {
        for (qsizetype k = 1; k < p.elementCount(); k += 3)
            if (k + 2 < p.elementCount())
                m_path.cubicTo(p.elementAt(k), p.elementAt(k + 1), p.elementAt(k + 2));
    } else {
        draw(p, false, true);
    }
    if (fromCurrent && !points.isEmpty()) m_state.position = points.last();
}

void MetafileCanvas::polygons(const QList<QPolygonF>& polygons) {
    QPainterPath p;
    for (const QPolygonF& poly : polygons) {
        // Rings of fewer than two points are skipped. All rings share one path, so the fill rule
        // decides the holes between them.
        if (poly.size() < 2) continue;
        p.addPolygon(poly);
        p.closeSubpath();
    }
    draw(p, true, true);
}

void MetafileCanvas::rectangle(const QRectF& rect) {
    QPainterPath p;
    // Normalising lets reversed corners, with right < left, still draw.
    p.addRect(rect.normalized());
    draw(p, true, true);
}

void MetafileCanvas::roundRect(const QRectF& rect, QSizeF corner) {
    QPainterPath p;
    // corner is the whole corner ellipse, and Qt takes radii, hence the halves; the signs are
    // dropped.
    p.addRoundedRect(rect.normalized(), std::abs(corner.width()) / 2, std::abs(corner.height()) / 2);
    draw(p, true, true);
}

void MetafileCanvas::ellipse(const QRectF& rect) {
    QPainterPath p;
    p.addEllipse(rect.normalized());
    draw(p, true, true);
}

void MetafileCanvas::arc(const QRectF& rect, QPointF start, QPointF end, int kind) {
    const QRectF r = rect.normalized();
    if (r.isEmpty()) return;
    const QPointF c = r.center();
    // Angles in Qt's sense (counter-clockwise, y up on screen); the arc runs counter-clockwise.
    auto angle = [&](QPointF p) {
        // This equals atan2(−dy/h, dx/w), the ellipse's parametric angle that arcMoveTo and arcTo
        // take. y is negated to count counter-clockwise.
        return std::atan2(-(p.y() - c.y()) * r.width() / r.height(), p.x() - c.x());
    };
    const double a0 = angle(start) * 180 / M_PI;
    double sweep = angle(end) * 180 / M_PI - a0;
    // Example: a start at 90° and an end at 0° give −90, so the sweep is 270 counter-clockwise.
    // Equal angles draw the full ellipse.
    if (sweep <= 0) sweep += 360;
    QPainterPath p;
    // A pie starts at the centre, so closing adds both radii. A chord starts on the arc, so
    // closing adds the chord. A plain arc stays open and unfilled.
    if (kind == 2)
        p.moveTo(c);
    else
        p.arcMoveTo(r, a0);
    p.arcTo(r, a0, sweep);
    if (kind != 0) p.closeSubpath();
    draw(p, kind != 0, true);
}

int MetafileCanvas::fontCharset() const {
    return m_state.font.charset;
}

void MetafileCanvas::text(QPointF reference, const QString& text, int options, const QRectF& box) {
    // Text inside an open path is dropped.
    if (m_pathOpen) return;
    const QTransform t = pageToImage();
    const bool updateCp = m_state.textAlign & 1;
    const QPointF at = t.map(updateCp ? m_state.position : reference);
    // The length of the mapped y unit, so the font follows vertical scaling. hypot drops the sign
    // of a flipped axis.
    const double scale = std::hypot(t.m12(), t.m22());
    const Font& f = m_state.font;
    QFont font(f.face.isEmpty() ? QStringLiteral("Arial") : f.face);
    double px = std::abs(f.height) * scale;
    if (f.height == 0) px = 13 * scale;
    // Example: height −12 at scale 2 gives 24 px. Under half a pixel nothing is drawn, and the
    // size is capped at 4096.
    if (!(px > 0.5)) return;
    px = std::min(px, 4096.0);
    font.setPixelSize(std::max(1, qRound(px)));
    if (f.height > 0) { // a cell height: leave room for the internal leading
        const QFontMetricsF m(font);
        // A cell height includes leading. Asking 20 px where the 20 px font is 23 high sets
        // 20·20/23 ≈ 17.
        if (m.height() > 0) font.setPixelSize(std::max(1, qRound(px * px / m.height())));
    }
    // A weight of zero or less means 400, and the result is kept within Qt's 1 to 1000.
    font.setWeight(static_cast<QFont::Weight>(std::clamp(f.weight <= 0 ? 400 : f.weight, 1, 1000)));
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    const QFontMetricsF metrics(font);

    m_painter.save();
    // Drawing happens in image pixels around the mapped anchor, so a flipped or uneven mapping
    // never mirrors or stretches glyphs. Only escapement rotates them.
    m_painter.resetTransform();
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!box.isEmpty() && (options & 4))
        m_painter.setClipRect(t.mapRect(box.normalized()), Qt::IntersectClip);
    if (!box.isEmpty() && (options & 2)) m_painter.fillRect(t.mapRect(box.normalized()), m_state.bkColor);
    m_painter.translate(at);
    // The escapement divided by ten is used as degrees. It is negated because QPainter's positive
    // rotation turns clockwise on screen.
    if (f.escapement != 0) m_painter.rotate(-f.escapement / 10);
    const double width = metrics.horizontalAdvance(text);
    double x = 0;
    // Alignment bits 2 and 4 together centre the text on the anchor. 2 alone puts the right edge
    // there, and otherwise the left edge is at the anchor.
    if ((m_state.textAlign & 6) == 6)
        x = -width / 2;
    else if (m_state.textAlign & 2)
        x = -width;
    // By default the anchor is the top, so the baseline drops by the ascent. With 24 the baseline
    // is on the anchor, and with 8 alone the bottom is.
    double y = metrics.ascent();
    if ((m_state.textAlign & 24) == 24)
        y = 0;
    else if (m_state.textAlign & 8)
        y = -metrics.descent();
    // Background mode 2 fills the text's own cell unless the opaque box already filled it.
    if (m_state.bkMode == 2 && !(options & 2))
        m_painter.fillRect(QRectF(x, y - metrics.ascent(), width, metrics.height()), m_state.bkColor);
    m_painter.setFont(font);
    m_painter.setPen(m_state.textColor);
    m_painter.drawText(QPointF(x, y), text);
    m_painter.restore();
    if (updateCp && scale > 0) {
        // The advance is converted back to logical units through the x scale, and moves leftward
        // for right-aligned text.
        const double logicalWidth = width / std::hypot(t.m11(), t.m21());
        m_state.position += QPointF((m_state.textAlign & 2) ? -logicalWidth : logicalWidth, 0);
    }
}

void MetafileCanvas::image(const QRectF& dest, const QImage& image, const QRectF& source, quint32 rop) {
    if (image.isNull() || m_pathOpen) return;
    // An empty source means the whole image.
    const QRectF src = source.isEmpty() ? QRectF(image.rect()) : source.normalized();
    if (src.isEmpty() || dest.width() == 0 || dest.height() == 0) return;
    // The source maps onto the destination as given: a negative size mirrors, and so does the
    // mapping (a picture whose y axis points up), each once.
    QTransform place = QTransform::fromTranslate(dest.x(), dest.y());
    // Example: a 100 × 50 source into a 200 × −100 destination scales by 2 and −2, drawing it
    // flipped vertically.
    place.scale(dest.width() / src.width(), dest.height() / src.height());
    m_painter.setTransform(place * pageToImage());
    // The raster operation picks the blend, which is reset afterwards so later drawing blends
    // normally.
    m_painter.setCompositionMode(compositionFor(rop));
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
    m_painter.drawImage(QPointF(0, 0), image, src);
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void MetafileCanvas::patternFill(const QRectF& dest, quint32 rop) {
    if (m_pathOpen) return;
    apply();
    // Only these four operations draw: black, white, or the current brush for the last two. Others
    // are ignored.
    switch (rop) {
    case 0x00000042:
        m_painter.fillRect(dest.normalized(), Qt::black);
        break;
    case 0x00FF0062:
        m_painter.fillRect(dest.normalized(), Qt::white);
        break;
    case 0x00F00021:
    case 0x005A0049:
        m_painter.fillRect(dest.normalized(), brush());
        break;
    default:
        break;
    }
}

void MetafileCanvas::intersectClip(const QRectF& rect) {
    apply();
    // The rectangle is in logical units, mapped through the transform apply just set. The first
    // clip replaces any other, and later ones intersect.
    m_painter.setClipRect(rect.normalized(), m_painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void MetafileCanvas::excludeClip(const QRectF& rect) {
    apply();
    QPainterPath all;
    // The whole device is brought into logical units by the inverse mapping, and the hole is
    // subtracted from it.
    all.addRect(pageToImage().inverted().mapRect(
        QRectF(0, 0, m_painter.device()->width(), m_painter.device()->height())));
    QPainterPath hole;
    hole.addRect(rect.normalized());
    m_painter.setClipPath(all.subtracted(hole),
                          m_painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void MetafileCanvas::resetClip() {
    m_painter.setClipping(false);
}

void MetafileCanvas::beginPath() {
    // Any unfinished path is discarded.
    m_path = QPainterPath();
    m_pathOpen = true;
}

void MetafileCanvas::closeFigure() {
    if (m_pathOpen) m_path.closeSubpath();
}

void MetafileCanvas::fillPath(bool fill, bool stroke) {
    // The path is closed before drawing; otherwise draw would collect the path into itself.
    m_pathOpen = false;
    const QPainterPath p = m_path;
    m_path = QPainterPath();
    draw(p, fill, stroke);
}

void MetafileCanvas::clipToPath() {
    m_pathOpen = false;
    apply();
    // The path is read in logical units under the current transform, and then cleared.
    m_painter.setClipPath(m_path, m_painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    m_path = QPainterPath();
}

} // namespace render
