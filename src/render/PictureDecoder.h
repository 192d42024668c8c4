#pragma once

#include "report/AttributeNames.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>

class TfrxComponent;

namespace render {

// The image a picture object (or a dialog button's glyph) holds in its hex PropData
// attribute: a property list whose "Data" value names the image class and carries the
// file bytes (bitmap, JPEG, PNG), or whose "PNG" value is a bare PNG.
struct DecodedPicture {
    QImage image;      // null when there is none or it cannot be read
    QString className; // e.g. "TJPEGImage", for the label of what cannot be shown
};

// A stored graphic: maybe a class name and a size, then the bytes of a bitmap, JPEG, PNG,
// GIF or metafile; or those bytes alone. A metafile is drawn to fill pixels when given.
DecodedPicture decodeGraphic(QByteArrayView data, QSizeF pixels = {});

// Decodes the hex text of a PropData attribute.
DecodedPicture decodePicturePropData(const QByteArray& hex, QSizeF pixels = {});

// The picture of an object, decoded once and kept while the attribute's bytes live.
// Large images are kept at a size that still looks sharp at high zoom.
// displaySize (page pixels) is the box it is drawn in; the object's own size by default.
DecodedPicture pictureOf(const TfrxComponent* object,
                         QAnyStringView attribute = report::attr::PicturePropData, QSizeF displaySize = {});

} // namespace render
