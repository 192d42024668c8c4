#pragma once

#include "DataTrust.h"

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QVariant>

namespace render {

// Where a picture field's file names may lead: files under the report's folder and what the
// user's trust allows. Without a folder, file names are not read.
struct PictureFiles {
    QString root;
    DataTrust trust;
};

// The picture a data field's value holds: the bytes of an image or metafile (a BLOB or bytea
// column, maybe behind a stored graphic class name), the same as base64 text, or the name of
// an image file (only with files). Null with *error when the value holds none; a null or
// empty value is no picture and no error. displaySize (page pixels) bounds what is kept.
QImage pictureFromFieldValue(const QVariant& value, const PictureFiles* files, QSizeF displaySize,
                             QString* error);

// A field value holds no more than this (bytes, or the file it names).
inline constexpr qsizetype kMaxFieldPictureBytes = 64 * 1024 * 1024;

} // namespace render
