#include "DibImage.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <cstdlib>

namespace render {

namespace {

// Bitmaps no larger than this many pixels a side are read, so that a header cannot ask for
// memory the data does not back (the reader's own allocation limit still applies).
constexpr qint32 kMaxSide = 32768;

qint32 readI32(QByteArrayView b, qsizetype at) {
    return qFromLittleEndian<qint32>(b.data() + at);
}

quint16 readU16(QByteArrayView b, qsizetype at) {
    return qFromLittleEndian<quint16>(b.data() + at);
}

// Bytes of the header and colour table at the start of a packed bitmap.
qsizetype infoSize(QByteArrayView dib) {
    if (dib.size() < 12) return -1;
    const quint32 headerSize = qFromLittleEndian<quint32>(dib.data());
    if (headerSize == 12) { // the old core header: 3-byte colours
        const quint16 bits = readU16(dib, 10);
        return 12 + (bits <= 8 ? 3 * (qsizetype(1) << bits) : 0);
    }
    if (headerSize < 40 || headerSize > 124 || dib.size() < 40) return -1;
    const quint16 bits = readU16(dib, 14);
    const quint32 compression = qFromLittleEndian<quint32>(dib.data() + 16);
    quint32 colours = qFromLittleEndian<quint32>(dib.data() + 32);
    if (colours == 0 && bits <= 8) colours = 1u << bits;
    if (colours > 256 && bits <= 8) return -1;
    if (colours > 65536) return -1;
    qsizetype size = headerSize + qsizetype(colours) * 4;
    if (headerSize == 40 && (compression == 3 || compression == 6)) size += compression == 3 ? 12 : 16;
    return size;
}

} // namespace

QImage imageFromDib(QByteArrayView info, QByteArrayView bits) {
    if (info.size() < 12 || bits.isEmpty()) return {};
    const quint32 headerSize = qFromLittleEndian<quint32>(info.data());
    if (headerSize > static_cast<quint32>(info.size())) return {};
    if (headerSize >= 40) {
        const qint32 w = readI32(info, 4), h = readI32(info, 8);
        if (w <= 0 || w > kMaxSide || h == 0 || std::abs(static_cast<qint64>(h)) > kMaxSide) return {};
    }
    QByteArray file;
    file.reserve(14 + info.size() + bits.size());
    file.append("BM", 2);
    char word[4];
    qToLittleEndian<quint32>(static_cast<quint32>(14 + info.size() + bits.size()), word);
    file.append(word, 4);
    file.append(4, '\0');
    qToLittleEndian<quint32>(static_cast<quint32>(14 + info.size()), word);
    file.append(word, 4);
    file.append(info.data(), info.size());
    file.append(bits.data(), bits.size());
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    return reader.read();
}

QImage imageFromPackedDib(QByteArrayView dib) {
    const qsizetype info = infoSize(dib);
    if (info <= 0 || info >= dib.size()) return {};
    return imageFromDib(dib.first(info), dib.sliced(info));
}

} // namespace render
