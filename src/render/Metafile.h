#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QSizeF>

namespace render {

// Whether the bytes start an enhanced metafile or a Windows metafile.
bool isMetafile(QByteArrayView bytes);

// The picture's size from its header, in millimetres; empty when it is not a metafile.
QSizeF metafileSizeMillimetres(QByteArrayView bytes);

// The metafile drawn into an image of pixelsPerMillimetre (on a transparent ground), no
// larger than the picture limits allow; null when the bytes are not a metafile.
QImage renderMetafile(QByteArrayView bytes, double pixelsPerMillimetre = 192 / 25.4);

} // namespace render
