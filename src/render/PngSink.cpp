/*
 * Turns each prepared page into a PNG, keeping all of them in one spool file beside the target
 * until finish() writes them out. addPage renders the page into an image at m_dpi, encodes it in
 * memory and appends the bytes to the spool, recording their offset and size in m_pages; the spool
 * is opened lazily on the first page. finish reads each record back in order and hands it to
 * AtomicFile under the name from pagePath, collecting the written paths and save warnings. The
 * spool descriptor is the only handle to the data and is closed by the destructor.
 */
#include "PngSink.h"

#include "PagePainter.h"
#include "report/AtomicFile.h"
#include "report/Exception.h"
#include "report/NativePath.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace render {

namespace {

QString folderOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}

} // namespace

// Out-of-range resolutions are clamped, not refused: 5000 becomes 2400 and 0 becomes 10.
PngSink::PngSink(QString path, int dpi) : m_path(std::move(path)), m_dpi(std::clamp(dpi, 10, 2400)) {}

PngSink::~PngSink() {
    if (m_spool >= 0) ::close(m_spool);
}

// With pageCount 3, "out.png" and page 2 give "out-2.png"; "out" (no suffix) gives "out-2";
// "a.tar.gz" gives "a.tar-2.gz", as only the last suffix moves.
QString PngSink::pagePath(const QString& path, int page, int pageCount) {
    if (pageCount <= 1) return path;
    const QFileInfo fi(path);
    const QString suffix = fi.suffix().isEmpty() ? QString() : u'.' + fi.suffix();
    const QString base = suffix.isEmpty() ? path : path.left(path.size() - suffix.size());
    return QStringLiteral("%1-%2%3").arg(base).arg(page).arg(suffix);
}

int PngSink::removeStaleTemporaries(const QString& folder) {
    const QDir dir(folder);
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-60);
    int removed = 0;
    const QStringList names = dir.entryList({QStringLiteral(".orlinde-render-??????.png")},
                                            QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QByteArray path = NativePath::encode(dir.filePath(name));
        struct stat st {};
        // lstat, not stat, so a symlink with this name is never followed; only regular files of
        // the effective user are removed.
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        // Files touched within the last 60 seconds are left alone.
        if (QDateTime::fromSecsSinceEpoch(st.st_mtime, Qt::UTC) > old) continue;
        if (::unlink(path.constData()) == 0) ++removed;
    }
    return removed;
}

// The spool lives beside the target, so that the pages need the room they will take anyway.
bool PngSink::openSpool() {
    const QString folder = folderOf(m_path);
    const QByteArray native = NativePath::encode(folder);
    // O_TMPFILE makes a file with no name in the folder; it lives only as long as the descriptor.
    m_spool = ::open(native.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Only these errors mean the folder or system lacks unnamed files; any other error goes
    // straight to the message below.
    if (m_spool < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // No unnamed files here: a named one, unlinked at once.
        for (int attempt = 0; attempt < 100 && m_spool < 0; ++attempt) {
            // Six base-36 characters from 64 random bits, padded with '0' if shorter; O_EXCL
            // retries on a clash up to 100 times.
            const QByteArray name = native + "/.orlinde-render-" +
                                    QByteArray::number(QRandomGenerator::system()->generate64(), 36)
                                        .right(6)
                                        .rightJustified(6, '0') +
                                    ".png";
            m_spool = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (m_spool >= 0)
                ::unlink(name.constData());
            else if (errno != EEXIST)
                break;
        }
    }
    if (m_spool < 0) {
        m_error =
            QStringLiteral("cannot write in the folder %1: %2").arg(folder, NativePath::errorText(errno));
        return false;
    }
    // Run only once the folder has proven writable.
    removeStaleTemporaries(folder);
    return true;
}

bool PngSink::addPage(PreparedPage&& page) {
    // A page of 794 x 1123 page pixels at 300 dpi gives 3.125 and an image of 2481 x 3509.
    const double scale = m_dpi / 96.0;
    const QSize size = (page.paperSize * scale).toSize();
    // Past 400 million pixels the page is refused before any memory is asked for.
    if (size.isEmpty() || static_cast<qint64>(size.width()) * size.height() > 400'000'000LL) {
        m_error = QStringLiteral("the page is too large for an image at %1 dpi").arg(m_dpi);
        return false;
    }
    if (m_spool < 0 && !openSpool()) return false;
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull()) {
        m_error = QStringLiteral("not enough memory for the image of page %1").arg(page.number);
        return false;
    }
    // At 300 dpi this stores 11811 dots per metre in the PNG.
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
    // Encoded in memory first: a failure to write is then the system's, with its reason.
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) {
            m_error = QStringLiteral("cannot encode the image of page %1").arg(page.number);
            return false;
        }
    }
    const qint64 offset = m_spoolSize;
    // pwrite may write less than asked, so the loop continues from done; EINTR retries, and a
    // zero-byte write is reported as ENOSPC.
    for (qsizetype done = 0; done < png.size();) {
        const ssize_t n = ::pwrite(m_spool, png.constData() + done, static_cast<size_t>(png.size() - done),
                                   static_cast<off_t>(m_spoolSize));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            m_error = QStringLiteral("cannot write the image of page %1 in the folder %2: %3")
                          .arg(page.number)
                          .arg(folderOf(m_path), NativePath::errorText(n < 0 ? errno : ENOSPC));
            return false;
        }
        done += n;
        m_spoolSize += n;
    }
    m_pages.emplace_back(offset, png.size());
    return true;
}

// Stops at the first page that cannot be read back or saved; the files written before it stay and
// are listed in m_files.
bool PngSink::finish() {
    const int count = static_cast<int>(m_pages.size());
    for (int i = 0; i < count; ++i) {
        const QString target = pagePath(m_path, i + 1, count);
        const auto [offset, size] = m_pages[static_cast<size_t>(i)];
        QByteArray bytes(size, Qt::Uninitialized);
        for (qsizetype done = 0; done < size;) {
            const ssize_t n = ::pread(m_spool, bytes.data() + done, static_cast<size_t>(size - done),
                                      static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                m_error = QStringLiteral("cannot read back page %1: %2")
                              .arg(i + 1)
                              .arg(NativePath::errorText(n < 0 ? errno : EIO));
                return false;
            }
            done += n;
        }
        try {
            m_saveWarnings << AtomicFile::write(target, bytes);
        } catch (const Exception& e) {
            m_error = e.Message();
            return false;
        }
        m_files << target;
    }
    return true;
}

} // namespace render
