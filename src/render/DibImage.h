#pragma once

#include <QByteArrayView>
#include <QImage>

namespace render {

// A device-independent bitmap as metafiles carry it: the header (with its colour table)
// and the pixel bits, apart or packed one after the other. Null when damaged or too large.
QImage imageFromDib(QByteArrayView info, QByteArrayView bits);
QImage imageFromPackedDib(QByteArrayView dib);

} // namespace render
