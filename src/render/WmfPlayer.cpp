/*
 * Plays a Windows metafile onto a QPainter through a MetafileCanvas. The constructor checks for an
 * optional placeable header, checks the standard header, and works out the picture's bounds and
 * its size in millimetres. When there is no placeable header, the bounds are taken from the
 * picture's window records at 1440 units per inch. play() then walks the records from the first
 * one. Each record's parameters are decoded and passed to the canvas, which keeps the map mode,
 * the object table and the clip state between records. Both walks stop at a size that is too small
 * or runs past the data, and at function zero.
 */
#include "WmfPlayer.h"

#include "DibImage.h"
#include "MetafileCanvas.h"
#include "MetafileRecord.h"

namespace render {

namespace {

constexpr quint32 kPlaceableKey = 0x9AC6CDD7;

// The colour is packed with red in the low byte, then green, then blue; the top byte is ignored.
QColor colorRef(quint32 c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Parameters come last first: a rectangle is bottom, right, top, left.
QRectF rectAt(const MetafileRecord& r, qsizetype at) {
    // Left is at at+6, top at at+4, right at at+2, bottom at at; a point is read the same way, y
    // first.
    return QRectF(QPointF(r.i16(at + 6), r.i16(at + 4)), QPointF(r.i16(at + 2), r.i16(at)));
}

QPointF pointAt(const MetafileRecord& r, qsizetype at) {
    return QPointF(r.i16(at + 2), r.i16(at));
}

// Unlike rectangles, point lists are stored in order, x before y, four bytes a point.
QPolygonF pointsAt(const MetafileRecord& r, qsizetype at, int count) {
    QPolygonF out;
    // A count that cannot fit gives no points: with 28 bytes and the points starting at 8, at most
    // 5 points fit.
    if (count <= 0 || count > (r.size() - at) / 4) return out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append(QPointF(r.i16(at + 4 * i), r.i16(at + 4 * i + 2)));
    return out;
}

// Size of the placeable header's bounds when it is missing: the picture's own extent.
QRectF extentOf(QByteArrayView bytes, qsizetype first) {
    QRectF window;
    qsizetype pos = first;
    QPointF org;
    while (pos + 6 <= bytes.size()) {
        const MetafileRecord r(bytes.sliced(pos));
        // Record sizes are counted in 16-bit words: 3 words are 6 bytes, which is the header
        // alone.
        const quint64 size = quint64(r.u32(0)) * 2;
        if (size < 6 || size > quint64(bytes.size() - pos)) break;
        const quint16 fn = r.u16(4);
        if (fn == 0) break;
        // These two functions are the ones play() sends to setWindowOrg and setWindowExt. The last
        // extent wins, placed at the last origin read before it.
        if (fn == 0x020B) org = pointAt(r, 6);
        if (fn == 0x020C) window = QRectF(org, QSizeF(r.i16(8), r.i16(6)));
        pos += static_cast<qsizetype>(size);
    }
    return window;
}

} // namespace

WmfPlayer::WmfPlayer(QByteArrayView bytes) : m_bytes(bytes) {
    const MetafileRecord head(bytes);
    qsizetype at = 0;
    double unitsPerInch = 0;
    // The placeable header is 22 bytes: its bounds as left, top, right, bottom at 6 to 12, and its
    // units per inch at 14.
    if (head.u32(0) == kPlaceableKey) {
        m_bounds =
            QRectF(QPointF(head.i16(6), head.i16(8)), QPointF(head.i16(10), head.i16(12))).normalized();
        unitsPerInch = head.u16(14);
        at = 22;
    }
    // Clamped so that data shorter than a placeable header still gives an in-range slice.
    const MetafileRecord header(bytes.sliced(std::min<qsizetype>(at, bytes.size())));
    const quint16 type = header.u16(0), headerWords = header.u16(2);
    // The standard header is type 1 or 2, and 9 words (18 bytes) long. Anything else leaves the
    // player invalid, so play() draws nothing.
    if ((type != 1 && type != 2) || headerWords != 9) return;
    m_firstRecord = at + 18;
    if (m_bounds.isEmpty()) {
        m_bounds = extentOf(bytes, m_firstRecord).normalized();
        // Without a placeable header, the window extent is taken to be in twentieths of a point.
        unitsPerInch = 1440;
    }
    if (m_bounds.isEmpty() || unitsPerInch <= 0) return;
    // Example: a 2880-unit width at 1440 units per inch is 2 inches, which is 50.8 mm.
    m_sizeMm = QSizeF(m_bounds.width() / unitsPerInch * 25.4, m_bounds.height() / unitsPerInch * 25.4);
    m_valid = true;
}

void WmfPlayer::play(QPainter& painter) const {
    if (!m_valid) return;
    MetafileCanvas canvas(painter, m_bounds, MetafileCanvas::Frame::Window);
    qsizetype pos = m_firstRecord;
    while (pos + 6 <= m_bytes.size()) {
        // The size word is read before the record's length is known, then checked against the
        // remaining bytes before the record is sliced.
        const quint64 size = quint64(MetafileRecord(m_bytes.sliced(pos)).u32(0)) * 2;
        if (size < 6 || size > quint64(m_bytes.size() - pos)) break;
        const MetafileRecord r(m_bytes.sliced(pos, static_cast<qsizetype>(size)));
        pos += static_cast<qsizetype>(size);
        const quint16 fn = r.u16(4);
        switch (fn) {
        case 0x0000:
            // Function zero ends the picture; any bytes after it are never read.
            return;
        case 0x0103:
            canvas.setMapMode(r.i16(6));
            break;
        case 0x0102:
            canvas.setBkMode(r.i16(6));
            break;
        case 0x0106:
            canvas.setPolyFillMode(r.i16(6));
            break;
        case 0x012E:
            canvas.setTextAlign(r.u16(6));
            break;
        case 0x0201:
            canvas.setBkColor(colorRef(r.u32(6)));
            break;
        case 0x0209:
            canvas.setTextColor(colorRef(r.u32(6)));
            break;
        case 0x020B:
            canvas.setWindowOrg(pointAt(r, 6));
            break;
        case 0x020C:
            canvas.setWindowExt(QSizeF(r.i16(8), r.i16(6)));
            break;
        case 0x020D:
            canvas.setViewportOrg(pointAt(r, 6));
            break;
        case 0x020E:
            canvas.setViewportExt(QSizeF(r.i16(8), r.i16(6)));
            break;
        case 0x0214:
            canvas.moveTo(pointAt(r, 6));
            break;
        case 0x0213:
            canvas.lineTo(pointAt(r, 6));
            break;
        case 0x041B:
            canvas.rectangle(rectAt(r, 6));
            break;
        case 0x0418:
            canvas.ellipse(rectAt(r, 6));
            break;
        case 0x061C:
            // The rectangle comes after the corner height and width here, so it starts at 10.
            canvas.roundRect(rectAt(r, 10), QSizeF(r.i16(8), r.i16(6)));
            break;
        case 0x0817:
        case 0x0830:
        case 0x081A:
            // The three functions share one layout (rectangle, start point, end point) and differ
            // only in the kind passed as 0, 1 or 2.
            canvas.arc(rectAt(r, 14), pointAt(r, 10), pointAt(r, 6), fn == 0x0817 ? 0 : fn == 0x0830 ? 1 : 2);
            break;
        case 0x0324:
            canvas.polygons({pointsAt(r, 8, r.i16(6))});
            break;
        case 0x0325:
            canvas.polyline(pointsAt(r, 8, r.i16(6)));
            break;
        case 0x0538: {
            const int polys = r.i16(6);
            // Each polygon needs a 2-byte point count after the 8-byte header, so a count that
            // cannot fit skips the record.
            if (polys <= 0 || polys > (r.size() - 8) / 2) break;
            QList<QPolygonF> list;
            qsizetype at = 8 + qsizetype(polys) * 2;
            for (int i = 0; i < polys; ++i) {
                const int n = r.i16(8 + 2 * i);
                const QPolygonF poly = pointsAt(r, at, n);
                // A count that runs past the record stops the loop; the polygons read so far are
                // still drawn.
                if (poly.isEmpty()) break;
                list.append(poly);
                at += qsizetype(n) * 4;
            }
            canvas.polygons(list);
            break;
        }
        case 0x0521: {
            const int length = r.i16(6);
            if (length <= 0) break;
            // The string is padded to an even length: a length of 5 puts the point at 8 + 6 = 14.
            const qsizetype after = 8 + ((length + 1) & ~1);
            canvas.text(pointAt(r, after), r.codePage(8, length, canvas.fontCharset()), 0, {});
            break;
        }
        case 0x0A32: {
            const QPointF at = pointAt(r, 6);
            const int length = r.i16(10);
            const int options = r.u16(12);
            QRectF box;
            qsizetype textAt = 14;
            // Either of these option bits means a clipping or opaquing rectangle comes before the
            // text, which moves the text 8 bytes on.
            if (options & 6) {
                box = QRectF(QPointF(r.i16(14), r.i16(16)), QPointF(r.i16(18), r.i16(20)));
                textAt = 22;
            }
            if (length > 0) canvas.text(at, r.codePage(textAt, length, canvas.fontCharset()), options, box);
            break;
        }
        case 0x02FA:
            canvas.addObject(MetafileCanvas::Pen{r.u16(6), double(r.i16(8)), colorRef(r.u32(12))});
            break;
        case 0x02FC:
            canvas.addObject(MetafileCanvas::Brush{r.u16(6), colorRef(r.u32(8)), r.u16(12)});
            break;
        case 0x02FB: {
            MetafileCanvas::Font font;
            font.height = r.i16(6);
            font.escapement = r.i16(10);
            font.weight = r.i16(14);
            font.italic = r.u8(16);
            font.underline = r.u8(17);
            font.strikeOut = r.u8(18);
            font.charset = r.u8(19);
            // The face name takes at most 32 bytes, fewer when the record ends sooner.
            font.face = r.codePage(24, std::min<qsizetype>(32, r.size() - 24), font.charset);
            canvas.addObject(font);
            break;
        }
        case 0x00F7:
        case 0x06FF:
            // These records still take a slot in the object table, so the index numbers used by
            // later select and delete records keep matching.
            canvas.addObject(MetafileCanvas::Other{});
            break;
        case 0x01F9:
        case 0x0142:
            // These records are kept in the table as a plain gray brush.
            canvas.addObject(MetafileCanvas::Brush{3, Qt::gray, 0});
            break;
        case 0x012D:
            canvas.selectObject(r.u16(6));
            break;
        case 0x01F0:
            canvas.deleteObject(r.u16(6));
            break;
        case 0x001E:
            canvas.save();
            break;
        case 0x0127:
            canvas.restore(r.i16(6));
            break;
        case 0x0416:
            canvas.intersectClip(rectAt(r, 6));
            break;
        case 0x0415:
            canvas.excludeClip(rectAt(r, 6));
            break;
        case 0x061D:
            canvas.patternFill(QRectF(QPointF(r.i16(16), r.i16(14)), QSizeF(r.i16(12), r.i16(10))), r.u32(6));
            break;
        case 0x0F43: {
            // rop, colour use, source h, w, y, x, destination h, w, y, x, then the bitmap
            const QImage image = imageFromPackedDib(r.bytes(28, r.size() - 28));
            const QRectF dest(QPointF(r.i16(26), r.i16(24)), QSizeF(r.i16(22), r.i16(20)));
            double sy = r.i16(16);
            const double sh = r.i16(12);
            // The DIB header follows the 28 bytes of parameters. A positive height there means
            // rows are stored bottom-up, so the source y is counted from the other edge.
            if (MetafileRecord(r.bytes(28, 12)).i32(8) > 0) sy = image.height() - sy - sh;
            canvas.image(dest, image, QRectF(r.i16(18), sy, r.i16(14), sh), r.u32(6));
            break;
        }
        case 0x0B41:
        case 0x0940: {
            const bool stretch = fn == 0x0B41;
            // The high byte of the function is the parameter word count. With the 3 header words,
            // a record with no bitmap is 14 words for the stretched kind (0x0B + 3) and 12 for the
            // other (0x09 + 3).
            const quint64 bare = (fn >> 8) + 3;
            const quint32 rop = r.u32(6);
            if (size / 2 == bare) { // no bitmap: a fill with the brush
                const qsizetype d = stretch ? 20 : 16;
                canvas.patternFill(
                    QRectF(QPointF(r.i16(d + 6), r.i16(d + 4)), QSizeF(r.i16(d + 2), r.i16(d))), rop);
                break;
            }
            const qsizetype d = stretch ? 18 : 14; // destination h, w, y, x
            const QImage image = imageFromPackedDib(r.bytes(d + 8, r.size() - d - 8));
            const QRectF dest(QPointF(r.i16(d + 6), r.i16(d + 4)), QSizeF(r.i16(d + 2), r.i16(d)));
            const QRectF source = stretch ? QRectF(r.i16(16), r.i16(14), r.i16(12), r.i16(10))
                                          : QRectF(r.i16(12), r.i16(10), dest.width(), dest.height());
            canvas.image(dest, image, source, rop);
            break;
        }
        default:
            break;
        }
    }
}

} // namespace render
