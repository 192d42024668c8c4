#pragma once

#include <QByteArrayView>
#include <QPainter>
#include <QRectF>

namespace render {

// Plays an enhanced metafile's records (shapes, text, bitmaps, mapping) into a painter whose
// device is the picture's frame. Records it does not know are passed over.
class EmfPlayer {
public:
    explicit EmfPlayer(QByteArrayView bytes);

    bool isValid() const { return m_valid; }
    QSizeF sizeMillimetres() const { return m_sizeMm; }
    void play(QPainter& painter) const;

private:
    QByteArrayView m_bytes;
    bool m_valid = false;
    QRectF m_frameDevice; // the picture's frame in reference-device pixels
    QSizeF m_sizeMm;
    double m_pxPerMmX = 0, m_pxPerMmY = 0;
};

} // namespace render
