#pragma once

#include <QByteArrayView>
#include <QString>

namespace render {

// One metafile record's bytes, read little-endian. Reads past the end give zero (or an
// empty text), so that a damaged record draws nothing instead of reading other memory.
class MetafileRecord {
public:
    explicit MetafileRecord(QByteArrayView bytes) : m_bytes(bytes) {}

    qsizetype size() const { return m_bytes.size(); }
    quint8 u8(qsizetype at) const;
    qint16 i16(qsizetype at) const;
    quint16 u16(qsizetype at) const;
    qint32 i32(qsizetype at) const;
    quint32 u32(qsizetype at) const;
    float f32(qsizetype at) const;
    QByteArrayView bytes(qsizetype at, qsizetype count) const;
    // count UTF-16 units, up to the first NUL.
    QString utf16(qsizetype at, qsizetype count) const;
    // count bytes in the code page of a font character set, up to the first NUL.
    QString codePage(qsizetype at, qsizetype count, int charset) const;

private:
    bool fits(qsizetype at, qsizetype count) const {
        return at >= 0 && count >= 0 && count <= m_bytes.size() - at;
    }

    QByteArrayView m_bytes;
};

} // namespace render
