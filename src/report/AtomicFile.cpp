/*
 * Replaces a file's content in one step: the data goes into a temporary file in the same folder,
 * which is then renamed over the target, so readers see either the old file or the new one.
 * Saver::run resolves the path by walking every symbolic link itself under checkLink, refuses
 * targets that are not regular files, derives the temporary prefix, removes leftover temporaries
 * whose lock is free, and calls save. save prefers an unnamed O_TMPFILE file and otherwise uses a
 * locked, named one from createNamed. The old file's owner, mode and extended attributes are
 * copied before the fsync and the rename. Failures throw Exception, and lesser problems come back
 * as warnings.
 */
#include "AtomicFile.h"

#include "Exception.h"
#include "NativePath.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr char kTailAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// One hops counter is shared by all folder walks and by the file's own links within one save, so
// the limit counts every link followed; past 40 the save fails with ELOOP.
constexpr int kMaxLinkHops = 40;

QString tr(const char* text) {
    return QCoreApplication::translate("AtomicFile", text);
}

// A file descriptor closed on the way out.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    // Move assignment closes the descriptor held before and then takes over the other's.
    Fd& operator=(Fd&& other) noexcept {
        reset(std::exchange(other.m_fd, -1));
        return *this;
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    void reset(int fd = -1) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = fd;
    }
    // Closes now and returns the error close reported, or 0.
    int close() {
        const int fd = std::exchange(m_fd, -1);
        // Unlike reset, this reports the error, because close can report a write failure that the
        // earlier writes did not.
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }

private:
    int m_fd;
};

// Where a save goes once links are followed: a folder, opened, and a name in it.
struct Target {
    Fd dir;
    QByteArray dirPath; // for messages and for reading extended attributes
    QByteArray name;
    std::optional<struct stat> existing; // the file as it is, when there is one
};

QString display(const QByteArray& nativePath) {
    return NativePath::decode(nativePath);
}

class Saver {
public:
    Saver(const QString& fileName, QByteArrayView content) : m_fileName(fileName), m_content(content) {}

    QStringList run() {
        QByteArray path = NativePath::encode(m_fileName);
        if (path.isEmpty()) fail(tr("no file name given"));
        Target target = resolve(std::move(path));
        // Anything existing that is not a regular file, such as a folder or a device, is refused
        // with a text naming its kind.
        if (target.existing && !S_ISREG(target.existing->st_mode))
            fail(NativePath::kindText(target.existing->st_mode));
        // The rename replaces only this directory entry, so the other hard links keep the old
        // data; this produces a warning, not a failure.
        if (target.existing && target.existing->st_nlink > 1)
            m_warnings << tr("%1 had %2 hard links; the file was saved under this name only, and the other "
                             "names keep the previous content")
                              .arg(m_fileName)
                              .arg(target.existing->st_nlink);
        // The temporary name must fit the folder's own name limit; when fpathconf cannot tell,
        // NAME_MAX is used instead.
        long nameMax = ::fpathconf(target.dir.get(), _PC_NAME_MAX);
        if (nameMax <= 0) nameMax = NAME_MAX;
        m_prefix = AtomicFile::temporaryPrefix(target.name, nameMax);
        removeStaleTemporaries(target);
        save(target);
        return m_warnings;
    }

private:
    [[noreturn]] void fail(const QString& reason) const {
        throw Exception(tr("Cannot save file %1: %2").arg(m_fileName, reason));
    }
    [[noreturn]] void failErrno(int error) const { fail(NativePath::errorText(error)); }
    [[noreturn]] void failFolder(const QByteArray& dirPath, int error) const {
        if (error == EACCES || error == EPERM)
            fail(tr("the folder %1 cannot be written (%2)")
                     .arg(display(dirPath), NativePath::errorText(error)));
        if (error == EROFS) fail(tr("the folder %1 is on a read-only file system").arg(display(dirPath)));
        failErrno(error);
    }

