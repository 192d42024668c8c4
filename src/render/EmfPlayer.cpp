/*
 * Plays an enhanced metafile onto a QPainter. The constructor checks the header and derives the
 * picture's frame in device pixels and its size in millimetres. play then walks the records in
 * order and hands each drawing, state or object record to a MetafileCanvas, which carries the
 * mapping, object table, clip and current position from one record to the next. Counts and sizes
 * read from a record are checked against the record's length before use. Unknown record types are
 * skipped, and a record whose size is malformed ends playback. The player only views the bytes, so
 * they must outlive it.
 */
#include "EmfPlayer.h"

#include "DibImage.h"
#include "MetafileCanvas.h"
#include "MetafileRecord.h"

#include <cmath>

namespace render {

namespace {

// The header fields read below end at byte 88 (the millimetre height at offset 84), so anything
// shorter is rejected before any of them is read.
constexpr qsizetype kHeaderMinimum = 88;

// Colours are stored as 0x00BBGGRR with red in the low byte, so 0x000000FF gives pure red.
QColor colorRef(quint32 c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Built from two corners and not normalised, so a rectangle whose right is less than its left
// keeps a negative width.
QRectF rectAt(const MetafileRecord& r, qsizetype at) {
    const double left = r.i32(at), top = r.i32(at + 4), right = r.i32(at + 8), bottom = r.i32(at + 12);
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// Points are pairs of 16-bit values (4 bytes) or of 32-bit values (8 bytes). A count that needs
// more bytes than the record holds after `at` yields an empty polygon. Example: a 60-byte record
// with points at 28 has 32 bytes left, which allows at most 4 large points.
QPolygonF pointsAt(const MetafileRecord& r, qsizetype at, quint32 count, bool small) {
    QPolygonF out;
    const qsizetype step = small ? 4 : 8;
    if (count > static_cast<quint32>((r.size() - at) / step)) return out;
    out.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        const qsizetype p = at + i * step;
        out.append(small ? QPointF(r.i16(p), r.i16(p + 2)) : QPointF(r.i32(p), r.i32(p + 4)));
    }
    return out;
}

// Six floats in the QTransform constructor's order: m11, m12, m21, m22, dx, dy.
QTransform xformAt(const MetafileRecord& r, qsizetype at) {
    return QTransform(r.f32(at), r.f32(at + 4), r.f32(at + 8), r.f32(at + 12), r.f32(at + 16),
                      r.f32(at + 20));
}

// Each of the two offsets names a pair of 32-bit fields: the data's offset within the record, then
// its size. A size of zero means the record carries no bitmap, and the result is a null image.
QImage bitmapAt(const MetafileRecord& r, qsizetype offInfo, qsizetype offBits) {
    const quint32 infoAt = r.u32(offInfo), infoSize = r.u32(offInfo + 4);
    const quint32 bitsAt = r.u32(offBits), bitsSize = r.u32(offBits + 4);
    if (infoSize == 0 || bitsSize == 0) return {};
    return imageFromDib(r.bytes(infoAt, infoSize), r.bytes(bitsAt, bitsSize));
}

// The source rectangle of a bottom-up bitmap counts from its lower edge.
QRectF dibSource(const QImage& image, QByteArrayView info, double x, double y, double w, double h) {
    // A positive height in the header marks rows stored bottom-up. Example: image height 100 with
    // y 10 and h 20 becomes y 70.
    if (info.size() >= 12 && MetafileRecord(info).i32(8) > 0) y = image.height() - y - h;
    return QRectF(x, y, w, h);
}

} // namespace

EmfPlayer::EmfPlayer(QByteArrayView bytes) : m_bytes(bytes) {
    if (bytes.size() < kHeaderMinimum) return;
    const MetafileRecord header(bytes);
    // The first record must be of type 1 and carry the signature at offset 40; otherwise m_valid
    // stays false and play draws nothing.
    if (header.u32(0) != 1 || header.u32(40) != 0x464D4520) return; // " EMF"
    const QRectF frame = rectAt(header, 24);                        // 0.01 mm
    const double devW = header.i32(72), devH = header.i32(76);
    const double mmW = header.i32(80), mmH = header.i32(84);
    if (devW <= 0 || devH <= 0 || mmW <= 0 || mmH <= 0) return;
    // Example: a device of 1920 by 1080 pixels and 508 by 286 mm gives about 3.78 pixels per
    // millimetre on each axis. The frame, given in hundredths of a millimetre, is divided by 100
    // and then scaled by that figure.
    m_pxPerMmX = devW / mmW;
    m_pxPerMmY = devH / mmH;
    m_frameDevice = QRectF(QPointF(frame.left() / 100 * m_pxPerMmX, frame.top() / 100 * m_pxPerMmY),
                           QPointF(frame.right() / 100 * m_pxPerMmX, frame.bottom() / 100 * m_pxPerMmY));
    m_sizeMm = QSizeF(frame.width() / 100, frame.height() / 100);
    if (!(m_sizeMm.width() > 0 && m_sizeMm.height() > 0)) {
        // No frame: the bounds, in device pixels.
        m_frameDevice = rectAt(header, 8).adjusted(0, 0, 1, 1);
        m_sizeMm = QSizeF(m_frameDevice.width() / m_pxPerMmX, m_frameDevice.height() / m_pxPerMmY);
    }
    // Checks for finite values as well, because huge header values can scale to infinity or NaN.
    m_valid = m_sizeMm.width() > 0 && m_sizeMm.height() > 0 && std::isfinite(m_sizeMm.width()) &&
              std::isfinite(m_sizeMm.height());
}

void EmfPlayer::play(QPainter& painter) const {
    if (!m_valid) return;
    MetafileCanvas canvas(painter, m_frameDevice, MetafileCanvas::Frame::Device);
    canvas.setDeviceScale(m_pxPerMmX, m_pxPerMmY);
    qsizetype pos = 0;
    // Each record starts with its type and its byte size. A size below the 8-byte head, one that
    // is not a multiple of 4, or one that runs past the data leaves the next record's position
    // unknown, so the loop stops.
    while (pos + 8 <= m_bytes.size()) {
        const MetafileRecord head(m_bytes.sliced(pos, 8));
        const quint32 type = head.u32(0), size = head.u32(4);
        if (size < 8 || size % 4 != 0 || size > static_cast<quint32>(m_bytes.size() - pos)) break;
        const MetafileRecord r(m_bytes.sliced(pos, size));
        // The position advances before the record is handled, so a `break` out of any case moves
        // on to the next record.
        pos += size;
        switch (type) {
        case 14:
            return; // end of file
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 85:
        case 86:
        case 87:
        case 88:
        case 89: {
            // Types 85 to 89 are the 16-bit-point forms of 2 to 6; subtracting 83 maps them onto
            // the same kinds. The point count sits at 24 and the points start at 28.
            const bool small = type >= 85;
            const quint32 kind = small ? type - 83 : type;
            const QPolygonF pts = pointsAt(r, 28, r.u32(24), small);
            if (kind == 2)
                canvas.polyBezier(pts, false);
            else if (kind == 3)
                canvas.polygons({pts});
            else if (kind == 4)
                canvas.polyline(pts);
            else if (kind == 5)
                canvas.polyBezier(pts, true);
            else
                canvas.polylineTo(pts);
            break;
        }
        case 7:
        case 8:
        case 90:
        case 91: {
            const bool small = type >= 90;
            // The per-polygon counts start at 32 and the points follow them. Splitting stops at
            // the first count larger than the points left, but polygons already split are still
            // drawn. Types 8 and 91 are filled, 7 and 90 are outlined.
            const quint32 polys = r.u32(24), total = r.u32(28);
            if (polys > static_cast<quint32>((r.size() - 32) / 4)) break;
            const QPolygonF all = pointsAt(r, 32 + qsizetype(polys) * 4, total, small);
            QList<QPolygonF> list;
            qsizetype at = 0;
            for (quint32 i = 0; i < polys; ++i) {
                const quint32 n = r.u32(32 + qsizetype(i) * 4);
                if (n > static_cast<quint32>(all.size() - at)) break;
                list.append(all.mid(at, n));
                at += n;
            }
            if (type == 8 || type == 91)
                canvas.polygons(list);
            else
                for (const QPolygonF& p : list)
                    canvas.polyline(p);
            break;
        }
        case 9:
            canvas.setWindowExt(QSizeF(r.i32(8), r.i32(12)));
            break;
        case 10:
            canvas.setWindowOrg(QPointF(r.i32(8), r.i32(12)));
            break;
        case 11:
            canvas.setViewportExt(QSizeF(r.i32(8), r.i32(12)));
            break;
        case 12:
            canvas.setViewportOrg(QPointF(r.i32(8), r.i32(12)));
            break;
        case 17:
            canvas.setMapMode(r.i32(8));
            break;
        case 18:
            canvas.setBkMode(r.i32(8));
            break;
        case 19:
            canvas.setPolyFillMode(r.i32(8));
            break;
        case 22:
            canvas.setTextAlign(r.i32(8));
            break;
        case 24:
            canvas.setTextColor(colorRef(r.u32(8)));
            break;
        case 25:
            canvas.setBkColor(colorRef(r.u32(8)));
            break;
        case 27:
            canvas.moveTo(QPointF(r.i32(8), r.i32(12)));
            break;
        case 29:
            canvas.excludeClip(rectAt(r, 8));
            break;
        case 30:
            canvas.intersectClip(rectAt(r, 8));
            break;
        case 33:
            canvas.save();
            break;
        case 34:
            canvas.restore(r.i32(8));
            break;
        case 35:
            canvas.setWorldTransform(xformAt(r, 8));
            break;
        case 36:
            canvas.modifyWorldTransform(xformAt(r, 8), r.i32(32));
            break;
        case 37:
            canvas.selectObject(r.u32(8));
            break;
        case 38: {
            MetafileCanvas::Pen pen{r.i32(12), double(r.i32(16)), colorRef(r.u32(24))};
            canvas.putObject(r.u32(8), pen);
            break;
        }
        case 95: {
            // The extended pen stores its width unsigned, and its brush style at offset 36.
            MetafileCanvas::Pen pen{r.i32(28), double(r.u32(32)), colorRef(r.u32(40))};
            if (r.u32(36) == 1) pen.style = 5; // a hollow brush draws nothing
            canvas.putObject(r.u32(8), pen);
            break;
        }
        case 39:
            canvas.putObject(r.u32(8), MetafileCanvas::Brush{r.i32(12), colorRef(r.u32(16)), r.i32(20)});
            break;
        case 93:
        case 94:
            // These brushes have their pattern replaced by a plain grey brush, so that the object
            // slot is still filled when it is later selected.
            canvas.putObject(r.u32(8), MetafileCanvas::Brush{3, Qt::gray, 0});
            break;
        case 49:
            // Keeps the slot occupied, so that a later select or delete of this index finds an
            // object.
            canvas.putObject(r.u32(8), MetafileCanvas::Other{});
            break;
        case 40:
            canvas.deleteObject(r.u32(8));
            break;
        case 82: {
            MetafileCanvas::Font font;
            font.height = r.i32(12);
            font.escapement = r.i32(20);
            font.weight = r.i32(28);
            font.italic = r.u8(32);
            font.underline = r.u8(33);
            font.strikeOut = r.u8(34);
            font.charset = r.u8(35);
            // The face name is read as at most 32 UTF-16 units starting at 40.
            font.face = r.utf16(40, 32);
            canvas.putObject(r.u32(8), font);
            break;
        }
        case 42:
            canvas.ellipse(rectAt(r, 8));
            break;
        case 43:
            canvas.rectangle(rectAt(r, 8));
            break;
        case 44:
            canvas.roundRect(rectAt(r, 8), QSizeF(r.i32(24), r.i32(28)));
            break;
        case 45:
        case 46:
        case 47:
            // Records 45, 46 and 47 pass 0, 1 and 2 as the arc kind, with the start and end points
            // taken from offsets 24 and 32.
            canvas.arc(rectAt(r, 8), QPointF(r.i32(24), r.i32(28)), QPointF(r.i32(32), r.i32(36)),
                       type == 45   ? 0
                       : type == 46 ? 1
                                    : 2);
            break;
        case 54:
            canvas.lineTo(QPointF(r.i32(8), r.i32(12)));
            break;
        case 59:
            canvas.beginPath();
            break;
        case 60:
            canvas.endPath();
            break;
        case 61:
            canvas.closeFigure();
            break;
        case 62:
            canvas.fillPath(true, false);
            break;
        case 63:
            canvas.fillPath(true, true);
            break;
        case 64:
            canvas.fillPath(false, true);
            break;
        case 67:
            canvas.clipToPath();
            break;
        case 75:
            if (r.u32(12) == 5) canvas.resetClip(); // a copied region: the whole picture again
            break;
        case 76:
        case 77: {
            // The destination is x, y, width, height. Without a bitmap, the record paints with its
            // raster operation alone.
            const QRectF dest(r.i32(24), r.i32(28), r.i32(32), r.i32(36));
            const quint32 rop = r.u32(40);
            const QImage image = bitmapAt(r, 84, 92);
            if (image.isNull()) {
                canvas.patternFill(dest, rop);
                break;
            }
            // Only the stretching form (77) stores its own source size; otherwise the source is as
            // large as the destination.
            const QSizeF src = type == 77 ? QSizeF(r.i32(100), r.i32(104)) : dest.size();
            canvas.image(dest, image, QRectF(QPointF(r.i32(44), r.i32(48)), src), rop);
            break;
        }
        case 80: {
            const QImage image = bitmapAt(r, 48, 56);
            const QByteArrayView info = r.bytes(r.u32(48), r.u32(52));
            // The source rectangle is flipped for bottom-up bitmaps, using the header bytes read
            // at the offset given at 48.
            const double w = r.i32(40), h = r.i32(44);
            canvas.image(QRectF(r.i32(24), r.i32(28), w, h), image,
                         dibSource(image, info, r.i32(32), r.i32(36), w, h), 0x00CC0020);
            break;
        }
        case 81: {
            const QImage image = bitmapAt(r, 48, 56);
            const QByteArrayView info = r.bytes(r.u32(48), r.u32(52));
            canvas.image(QRectF(r.i32(24), r.i32(28), r.i32(72), r.i32(76)), image,
                         dibSource(image, info, r.i32(32), r.i32(36), r.i32(40), r.i32(44)), r.u32(68));
            break;
        }
        case 83:
        case 84: {
            // Glyph numbers of the writer's font mean nothing in another font.
            if (r.u32(52) & 0x10) break;
            // The text is UTF-16 for type 84. For type 83 it is 8-bit text decoded with the
            // charset of the font currently selected, so font selection must come first. The
            // option flags at 52 and the rectangle at 56 go to the canvas.
            const quint32 chars = r.u32(44), offset = r.u32(48);
            const QString text =
                type == 84 ? r.utf16(offset, chars) : r.codePage(offset, chars, canvas.fontCharset());
            canvas.text(QPointF(r.i32(36), r.i32(40)), text, r.i32(52), rectAt(r, 56));
            break;
        }
        default:
            break;
        }
    }
}

} // namespace render
