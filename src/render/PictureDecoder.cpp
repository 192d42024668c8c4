#include "PictureDecoder.h"

#include "Metafile.h"
#include "report/Report.h"

#include <QCache>
#include <QMutex>
#include <QThreadPool>
#include <QtEndian>

namespace render {

DecodedPicture decodeGraphic(QByteArrayView data, QSizeF pixels) {
    DecodedPicture out;
    qsizetype pos = 0;
    if (!data.isEmpty()) {
        const auto n = static_cast<unsigned char>(data.at(0));
        if (n > 0 && n < 64 && 1 + n <= data.size()) {
            const QByteArrayView cls = data.sliced(1, n);
            bool ascii = true;
            for (char c : cls)
                ascii = ascii && c > 32 && c < 127;
            if (ascii) {
                out.className = QString::fromLatin1(cls.data(), cls.size());
                pos = 1 + n;
            }
        }
    }
    static const QByteArray signatures[] = {QByteArray("\x89PNG", 4), QByteArray("\xFF\xD8\xFF", 3),
                                            QByteArray("BM", 2), QByteArray("GIF8", 4)};
    for (qsizetype skip = 0; skip <= 8 && pos + skip < data.size(); ++skip) {
        for (const QByteArray& sig : signatures) {
            if (data.sliced(pos + skip).startsWith(sig)) {
                out.image.loadFromData(data.sliced(pos + skip));
                if (!out.image.isNull()) return out;
            }
        }
        const QByteArrayView rest = data.sliced(pos + skip);
        if (isMetafile(rest)) {
            // Drawn at the size it is shown at, so that a stretched metafile stays sharp.
            const QSizeF mm = metafileSizeMillimetres(rest);
            const double perMm =
                pixels.isEmpty() ? 0 : std::max(pixels.width() / mm.width(), pixels.height() / mm.height());
            out.image = perMm > 0 ? renderMetafile(rest, perMm) : renderMetafile(rest);
            return out;
        }
    }
    return out;
}

DecodedPicture decodePicturePropData(const QByteArray& hex, QSizeF pixels) {
    const QByteArray bytes = QByteArray::fromHex(hex);
    qsizetype p = 0;
    DecodedPicture fallback;
    while (p < bytes.size()) {
        const auto nameLen = static_cast<unsigned char>(bytes.at(p));
        if (nameLen == 0 || p + 1 + nameLen + 1 > bytes.size()) break;
        const QByteArray name = bytes.mid(p + 1, nameLen);
        p += 1 + nameLen;
        const auto tag = static_cast<unsigned char>(bytes.at(p++));
        if (tag != 0x0A || p + 4 > bytes.size()) break; // only binary values are expected here
        const quint32 len = qFromLittleEndian<quint32>(bytes.constData() + p);
        p += 4;
        if (len > static_cast<quint32>(bytes.size() - p)) break;
        const QByteArray data = bytes.mid(p, len);
        p += len;
        if (name == "PNG") {
            DecodedPicture d;
            d.className = QStringLiteral("PNG");
            d.image.loadFromData(data, "PNG");
            return d;
        }
        if (name == "Data") {
            DecodedPicture d = decodeGraphic(data, pixels);
            if (!d.image.isNull()) return d;
            if (d.image.isNull() && data.size() > 4) {
                // Glyphs store a size first, then the bitmap.
                DecodedPicture g = decodeGraphic(data.mid(4), pixels);
                if (!g.image.isNull()) return g;
            }
            fallback = d;
        }
    }
    return fallback;
}

namespace {

struct CachedPicture {
    // Hold the attribute's bytes (or its changed text), so that their address is not reused.
    QByteArray source;
    QString changed;
    DecodedPicture picture;
};

QCache<const char*, CachedPicture>& cache() {
    static QCache<const char*, CachedPicture> c(64 * 1024 * 1024);
    return c;
}

// The preview renders on a thread of its own while the designer's canvas draws.
QMutex& cacheMutex() {
    static QMutex m;
    return m;
}

} // namespace

DecodedPicture pictureOf(const TfrxComponent* object, QAnyStringView attribute, QSizeF displaySize) {
    const std::optional<TfrxAttribute> attr = object->Attribute(attribute);
    if (!attr) return {};
    // A picture loaded in the designer is a changed value until the report is saved.
    const bool changed = attr->Modified;
    if (changed ? attr->Value.isEmpty() : attr->Raw.isEmpty()) return {};
    const char* key =
        changed ? reinterpret_cast<const char*>(attr->Value.constData()) : attr->Raw.constData();
    {
        const QMutexLocker lock(&cacheMutex());
        if (CachedPicture* hit = cache().object(key);
            hit && (changed ? hit->changed.size() == attr->Value.size() && hit->source.isEmpty()
                            : hit->source.size() == attr->Raw.size() && hit->changed.isEmpty()))
            return hit->picture;
    }

    if (displaySize.isEmpty()) displaySize = QSizeF(object->Width(), object->Height());
    // Metafiles are drawn sharp at twice the page's pixels.
    const QSizeF drawn(std::max(displaySize.width(), 8.0) * 2, std::max(displaySize.height(), 8.0) * 2);
    auto entry = std::make_unique<CachedPicture>();
    if (changed) {
        entry->changed = attr->Value;
        entry->picture = decodePicturePropData(attr->Value.toLatin1(), drawn);
    } else {
        entry->source = attr->Raw;
        entry->picture = decodePicturePropData(attr->Raw, drawn);
    }
    QImage& img = entry->picture.image;
    // Enough pixels for a sharp picture at 400 % of its size on the page.
    const QSize limit =
        QSizeF(std::max(displaySize.width(), 8.0) * 4, std::max(displaySize.height(), 8.0) * 4).toSize();
    // Qt spreads large scalings over its global thread pool; let those threads go soon
    // after, instead of idling for half a minute.
    if (QThreadPool* pool = QThreadPool::globalInstance(); pool && pool->expiryTimeout() > 1000)
        pool->setExpiryTimeout(1000);
    if (!img.isNull() && (img.width() > limit.width() * 2 || img.height() > limit.height() * 2))
        img = img.scaled(limit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!img.isNull() && img.format() != QImage::Format_ARGB32_Premultiplied)
        img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const DecodedPicture result = entry->picture;
    const qsizetype cost = std::max<qsizetype>(1, img.sizeInBytes());
    const QMutexLocker lock(&cacheMutex());
    cache().insert(key, entry.release(), cost);
    return result;
}

} // namespace render
