/*
 * Turns a data field's value into an image ready to paint. A QImage value is only fitted; bytes
 * are taken as they are; text is read as base64, optionally as a data URL, and otherwise as a file
 * name confined to the PictureFiles root and trust. Bytes are size-checked, decoded by
 * decodeGraphic and then fitted to the display size. Each failure writes its reason through error
 * when one is given and returns a null image.
 */
#include "FieldPicture.h"

#include "PictureDecoder.h"
#include "RegularFile.h"

#include <QFile>
#include <QRegularExpression>

namespace render {

namespace {

QImage fitted(QImage image, QSizeF displaySize) {
    if (image.isNull()) return image;
    // Enough pixels for a sharp picture at 400 % of its size on the page, as stored pictures.
    const QSize limit =
        QSizeF(std::max(displaySize.width(), 8.0) * 4, std::max(displaySize.height(), 8.0) * 4).toSize();
    // Scaled only when more than twice the limit: with that limit, 900 by 300 is scaled to 400 by
    // 133, while 700 by 300 is kept as it is.
    if (image.width() > limit.width() * 2 || image.height() > limit.height() * 2)
        image = image.scaled(limit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return image;
}

std::optional<QByteArray> fromBase64(const QString& text) {
    QString t = text;
    if (t.startsWith(u"data:", Qt::CaseInsensitive)) {
        const qsizetype comma = t.indexOf(u',');
        // Only a data URL whose header ends in ";base64" is accepted, such as
        // "data:image/png;base64,..."; any other data URL is not base64.
        if (comma < 0 || !t.left(comma).endsWith(u";base64", Qt::CaseInsensitive)) return std::nullopt;
        t = t.mid(comma + 1);
    }
    // Whitespace is removed so that base64 broken over lines still decodes.
    t.remove(QRegularExpression(QStringLiteral("\\s+")));
    static const QRegularExpression base64(QStringLiteral("^[A-Za-z0-9+/]+={0,2}$"));
    // Text shorter than 16 characters, of a length that is not a multiple of 4, or with other
    // characters is not taken as base64 and goes on to the file-name path.
    if (t.size() < 16 || t.size() % 4 != 0 || !base64.match(t).hasMatch()) return std::nullopt;
    const auto decoded =
        QByteArray::fromBase64Encoding(t.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return decoded.decoded;
}

} // namespace

QImage pictureFromFieldValue(const QVariant& value, const PictureFiles* files, QSizeF displaySize,
                             QString* error) {
    if (value.isNull()) return {};
    if (value.typeId() == QMetaType::QImage) return fitted(value.value<QImage>(), displaySize);
    QByteArray bytes;
    if (value.typeId() == QMetaType::QByteArray) {
        bytes = value.toByteArray();
    } else {
        const QString text = value.toString().trimmed();
        if (text.isEmpty()) return {};
        // Base64 is tried first, so text that also reads as a valid file name is decoded as bytes
        // whenever it passes the base64 checks.
        if (const std::optional<QByteArray> decoded = fromBase64(text)) {
            bytes = *decoded;
        } else {
            // A file name, confined like the data configuration's own files.
            if (!files || files->root.isEmpty()) {
                if (error)
                    *error = QStringLiteral("'%1' is no picture, and file names are not read here")
                                 .arg(text.left(80));
                return {};
            }
            QString why;
            const std::optional<QString> path = files->trust.confine(text, files->root, &why);
            QFile file;
            if (!path || !RegularFile::open(file, *path, &why)) {
                if (error) *error = why;
                return {};
            }
            // The size is checked before reading, and the read itself is capped at the same limit.
            if (file.size() > kMaxFieldPictureBytes) {
                if (error)
                    *error = QStringLiteral("%1 is larger than %2 MiB")
                                 .arg(*path)
                                 .arg(kMaxFieldPictureBytes >> 20);
                return {};
            }
            bytes = file.read(kMaxFieldPictureBytes);
        }
    }
    if (bytes.isEmpty()) return {};
    // This limit catches BLOB values and decoded base64, which the file path above has already
    // checked.
    if (bytes.size() > kMaxFieldPictureBytes) {
        if (error)
            *error = QStringLiteral("the value is larger than %1 MiB").arg(kMaxFieldPictureBytes >> 20);
        return {};
    }
    const DecodedPicture picture = decodeGraphic(bytes, displaySize * 2);
    // An empty class name means the bytes were not recognised at all; otherwise the message names
    // the stored graphic class.
    if (picture.image.isNull() && error)
        *error = picture.className.isEmpty()
                     ? QStringLiteral("the value is not an image the engine reads")
                     : QStringLiteral("the picture (%1) cannot be shown").arg(picture.className);
    return fitted(picture.image, displaySize);
}

} // namespace render
