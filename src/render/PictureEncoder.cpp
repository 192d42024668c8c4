#include "PictureEncoder.h"

#include "Metafile.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

namespace render {

namespace {

void appendU32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void appendShortString(QByteArray& out, QByteArrayView text) {
    out.append(static_cast<char>(text.size()));
    out.append(text);
}

struct ImageClass {
    QByteArrayView signature;
    QByteArrayView className;
    QByteArrayView format; // as QImageReader names it
    bool sizeFirst;        // the class writes the byte count before the file
};

constexpr ImageClass kClasses[] = {
    {QByteArrayView("\x89PNG\r\n\x1a\n", 8), "TPngImage", "png", false},
    {QByteArrayView("\xFF\xD8\xFF", 3), "TJPEGImage", "jpeg", true},
    {QByteArrayView("BM", 2), "TBitmap", "bmp", true},
};

} // namespace

std::optional<QByteArray> encodePicturePropData(const QByteArray& fileBytes, QString* error) {
    auto fail = [error](const QString& text) -> std::optional<QByteArray> {
        if (error) *error = text;
        return std::nullopt;
    };
    const ImageClass* found = nullptr;
    for (const ImageClass& c : kClasses)
        if (fileBytes.startsWith(c.signature)) found = &c;
    // Metafiles are kept as drawn by their program, with the byte count first.
    static constexpr ImageClass kMetafile{{}, "TMetafile", {}, true};
    if (!found && isMetafile(fileBytes)) found = &kMetafile;
    if (!found) return fail(QStringLiteral("The file is not a PNG, JPEG or BMP image or a metafile."));
    // Only what can be shown is stored: a damaged file would keep its damage in the report.
    if (found == &kMetafile) {
        if (renderMetafile(fileBytes).isNull()) return fail(QStringLiteral("The metafile cannot be drawn."));
    } else {
        QBuffer buffer;
        buffer.setData(fileBytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, found->format.toByteArray());
        if (reader.read().isNull())
            return fail(QStringLiteral("The image cannot be read: %1.").arg(reader.errorString()));
    }
    // The stored lengths are 32-bit.
    constexpr qsizetype kLimit = 0x7FFF0000;
    if (fileBytes.size() > kLimit) return fail(QStringLiteral("The image is too large."));

    QByteArray data;
    appendShortString(data, found->className);
    if (found->sizeFirst) appendU32(data, static_cast<quint32>(fileBytes.size()));
    data += fileBytes;

    QByteArray stream;
    appendShortString(stream, "Data");
    stream.append('\x0A'); // a binary value
    appendU32(stream, static_cast<quint32>(data.size()));
    stream += data;
    return stream.toHex().toUpper();
}

} // namespace render
