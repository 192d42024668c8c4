/*
 * Recognises and rasterises metafile bytes by trying the enhanced-format player first and the
 * older format second. Whichever accepts the bytes supplies the size in millimetres and plays into
 * a transparent image.
 */
#include "Metafile.h"

#include "EmfPlayer.h"
#include "WmfPlayer.h"

#include <cmath>

namespace render {

namespace {

// A picture is drawn no larger than this on its long side and in all (64 MiB of pixels).
constexpr double kMaxSide = 4096;
constexpr double kMaxPixels = 16.0 * 1024 * 1024;

} // namespace

bool isMetafile(QByteArrayView bytes) {
    return EmfPlayer(bytes).isValid() || WmfPlayer(bytes).isValid();
}

QSizeF metafileSizeMillimetres(QByteArrayView bytes) {
    if (const EmfPlayer emf(bytes); emf.isValid()) return emf.sizeMillimetres();
    if (const WmfPlayer wmf(bytes); wmf.isValid()) return wmf.sizeMillimetres();
    return {};
}

QImage renderMetafile(QByteArrayView bytes, double pixelsPerMillimetre) {
    const EmfPlayer emf(bytes);
    const WmfPlayer wmf(bytes);
    const QSizeF mm = emf.isValid()   ? emf.sizeMillimetres()
                      : wmf.isValid() ? wmf.sizeMillimetres()
                                      : QSizeF();
    // The negated test also rejects a NaN resolution.
    if (mm.isEmpty() || !(pixelsPerMillimetre > 0)) return {};
    double w = mm.width() * pixelsPerMillimetre, h = mm.height() * pixelsPerMillimetre;
    // Example: an A4 page, 210 × 297 mm at 192/25.4 px/mm, is about 1587 × 2245 px. Both sides are
    // under 4096, so the scale stays 1. A side over 4096 shrinks both sides by the same factor,
    // keeping the aspect.
    double scale = std::min({1.0, kMaxSide / w, kMaxSide / h});
    if (w * h * scale * scale > kMaxPixels) scale = std::sqrt(kMaxPixels / (w * h));
    w = std::max(1.0, std::round(w * scale));
    h = std::max(1.0, std::round(h * scale));
    // Guards against infinite sizes from a huge header before the image is allocated.
    if (!std::isfinite(w) || !std::isfinite(h)) return {};
    QImage image(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (emf.isValid())
        emf.play(painter);
    else
        wmf.play(painter);
    painter.end();
    return image;
}

} // namespace render
