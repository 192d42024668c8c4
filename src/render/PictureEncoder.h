#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace render {

// The hex PropData text a picture object stores for an image file, in the form templates
// use: a "Data" value holding the image class name and the file's own bytes (TPngImage
// for PNG; TJPEGImage and TBitmap with the byte count first). The file is stored as it
// is, not re-encoded. Nothing, with *error set, when the bytes are not a PNG, JPEG or BMP
// image that can be read.
std::optional<QByteArray> encodePicturePropData(const QByteArray& fileBytes, QString* error = nullptr);

} // namespace render