    // Refuses a link in a shared sticky folder (world-writable, like /tmp) that belongs neither
    // to us nor to the folder's owner: another user may have planted it (the kernel's
    // protected-symlinks rule).
    void checkLink(int dirFd, const struct stat& link, const QByteArray& shownPath) const {
        struct stat dirStat {};
        if (::fstat(dirFd, &dirStat) != 0) failErrno(errno);
        // The folder counts as shared only when both the sticky bit and the world-write bit are
        // set; a link owned by the effective user or by the folder's owner is still followed.
        const bool shared = (dirStat.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
        if (shared && link.st_uid != ::geteuid() && link.st_uid != dirStat.st_uid)
            fail(tr("%1 is a symbolic link in a shared folder that belongs to another user; it is not "
                    "followed")
                     .arg(display(shownPath)));
    }

    QByteArray readLink(int dirFd, const QByteArray& name, const struct stat& st) const {
        // A link's st_size is the length of its target. The extra byte lets a target that has
        // grown since fstatat be noticed, and 255 is the guess when the size reads as 0.
        QByteArray link(static_cast<qsizetype>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n =
            ::readlinkat(dirFd, name.constData(), link.data(), static_cast<size_t>(link.size()));
        if (n < 0) failErrno(errno);
        if (n >= link.size()) failErrno(ENAMETOOLONG); // the link changed under us
        link.truncate(n);
        return link;
    }

    // Opens the folder dirPath one component at a time, so that every link on the way is
    // checked, not only the last one.
    Fd openFolder(const QByteArray& dirPath, int& hops) const {
        auto failOpen = [&](int error) {
            if (error == ENOENT) fail(tr("the folder %1 does not exist").arg(display(dirPath)));
            if (error == ENOTDIR) fail(tr("%1 is not a folder").arg(display(dirPath)));
            fail(tr("the folder %1 cannot be opened (%2)")
                     .arg(display(dirPath), NativePath::errorText(error)));
        };
        // The walk starts at "/" or at the current folder, and each step opens one component with
        // O_NOFOLLOW, so the kernel never follows a link on its own.
        Fd dir(::open(dirPath.startsWith('/') ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!dir.valid()) failOpen(errno);
        QByteArrayList pending = dirPath.split('/');
        QByteArray walked = dirPath.startsWith('/') ? QByteArray("/") : QByteArray();
        while (!pending.isEmpty()) {
            const QByteArray name = pending.takeFirst();
            // Empty and "." components from "a//b", a trailing '/' or "./" change nothing.
            if (name.isEmpty() || name == ".") continue;
            const QByteArray shown =
                walked.isEmpty() || walked.endsWith('/') ? walked + name : walked + '/' + name;
            struct stat st {};
            if (::fstatat(dir.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) failOpen(errno);
            if (S_ISLNK(st.st_mode)) {
                if (++hops > kMaxLinkHops) failErrno(ELOOP);
                checkLink(dir.get(), st, shown);
                const QByteArray link = readLink(dir.get(), name, st);
                // An absolute target starts again from "/"; a relative one goes on from the folder
                // that holds the link, which dir still is.
                if (link.startsWith('/')) {
                    dir.reset(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
                    if (!dir.valid()) failOpen(errno);
                }
                // The link's components are walked before the rest of the path: for "a/l/b" with l
                // pointing to "x/y", the walk goes on with x, y and then b.
                pending = link.split('/') + pending;
                walked = shown;
                continue;
            }
            if (!S_ISDIR(st.st_mode)) failOpen(ENOTDIR);
            Fd next(::openat(dir.get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!next.valid()) failOpen(errno);
            dir = std::move(next);
            walked = shown;
        }
        return dir;
    }

    // Follows the links of path, hop by hop, under the protected-symlinks rule.
    Target resolve(QByteArray path) const {
        int hops = 0;
        for (;;) {
            Target t;
            const qsizetype slash = path.lastIndexOf('/');
            // The path is split at its last '/': "out.pdf" gives "." and "out.pdf", "/x" gives "/"
            // and "x", and "d/s/out.pdf" gives "d/s" and "out.pdf".
            t.dirPath = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
            t.name = path.mid(slash + 1);
            if (t.name.isEmpty() || t.name == "." || t.name == "..") fail(tr("it is a directory"));
            t.dir = openFolder(t.dirPath, hops);
            struct stat st {};
            if (::fstatat(t.dir.get(), t.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                // A missing file is fine: the save creates it, and existing stays empty.
                if (errno == ENOENT) return t;
                failErrno(errno);
            }
            if (!S_ISLNK(st.st_mode)) {
                t.existing = st;
                return t;
            }
            if (++hops > kMaxLinkHops) failErrno(ELOOP);
            // When the last component is a link, its target becomes the new path and the loop
            // resolves it from the start; a relative target is joined to the link's folder.
            checkLink(t.dir.get(), st, path);
            const QByteArray link = readLink(t.dir.get(), t.name, st);
            path = link.startsWith('/') ? link : t.dirPath + '/' + link;
        }
    }

    // Temporaries of ours for this target whose writer is gone: nobody holds their lock.
    void removeStaleTemporaries(const Target& t) const {
        // fdopendir takes over the descriptor it is given, so it gets a duplicate and t.dir stays
        // open; any failure here only skips the cleanup.
        const int dupFd = ::fcntl(t.dir.get(), F_DUPFD_CLOEXEC, 0);
        if (dupFd < 0) return;
        DIR* dir = ::fdopendir(dupFd);
        if (!dir) {
            ::close(dupFd);
            return;
        }
        const std::unique_ptr<DIR, int (*)(DIR*)> closer(dir, ::closedir);
        std::vector<QByteArray> candidates;
        while (const dirent* e = ::readdir(dir)) {
            const QByteArrayView name(e->d_name);
            // Only names that are exactly the prefix plus a random tail of kRandomTail characters
            // can be ours.
            if (name.size() != m_prefix.size() + AtomicFile::kRandomTail || !name.startsWith(m_prefix))
                continue;
            bool ours = true;
            for (const char c : name.sliced(m_prefix.size()))
                ours = ours && std::strchr(kTailAlphabet, c) && c != '\0';
            if (ours) candidates.emplace_back(name.toByteArray());
        }
        for (const QByteArray& name : candidates) {
            // O_NOFOLLOW skips links, and O_NONBLOCK keeps the open from waiting on a FIFO that
            // has taken the name.
            Fd fd(::openat(t.dir.get(), name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            struct stat st {
            }, now{};
            if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
                st.st_uid != ::geteuid())
                continue;
            if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue; // a save in progress, or no locks here
            // The name is removed only if it still points to the file that was locked, so a file
            // created under that name in the meantime is left alone.
            if (::fstatat(t.dir.get(), name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                now.st_dev == st.st_dev && now.st_ino == st.st_ino)
                ::unlinkat(t.dir.get(), name.constData(), 0);
        }
    }

    QByteArray randomName() const {
        QByteArray name = m_prefix;
        for (int i = 0; i < AtomicFile::kRandomTail; ++i)
            name += kTailAlphabet[QRandomGenerator::system()->bounded(int(sizeof kTailAlphabet - 1))];
        return name;
    }

    // A new named temporary, locked while we hold it.
    Fd createNamed(const Target& t, mode_t mode, QByteArray& tempName) const {
        // O_EXCL makes a taken name fail with EEXIST, and a new random name is tried, up to 100
        // times; any other error is reported as a folder error.
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray candidate = randomName();
            Fd fd(::openat(t.dir.get(), candidate.constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
            if (fd.valid()) {
                tempName = candidate;
                ::flock(fd.get(), LOCK_EX | LOCK_NB);
                return fd;
            }
            if (errno != EEXIST) failFolder(t.dirPath, errno);
        }
        failErrno(EEXIST);
    }

    void writeAll(int fd) const {
        const char* p = m_content.data();
        qsizetype left = m_content.size();
        while (left > 0) {
            const ssize_t n =
                ::write(fd, p, static_cast<size_t>(std::min<qsizetype>(left, qsizetype(1) << 30)));
            if (n < 0) {
                if (errno == EINTR) continue;
                failErrno(errno);
            }
            p += n;
            left -= n;
        }
    }

    // Owner, group, mode and extended attributes of the old file onto the new one.
    void keepWhatTheFileWas(const Target& t, int fd) const {
        const struct stat& old = *t.existing;
        struct stat now {};
        if (::fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid)) {
            // Only a privileged process may give a file away; a member may still keep the group.
            if (::fchown(fd, old.st_uid, old.st_gid) != 0)
                (void)!::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        }
        // After the owner: changing it clears the set-id bits.
        if (::fchmod(fd, old.st_mode & 07777) != 0) failErrno(errno);
        // The attributes are read by path with the l-functions, which do not follow a link; a list
        // size of 0 or an error means there is nothing to copy.
        const QByteArray oldPath = t.dirPath + '/' + t.name;
        const ssize_t size = ::llistxattr(oldPath.constData(), nullptr, 0);
        if (size <= 0) return;
        QByteArray names(size, '\0');
        const ssize_t got = ::llistxattr(oldPath.constData(), names.data(), static_cast<size_t>(size));
        if (got <= 0) return;
        // The list is a series of names, each ended by NUL, and the second call may return fewer
        // bytes if attributes were removed in between.
        names.truncate(got);
        for (const QByteArray& name : names.split('\0')) {
            if (name.isEmpty()) continue;
            const ssize_t valueSize = ::lgetxattr(oldPath.constData(), name.constData(), nullptr, 0);
            if (valueSize < 0) continue;
            QByteArray value(valueSize, '\0');
            const ssize_t read = ::lgetxattr(oldPath.constData(), name.constData(), value.data(),
                                             static_cast<size_t>(valueSize));
            if (read < 0) continue;
            // Attributes only a privileged process may set (trusted.*, some security.*) stay
            // behind quietly, as the owner does.
            if (::fsetxattr(fd, name.constData(), value.constData(), static_cast<size_t>(read), 0) != 0 &&
                errno != EPERM && errno != EACCES && errno != ENOTSUP)
                m_warnings << tr("The extended attribute %1 of %2 could not be kept: %3")
                                  .arg(QString::fromUtf8(name), m_fileName, NativePath::errorText(errno));
        }
    }

    void save(const Target& t) {
        // An unnamed file leaves nothing behind when the process dies; a new file gets the
        // mode a plain create would give it, an existing file's content stays private until
        // its own mode is in place.
        const mode_t mode = t.existing ? 0600 : 0666;
        QByteArray tempName;
        // The file is created unnamed in the target folder. EOPNOTSUPP, EISDIR, EINVAL and ENOENT
        // mean that this kind of file is not available here, so a named temporary is used instead;
        // any other error fails the save.
        Fd fd(::openat(t.dir.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        const bool unnamed = fd.valid();
        if (!unnamed) {
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
                failFolder(t.dirPath, errno);
            fd = createNamed(t, mode, tempName);
        }
        // On a throw before the rename, this unlinks the named temporary. It reads tempName only
        // when it runs, so a name given later by linkUnnamed or createNamed is also removed, and
        // an unnamed file that was never linked leaves nothing to remove.
        struct Cleanup {
            const Target& t;
            QByteArray& name;
            bool armed = true;
            ~Cleanup() {
                if (armed && !name.isEmpty()) ::unlinkat(t.dir.get(), name.constData(), 0);
            }
        } cleanup{t, tempName};

        writeAll(fd.get());
        if (t.existing) keepWhatTheFileWas(t, fd.get());
        if (::fsync(fd.get()) != 0)
            fail(tr("the data could not be written to disk (%1)").arg(NativePath::errorText(errno)));
        // The unnamed file needs a name before the rename, and it is locked first so that
        // removeStaleTemporaries in another process leaves that name alone.
        if (unnamed) {
            ::flock(fd.get(), LOCK_EX | LOCK_NB);
            if (!linkUnnamed(t, fd.get(), tempName)) {
                // No way to give the file a name here: write a named one instead.
                fd.reset();
                fd = createNamed(t, mode, tempName);
                writeAll(fd.get());
                if (t.existing) keepWhatTheFileWas(t, fd.get());
                if (::fsync(fd.get()) != 0)
                    fail(tr("the data could not be written to disk (%1)").arg(NativePath::errorText(errno)));
            }
        }
        // Within one folder, renameat replaces the target in one step.
        if (::renameat(t.dir.get(), tempName.constData(), t.dir.get(), t.name.constData()) != 0)
            failFolder(t.dirPath, errno);
        // After the rename the temporary name no longer exists, and a file created under it since
        // then would not be ours.
        cleanup.armed = false;
        if (const int error = fd.close(); error != 0)
            fail(tr("the data could not be written to disk (%1)").arg(NativePath::errorText(error)));
        // The rename is durable only once the folder is; some file systems cannot sync one.
        if (::fsync(t.dir.get()) != 0 && errno != EINVAL)
            fail(tr("the file was replaced, but the folder %1 could not be synced to disk (%2)")
                     .arg(display(t.dirPath), NativePath::errorText(errno)));
    }

    bool linkUnnamed(const Target& t, int fd, QByteArray& tempName) const {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray candidate = randomName();
            // AT_EMPTY_PATH gives the open file itself a name; EEXIST only means the random name
            // was taken, so another one is tried.
            if (::linkat(fd, "", t.dir.get(), candidate.constData(), AT_EMPTY_PATH) == 0) {
                tempName = candidate;
                return true;
            }
            if (errno == EEXIST) continue;
            // Without the capability for the above, through /proc.
            const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd);
            if (::linkat(AT_FDCWD, proc.constData(), t.dir.get(), candidate.constData(), AT_SYMLINK_FOLLOW) ==
                0) {
                tempName = candidate;
                return true;
            }
            if (errno == EEXIST) continue;
            // Errors of the folder itself fail the save; for any other error the loop stops, and
            // save writes a named temporary instead.
            if (errno == ENOSPC || errno == EDQUOT || errno == EROFS || errno == EACCES)
                failFolder(t.dirPath, errno);
            break;
        }
        return false;
    }

    const QString& m_fileName;
    QByteArrayView m_content;
    QByteArray m_prefix;
    mutable QStringList m_warnings;
};

} // namespace

QByteArray AtomicFile::temporaryPrefix(const QByteArray& name, long nameMax) {
    static constexpr QByteArrayView kMark = "~orlinde.";
    // The prefix is '.', as much of the name as fits, and "~orlinde."; with nameMax 255, room is
    // 255 - 1 - 9 - kRandomTail bytes, so the whole temporary name stays within the limit.
    const qsizetype room = static_cast<qsizetype>(nameMax) - 1 - kMark.size() - kRandomTail;
    qsizetype keep = std::min(name.size(), std::max<qsizetype>(room, 0));
    // Cut between characters, not inside one.
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    return '.' + name.left(keep) + kMark.toByteArray();
}

QStringList AtomicFile::write(const QString& fileName, QByteArrayView content) {
    // This returns only the warnings; every failure comes as an Exception.
    return Saver(fileName, content).run();
}
