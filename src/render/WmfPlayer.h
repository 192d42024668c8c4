#pragma once

#include <QByteArrayView>
#include <QPainter>
#include <QRectF>

namespace render {

// Plays a Windows metafile (with or without the placeable header that gives its size)
// into a painter whose device is the picture. Records it does not know are passed over.
class WmfPlayer {
public:
    explicit WmfPlayer(QByteArrayView bytes);

    bool isValid() const { return m_valid; }
    QSizeF sizeMillimetres() const { return m_sizeMm; }
    void play(QPainter& painter) const;

private:
    QByteArrayView m_bytes;
    qsizetype m_firstRecord = 0;
    bool m_valid = false;
    QRectF m_bounds; // logical units; empty without the placeable header
    QSizeF m_sizeMm;
};

} // namespace render
