#include "PngSink.h"

#include "PagePainter.h"
#include "report/AtomicFile.h"
#include "report/Exception.h"
#include "report/Length.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryFile>

namespace render {

PngSink::PngSink(QString path, int dpi) : m_path(std::move(path)), m_dpi(std::clamp(dpi, 10, 2400)) {}

PngSink::~PngSink() {
    for (const QString& t : m_temporary)
        QFile::remove(t);
}

QString PngSink::pagePath(const QString& path, int page, int pageCount) {
    if (pageCount <= 1) return path;
    const QFileInfo fi(path);
    const QString suffix = fi.suffix().isEmpty() ? QString() : u'.' + fi.suffix();
    const QString base = suffix.isEmpty() ? path : path.left(path.size() - suffix.size());
    return QStringLiteral("%1-%2%3").arg(base).arg(page).arg(suffix);
}

bool PngSink::addPage(PreparedPage&& page) {
    const double scale = report::Length::scaleTo(m_dpi);
    const QSize size = (page.paperSize * scale).toSize();
    if (size.isEmpty() || static_cast<qint64>(size.width()) * size.height() > 400'000'000LL) {
        m_error = QStringLiteral("the page is too large for an image at %1 dpi").arg(m_dpi);
        return false;
    }
    QImage image(size, QImage::Format_RGB32);
    image.setDotsPerMeterX(static_cast<int>(m_dpi / 0.0254));
    image.setDotsPerMeterY(static_cast<int>(m_dpi / 0.0254));
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(scale, scale);
        paintPreparedPage(p, page);
    }
    // A temporary file beside the target, so that the final rename stays on one file system.
    QTemporaryFile tmp(QFileInfo(m_path).absolutePath() + QStringLiteral("/.orlinde-render-XXXXXX.png"));
    tmp.setAutoRemove(false);
    if (!tmp.open()) {
        m_error = QStringLiteral("cannot write beside %1: %2").arg(m_path, tmp.errorString());
        return false;
    }
    m_temporary << tmp.fileName();
    if (!image.save(&tmp, "PNG") || !tmp.flush()) {
        m_error = QStringLiteral("cannot write the image for page %1").arg(page.number);
        return false;
    }
    return true;
}

bool PngSink::finish() {
    const int count = static_cast<int>(m_temporary.size());
    for (int i = 0; i < count; ++i) {
        const QString target = pagePath(m_path, i + 1, count);
        QFile page(m_temporary.at(i));
        if (!page.open(QIODevice::ReadOnly)) {
            m_error = QStringLiteral("cannot read back page %1: %2").arg(i + 1).arg(page.errorString());
            return false;
        }
        try {
            m_saveWarnings << AtomicFile::write(target, page.readAll());
        } catch (const Exception& e) {
            m_error = e.Message();
            return false;
        }
        m_files << target;
    }
    return true;
}

} // namespace render
