/*
 * Reads a report file into memory after checking, by stat and again by fstat on the opened
 * descriptor, that it is a regular file. The first 4096 bytes are read first, and notAReport
 * judges them. A file that is both no report and over the size limit fails with that reason. The
 * rest is read into a buffer one byte larger than the size fstat gave, so that growth during the
 * read is noticed and the file is read on up to the limit.
 */
#include "ReportFile.h"

#include "Fr3Tag.h"
#include "NativePath.h"
#include "ReportStorage.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr qsizetype kHeadSize = 4096;

// Reads up to size bytes; false with errno set on failure.
bool readFully(int fd, char* out, qsizetype size, qsizetype& got) {
    got = 0;
    while (got < size) {
        const ssize_t n =
            ::read(fd, out + got, static_cast<size_t>(std::min<qsizetype>(size - got, 1 << 30)));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        got += n;
    }
    return true;
}

} // namespace

QString ReportFile::notAReport(const QByteArray& head) {
    // Compressed, encrypted and UTF-16 starts are not judged here and give no reason.
    if (head.isEmpty() || TfrxReportStorage::IsCompressed(head) || TfrxReportStorage::IsEncrypted(head) ||
        head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
        return {};
    qsizetype p = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (p < head.size() && Fr3Tag::IsSpace(head[p]))
        ++p;
    if (p == head.size() || head[p] == '<') return {};
    const qsizetype lineStart = head.lastIndexOf('\n', p) + 1;
    return QStringLiteral("Invalid report file: not an XML report (line %1, column %2)")
        .arg(head.left(p).count('\n') + 1)
        .arg(p - lineStart + 1);
}

ReportFile::Result ReportFile::read(const QString& fileName) {
    Result result;
    auto failed = [&](const QString& reason) {
        result.status = Status::Failed;
        result.error = QStringLiteral("Cannot open file %1: %2").arg(fileName, reason);
        return result;
    };
    const QByteArray path = NativePath::encode(fileName);
    struct stat st {};
    // ENOENT and ENOTDIR mean the name leads nowhere, which is reported as Missing rather than as
    // a failure.
    if (::stat(path.constData(), &st) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) {
            result.status = Status::Missing;
            result.error = QStringLiteral("File %1 not found").arg(fileName);
            return result;
        }
        return failed(NativePath::errorText(error));
    }
    if (!S_ISREG(st.st_mode)) return failed(NativePath::kindText(st.st_mode));
    // Not blocking, in case the name has become a FIFO since.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return failed(NativePath::errorText(errno));
    // Closes the descriptor on every return below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // The descriptor is checked again, since the name may have changed between stat and open.
    if (::fstat(fd, &st) != 0) return failed(NativePath::errorText(errno));
    if (!S_ISREG(st.st_mode)) return failed(NativePath::kindText(st.st_mode));

    QByteArray head(kHeadSize, '\0');
    qsizetype got = 0;
    if (!readFully(fd, head.data(), head.size(), got)) return failed(NativePath::errorText(errno));
    head.truncate(got);
    // Bytes that are no report still go to the load, whose scan reads them as text; only
    // where they are also too large is the reason the first bytes give said at once.
    result.notReport = notAReport(head);
    if (!result.notReport.isEmpty() && st.st_size > TfrxReportStorage::kMaxInflatedSize) {
        result.status = Status::Failed;
        result.error = std::exchange(result.notReport, {});
        return result;
    }
    if (st.st_size > TfrxReportStorage::kMaxInflatedSize) {
        result.status = Status::Failed;
        result.error = QStringLiteral("The report file %1 is too large (more than 1 GiB)").arg(fileName);
        return result;
    }
    // A short first read reached end of file, so the head is the whole file.
    if (got < kHeadSize) {
        result.bytes = std::move(head);
    } else {
        // The size may have changed since fstat: read what is there, up to the limit.
        QByteArray bytes(std::max<qsizetype>(st.st_size, got) + 1, '\0');
        std::memcpy(bytes.data(), head.constData(), static_cast<size_t>(got));
        qsizetype rest = 0;
        if (!readFully(fd, bytes.data() + got, bytes.size() - got, rest))
            return failed(NativePath::errorText(errno));
        bytes.truncate(got + rest);
        // Example: st_size 10000 gives a 10001-byte buffer; reading all 10001 bytes means the file
        // grew, while a shorter read is kept by the truncate above.
        if (got + rest == std::max<qsizetype>(st.st_size, got) + 1) {
            // It grew while we read: take the rest too, within the limit.
            for (;;) {
                char chunk[65536];
                qsizetype more = 0;
                if (!readFully(fd, chunk, sizeof chunk, more)) return failed(NativePath::errorText(errno));
                if (more == 0) break;
                if (bytes.size() + more > TfrxReportStorage::kMaxInflatedSize) {
                    result.status = Status::Failed;
                    result.error =
                        QStringLiteral("The report file %1 is too large (more than 1 GiB)").arg(fileName);
                    return result;
                }
                bytes.append(chunk, more);
            }
        }
        result.bytes = std::move(bytes);
    }
    result.status = Status::Ok;
    return result;
}
