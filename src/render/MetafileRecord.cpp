/*
 * Bounds-checked little-endian reads over one record's bytes. Each reader first asks fits()
 * whether the whole range lies inside the view. When it does not, the reader returns zero, an
 * empty view or an empty string. The text readers stop at the first NUL within count. codePage()
 * maps the font character set to a code page and uses 1252 when that mapping gives zero.
 */
#include "MetafileRecord.h"

#include "text/CodePage.h"

#include <QtEndian>

#include <bit>
#include <cmath>

namespace render {

quint8 MetafileRecord::u8(qsizetype at) const {
    return fits(at, 1) ? static_cast<quint8>(m_bytes[at]) : 0;
}

qint16 MetafileRecord::i16(qsizetype at) const {
    return fits(at, 2) ? qFromLittleEndian<qint16>(m_bytes.data() + at) : 0;
}

quint16 MetafileRecord::u16(qsizetype at) const {
    return fits(at, 2) ? qFromLittleEndian<quint16>(m_bytes.data() + at) : 0;
}

qint32 MetafileRecord::i32(qsizetype at) const {
    return fits(at, 4) ? qFromLittleEndian<qint32>(m_bytes.data() + at) : 0;
}

quint32 MetafileRecord::u32(qsizetype at) const {
    return fits(at, 4) ? qFromLittleEndian<quint32>(m_bytes.data() + at) : 0;
}

float MetafileRecord::f32(qsizetype at) const {
    // The four bytes are reinterpreted, not converted. A NaN or infinity becomes 0, so an
    // out-of-range read and a non-finite value both give 0.0.
    const float f = std::bit_cast<float>(u32(at));
    return std::isfinite(f) ? f : 0.0f;
}

QByteArrayView MetafileRecord::bytes(qsizetype at, qsizetype count) const {
    return fits(at, count) ? m_bytes.sliced(at, count) : QByteArrayView();
}

QString MetafileRecord::utf16(qsizetype at, qsizetype count) const {
    if (!fits(at, count * 2)) return {};
    QString out;
    out.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t c = qFromLittleEndian<quint16>(m_bytes.data() + at + 2 * i);
        if (c == 0) break;
        out.append(QChar(c));
    }
    return out;
}

QString MetafileRecord::codePage(qsizetype at, qsizetype count, int charset) const {
    if (!fits(at, count)) return {};
    QByteArrayView b = m_bytes.sliced(at, count);
    // Only the bytes before the first NUL are decoded, e.g. "AB\0C" gives "AB".
    if (const qsizetype nul = b.indexOf('\0'); nul >= 0) b = b.first(nul);
    const int page = text::codePageOfFontCharset(charset);
    return text::decodeCodePage(b, page ? page : 1252);
}

} // namespace render
