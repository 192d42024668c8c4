/*
 * Opens a path with POSIX calls, checks on that very descriptor that it is a regular file, and
 * only then hands the descriptor to the QFile, which reads through it from then on.
 */
#include "RegularFile.h"

#include "report/NativePath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace render {

bool RegularFile::open(QFile& file, const QString& path, QString* error) {
    const QByteArray native = NativePath::encode(path);
    // O_NONBLOCK keeps open() from waiting for a FIFO's writer; O_CLOEXEC keeps the descriptor out
    // of child processes.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    auto fail = [&](const QString& why) {
        if (error) *error = QStringLiteral("cannot read %1: %2").arg(path, why);
        return false;
    };
    if (fd < 0) return fail(NativePath::errorText(errno));
    struct stat st {};
    // fstat on the open descriptor rather than stat on the path, so the file checked is the file
    // that is read even if the path changes in between.
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        return fail(NativePath::errorText(e));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(NativePath::kindText(st.st_mode));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.setFileName(path);
    // Blocking mode was restored just above so QFile's reads wait for data as usual.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
    }
    return true;
}

} // namespace render
