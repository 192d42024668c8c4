// The one save routine: what it writes through, what it refuses, what it keeps of the old
// file, and what it says when the system fails it. System calls are failed on purpose by the
// stand-ins at the end of this file (the real routine calls them; nothing else is switched).
#include "report/AtomicFile.h"
#include "report/Exception.h"
#include "report/NativePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

namespace {

// Switches for the stand-ins below.
struct Faults {
    // When set, fsync on anything that is not a directory fails with EIO.
    bool failFileSync = false;
    // When set, fsync on a directory fails with EIO, so the file's own sync still succeeds and
    // only the folder's sync fails.
    bool failFolderSync = false;
    // When set, openat with O_TMPFILE fails with EOPNOTSUPP, so the save has to do without an
    // unnamed temporary; the tests call this the named-temporary path.
    bool noUnnamedFiles = false;
};
// Read by the fsync and openat definitions at the end of the file; all false means both simply
// pass each call on to the kernel.
Faults g_faults;

// Sets the switches for one scope; the destructor resets them to all off rather than to the
// earlier value, so these scopes do not nest.
struct FaultScope {
    explicit FaultScope(Faults f) { g_faults = f; }
    ~FaultScope() { g_faults = {}; }
};

// Owner given to planted links and files of another user, and the file-system identity
// AsUnprivileged takes.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// Byte form of a path for system calls; the last test shows that decoding raw bytes and encoding
// them again gives back the same bytes.
QByteArray native(const QString& path) {
    return NativePath::encode(path);
}

// A missing or unreadable file yields a visible marker, so a comparison with expected content
// fails and shows why.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// ASSERT in a void helper returns only from the helper, and the test goes on with whatever was
// written.
void put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// lstat examines a link itself, which is how the checks tell that links stayed links after a save
// went through them.
struct stat lstatOf(const QString& path) {
    struct stat st {};
    // EXPECT rather than ASSERT because gtest's ASSERT can only be used in functions that return
    // void.
    EXPECT_EQ(::lstat(native(path).constData(), &st), 0) << path.toStdString();
    return st;
}

// Empty string on success, otherwise the message of the thrown Exception; exceptions of other
// types propagate to the test.
QString saveError(const QString& path, const QByteArray& bytes) {
    try {
        AtomicFile::write(path, bytes);
    } catch (const Exception& e) {
        return e.Message();
    }
    return {};
}

// Hidden entries are included because temporaries start with a dot, as in ".a.fr3~orlinde.", and
// sorting by name makes list comparisons stable.
QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

// File access as an unprivileged user for the span of a scope: root takes the file-system
// identity of nobody (this thread only), which also drops its override of permissions.
class AsUnprivileged {
public:
    // Only root is switched; a user who is not root is already bound by permissions.
    AsUnprivileged() {
        if (::geteuid() != 0) return;
        m_switched = true;
        ::setfsgid(kNoGroup);
        ::setfsuid(kNobody);
    }
    // Puts back the user first, then the group, the reverse of the constructor's order.
    ~AsUnprivileged() {
        if (!m_switched) return;
        ::setfsuid(0);
        ::setfsgid(0);
    }

private:
    // Lets the destructor undo only what the constructor changed.
    bool m_switched = false;
};

struct AtomicFileTest : ::testing::Test {
    QTemporaryDir tmp;
    QString dir;
    // Each test gets its own temporary folder, so file names repeat freely between tests.
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        dir = tmp.path();
        // Reachable by the unprivileged identity some cases take.
        ::chmod(native(dir).constData(), 0777);
    }
    QString path(const QString& name) const { return dir + u'/' + name; }
};

TEST_F(AtomicFileTest, WritesThroughLinksAndRefusesWhatIsNotARegularFile) {
    struct Case {
        const char* name;
        std::function<QString()> make; // returns the path given to the save; empty: skip
        QString expectError;           // empty: the save succeeds
        std::function<void()> check;
    };
    const QByteArray content = "<TfrxReport/>\n";
    auto plain = [&](const QString& name, const QByteArray& bytes) {
        put(path(name), bytes);
        return path(name);
    };
    // All cases share one folder, so names are distinct, and order matters: "link to a device"
    // needs the node made by "character device".
    const Case cases[] = {
        {"regular file",
         [&] { return plain("a.fr3", "old"); },
         {},
         [&] { EXPECT_EQ(readAll(path("a.fr3")), content); }},
        {"new file",
         [&] { return path("new.fr3"); },
         {},
         [&] { EXPECT_EQ(readAll(path("new.fr3")), content); }},
        {"chain of links",
         [&] {
             // chain.fr3 points by absolute path to sub/hop, whose relative target "../target.fr3"
             // is read from sub, so both hops end at target.fr3 in this folder.
             plain("target.fr3", "old");
             QDir(dir).mkdir("sub");
             ::symlink("../target.fr3", native(path("sub/hop")).constData());
             ::symlink(native(path("sub/hop")).constData(), native(path("chain.fr3")).constData());
             return path("chain.fr3");
         },
         {},
         [&] {
             EXPECT_EQ(readAll(path("target.fr3")), content);
             // The save writes the final target and leaves both links as links.
             EXPECT_TRUE(S_ISLNK(lstatOf(path("chain.fr3")).st_mode));
             EXPECT_TRUE(S_ISLNK(lstatOf(path("sub/hop")).st_mode));
         }},
        {"dangling link",
         [&] {
             ::symlink("made.fr3", native(path("dangling.fr3")).constData());
             // The link points at made.fr3, which does not exist yet; the save creates it and
             // keeps the link.
             return path("dangling.fr3");
         },
         {},
         [&] {
             EXPECT_TRUE(S_ISLNK(lstatOf(path("dangling.fr3")).st_mode));
             EXPECT_EQ(readAll(path("made.fr3")), content);
         }},
        {"directory",
         [&] {
             QDir(dir).mkdir("folder.fr3");
             return path("folder.fr3");
         },
         "it is a directory", [&] { EXPECT_TRUE(S_ISDIR(lstatOf(path("folder.fr3")).st_mode)); }},
        {"link to a directory",
         [&] {
             // Through a link the refusal is the same as for a folder named directly, and the link
             // is left in place.
             QDir(dir).mkdir("folder2");
             ::symlink("folder2", native(path("tofolder.fr3")).constData());
             return path("tofolder.fr3");
         },
         "it is a directory", [&] { EXPECT_TRUE(S_ISLNK(lstatOf(path("tofolder.fr3")).st_mode)); }},
        {"FIFO",
         [&] {
             ::mkfifo(native(path("pipe.fr3")).constData(), 0644);
             return path("pipe.fr3");
         },
         "it is a FIFO (named pipe), not a regular file",
         [&] { EXPECT_TRUE(S_ISFIFO(lstatOf(path("pipe.fr3")).st_mode)); }},
        {"socket",
         [&] {
             // Binding a Unix socket to a path creates a socket file, which stays after the
             // descriptor is closed.
             const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             const QByteArray p = native(path("sock.fr3"));
             // The address was zero-filled, so a path shorter than sun_path keeps its terminating
             // zero; a longer path cannot be bound, and the case is skipped.
             if (p.size() >= qsizetype(sizeof address.sun_path)) return QString();
             std::memcpy(address.sun_path, p.constData(), static_cast<size_t>(p.size()));
             ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
             ::close(s);
             return path("sock.fr3");
         },
         "it is a socket, not a regular file",
         [&] { EXPECT_TRUE(S_ISSOCK(lstatOf(path("sock.fr3")).st_mode)); }},
        {"character device",
         [&] {
             // A node of our own, never the system's /dev/null.
             if (::mknod(native(path("null.fr3")).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                 return QString();
             // mknod of a device node needs privilege; without it the case is skipped, and so is
             // the link case that depends on this node.
             return path("null.fr3");
         },
         "it is a character device, not a regular file",
         [&] { EXPECT_TRUE(S_ISCHR(lstatOf(path("null.fr3")).st_mode)); }},
        {"link to a device",
         [&] {
             // To our own node: were the refusal broken, a link to the system's /dev/null
             // would have a save run as root replace it.
             if (!QFileInfo::exists(path("null.fr3"))) return QString();
             ::symlink("null.fr3", native(path("tonull.fr3")).constData());
             // The refusal looks at what the link reaches, and the link itself is left as it was.
             return path("tonull.fr3");
         },
         "it is a character device, not a regular file",
         [&] { EXPECT_TRUE(S_ISLNK(lstatOf(path("tonull.fr3")).st_mode)); }},
        {"link loop",
         [&] {
             ::symlink("loop2.fr3", native(path("loop1.fr3")).constData());
             ::symlink("loop1.fr3", native(path("loop2.fr3")).constData());
             // Two links pointing at each other make resolution fail with ELOOP, reported in the
             // system's own words.
             return path("loop1.fr3");
         },
         NativePath::errorText(ELOOP), [] {}},
        {"missing folder", [&] { return path("nowhere/a.fr3"); },
         QStringLiteral("the folder %1 does not exist").arg(path("nowhere")), [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // make runs first; an empty path means the case cannot be set up here, and it is reported
        // as skipped, not failed.
        const QString target = c.make();
        if (target.isEmpty()) {
            std::printf("[  SKIPPED ] %s: cannot be made here (not permitted)\n", c.name);
            continue;
        }
        const QString error = saveError(target, content);
        if (c.expectError.isEmpty())
            EXPECT_EQ(error, QString());
        else
            EXPECT_EQ(error, QStringLiteral("Cannot save file %1: %2").arg(target, c.expectError));
        c.check();
    }
    // Nothing of ours is left behind.
    for (const QString& name : entries(dir))
        EXPECT_FALSE(name.contains(u"~orlinde.")) << name.toStdString();
}

// The folder is root-owned, world-writable and sticky, and the secret file is root's alone with
// mode 0600.
TEST_F(AtomicFileTest, ALinkPlantedInASharedStickyFolderIsNotFollowed) {
    // Only root can lchown a link to another user, which is what makes it planted.
    if (::geteuid() != 0) {
        std::printf("[  SKIPPED ] needs root: the planted link must belong to another user\n");
        return;
    }
    // /tmp-like: world-writable, sticky, owned by root.
    const QString shared = path("shared");
    QDir(dir).mkdir("shared");
    ::chmod(native(shared).constData(), 01777);
    put(path("secret"), "root only");
    ::chmod(native(path("secret")).constData(), 0600);
    struct Case {
        const char* name;
        uid_t linkOwner;
        bool followed;
    } cases[] = {
        {"another user's link", kNobody, false},
        {"the saving user's link", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rewritten each pass because the followed case overwrites it.
        put(path("secret"), "root only");
        const QString link = shared + "/report.fr3";
        QFile::remove(link);
        ASSERT_EQ(::symlink(native(path("secret")).constData(), native(link).constData()), 0);
        // lchown changes the owner of the link itself, not of the file it points to.
        ASSERT_EQ(::lchown(native(link).constData(), c.linkOwner, c.linkOwner), 0);
        const QString error = saveError(link, "planted");
        if (c.followed) {
            EXPECT_EQ(error, QString());
            // A link owned by the saving user, root here, is followed even in the shared folder.
            EXPECT_EQ(readAll(path("secret")), "planted");
        } else {
            // The path appears twice because the refused link is the very path given to the save.
            EXPECT_EQ(error,
                      QStringLiteral("Cannot save file %1: %1 is a symbolic link in a shared folder that "
                                     "belongs to another user; it is not followed")
                          .arg(link));
            EXPECT_EQ(readAll(path("secret")), "root only");
            EXPECT_TRUE(S_ISLNK(lstatOf(link).st_mode));
        }
    }
    // In a folder that is not shared, a link of another user is followed as before.
    put(path("secret"), "root only");
    // In the test folder, which is world-writable but not sticky, a link of another user is
    // followed.
    const QString link = path("private-link.fr3");
    ASSERT_EQ(::symlink(native(path("secret")).constData(), native(link).constData()), 0);
    ASSERT_EQ(::lchown(native(link).constData(), kNobody, kNoGroup), 0);
    EXPECT_EQ(saveError(link, "through"), QString());
    EXPECT_EQ(readAll(path("secret")), "through");
}

// The same rule for a link to a folder anywhere on the path, not only for the last name.
TEST_F(AtomicFileTest, AFolderLinkPlantedInASharedStickyFolderIsNotFollowed) {
    if (::geteuid() != 0) {
        std::printf("[  SKIPPED ] needs root: the planted link must belong to another user\n");
        return;
    }
    const QString shared = path("shared");
    QDir(dir).mkdir("shared");
    ::chmod(native(shared).constData(), 01777);
    QDir(dir).mkdir("rootonly");
    ::chmod(native(path("rootonly")).constData(), 0700);
    struct Case {
        const char* name;
        uid_t linkOwner;
        QString target; // saved through shared/dirlink
        bool followed;
    } cases[] = {
        {"another user's link to a folder", kNobody, "shared/dirlink/secret.fr3", false},
        {"further down the path", kNobody, "shared/dirlink/./secret.fr3", false},
        {"the saving user's link", 0, "shared/dirlink/secret.fr3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the followed case wrote, so the check that nothing was created means
        // something.
        QFile::remove(path("rootonly/secret.fr3"));
        const QString link = shared + "/dirlink";
        QFile::remove(link);
        ASSERT_EQ(::symlink(native(path("rootonly")).constData(), native(link).constData()), 0);
        ASSERT_EQ(::lchown(native(link).constData(), c.linkOwner, c.linkOwner), 0);
        const QString target = path(c.target);
        const QString error = saveError(target, "planted");
        if (c.followed) {
            EXPECT_EQ(error, QString());
            EXPECT_EQ(readAll(path("rootonly/secret.fr3")), "planted");
        } else {
            // %1 is the full path given to the save, %2 the link found inside it.
            EXPECT_EQ(error,
                      QStringLiteral("Cannot save file %1: %2 is a symbolic link in a shared folder that "
                                     "belongs to another user; it is not followed")
                          .arg(target, link));
            EXPECT_FALSE(QFile::exists(path("rootonly/secret.fr3")));
        }
    }
    // A folder link of another user outside shared folders is followed.
    const QString privateLink = path("private-dirlink");
    ASSERT_EQ(::symlink(native(path("rootonly")).constData(), native(privateLink).constData()), 0);
    ASSERT_EQ(::lchown(native(privateLink).constData(), kNobody, kNoGroup), 0);
    EXPECT_EQ(saveError(privateLink + "/other.fr3", "through"), QString());
    EXPECT_EQ(readAll(path("rootonly/other.fr3")), "through");
}

TEST_F(AtomicFileTest, KeepsOwnerGroupModeAndExtendedAttributes) {
    const bool root = ::geteuid() == 0;
    if (!root)
        std::printf("[  SKIPPED ] owner and group of another user: needs root; mode bits are checked\n");
    struct Case {
        const char* name;
        mode_t mode;
        uid_t uid; // -1: as created
        gid_t gid;
    } cases[] = {
        {"read-only", 0444, uid_t(-1), gid_t(-1)},
        {"group-writable of another user", 0660, kNobody, 50},
        {"setgid, group only", 02770, uid_t(-1), kNoGroup},
        {"private", 0600, uid_t(-1), gid_t(-1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A user who is not root cannot give a file to another owner or group, so those cases are
        // skipped and only the mode cases run.
        if (!root && (c.uid != uid_t(-1) || c.gid != gid_t(-1))) continue;
        // The name comes from the case, with spaces as underscores: "setgid, group only" becomes
        // "setgid,_group_only.fr3".
        const QString file = path(QString::fromLatin1(c.name).replace(u' ', u'_') + ".fr3");
        put(file, "old");
        ASSERT_EQ(::chown(native(file).constData(), c.uid, c.gid), 0);
        // chmod after chown, since a change of owner can clear the set-group-ID bit and lose the
        // 02770 case.
        ASSERT_EQ(::chmod(native(file).constData(), c.mode), 0);
        const struct stat before = lstatOf(file);
        // The value is 4 bytes with no terminating zero; file systems without user attributes make
        // setxattr fail, and that part is skipped.
        const bool xattrs = ::setxattr(native(file).constData(), "user.orlinde.test", "kept", 4, 0) == 0;
        if (!xattrs) std::printf("[  SKIPPED ] extended attributes: not supported here\n");

        EXPECT_EQ(saveError(file, "new"), QString());
        const struct stat after = lstatOf(file);
        EXPECT_EQ(readAll(file), "new");
        EXPECT_NE(after.st_ino, before.st_ino); // replaced, not written in place
        // The mask 07777 takes in the set-user-ID, set-group-ID and sticky bits, so the setgid
        // case is checked too.
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        if (xattrs) {
            // Zero-filled so the 4 bytes read back form a C string for EXPECT_STREQ.
            char value[16] = {};
            EXPECT_EQ(::getxattr(native(file).constData(), "user.orlinde.test", value, sizeof value), 4);
            EXPECT_STREQ(value, "kept");
        }
    }
}

TEST_F(AtomicFileTest, AFileWithOtherHardLinksIsReplacedWithAWarning) {
    put(path("a.fr3"), "old");
    // b.fr3 is a second name for the same inode, so the link count is 2.
    ASSERT_EQ(::link(native(path("a.fr3")).constData(), native(path("b.fr3")).constData()), 0);
    QStringList warnings;
    ASSERT_NO_THROW(warnings = AtomicFile::write(path("a.fr3"), "new"));
    EXPECT_EQ(readAll(path("a.fr3")), "new");
    // Replacing a.fr3 gives it a new inode, so b.fr3 keeps the old bytes; the warning names the
    // count 2.
    EXPECT_EQ(readAll(path("b.fr3")), "old");
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(u"had 2 hard links")) << warnings[0].toStdString();
    // Now it is a file of its own: no warning.
    EXPECT_EQ(AtomicFile::write(path("a.fr3"), "newer"), QStringList());
}

TEST_F(AtomicFileTest, FailuresSayTheSystemsReasonAndLeaveTheOldFile) {
    QDir(dir).mkdir("w");
    put(path("w/a.fr3"), "old");
    // The folder is 0555 and its file 0666, so the file is writable but no entry can be made in
    // the folder; root would pass, so these cases run as nobody.
    QDir(dir).mkdir("ro");
    put(path("ro/a.fr3"), "old");
    ::chmod(native(path("ro")).constData(), 0555);
    ::chmod(native(path("ro/a.fr3")).constData(), 0666);
    struct Case {
        const char* name;
        QString target;
        Faults faults;
        bool unprivileged;
        QString reason;
    } cases[] = {
        {"file sync fails",
         path("w/a.fr3"),
         {.failFileSync = true},
         false,
         "the data could not be written to disk (Input/output error)"},
        {"file sync fails, no unnamed files",
         path("w/a.fr3"),
         {.failFileSync = true, .noUnnamedFiles = true},
         false,
         "the data could not be written to disk (Input/output error)"},
        {"read-only folder, writable file",
         path("ro/a.fr3"),
         {},
         true,
         QStringLiteral("the folder %1 cannot be written (Permission denied)").arg(path("ro"))},
        {"read-only folder, no unnamed files",
         path("ro/a.fr3"),
         {.noUnnamedFiles = true},
         true,
         QStringLiteral("the folder %1 cannot be written (Permission denied)").arg(path("ro"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        {
            FaultScope faults(c.faults);
            // The identity is switched only in the cases that ask for it, and switched back when
            // the optional is destroyed at the block's end.
            std::optional<AsUnprivileged> as;
            if (c.unprivileged) as.emplace();
            error = saveError(c.target, "new");
        }
        EXPECT_EQ(error, QStringLiteral("Cannot save file %1: %2").arg(c.target, c.reason));
        EXPECT_EQ(readAll(c.target), "old");
        // Only a.fr3 remains, so a failed save leaves no temporary behind, named or unnamed.
        EXPECT_EQ(entries(QFileInfo(c.target).path()), QStringList{"a.fr3"});
    }
    ::chmod(native(path("ro")).constData(), 0755);

    // After the rename, a folder that cannot be synced is reported too: the new content is in
    // place but not yet safe from a power cut.
    {
        // Here the rename has happened, so the new content is in place while the message still
        // reports the failure.
        FaultScope faults({.failFolderSync = true});
        EXPECT_EQ(saveError(path("w/a.fr3"), "new"),
                  QStringLiteral("Cannot save file %1: the file was replaced, but the folder %2 could not be "
                                 "synced to disk (Input/output error)")
                      .arg(path("w/a.fr3"), path("w")));
    }
}

TEST_F(AtomicFileTest, AFullDiskSaysSo) {
    const QString small = path("small");
    QDir(dir).mkdir("small");
    // Mounting needs privilege; without it the test is reported as skipped.
    if (::mount("tmpfs", native(small).constData(), "tmpfs", 0, "size=64k") != 0) {
        std::printf("[  SKIPPED ] a full disk needs a small tmpfs, and mounting one is not permitted here\n");
        return;
    }
    struct Unmount {
        QByteArray at;
        // MNT_DETACH unmounts even while something still uses the mount, and the destructor runs
        // however the test ends.
        ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
    } unmount{native(small)};
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporary" : "named temporary");
        put(small + "/a.fr3", "old");
        FaultScope faults({.noUnnamedFiles = !unnamed});
        // 256 * 1024 = 262144 bytes against a 65536-byte file system, so writing runs out of
        // space; the message is just the system's text.
        EXPECT_EQ(saveError(small + "/a.fr3", QByteArray(256 * 1024, 'x')),
                  QStringLiteral("Cannot save file %1/a.fr3: No space left on device").arg(small));
        EXPECT_EQ(readAll(small + "/a.fr3"), "old");
        EXPECT_EQ(entries(small), QStringList{"a.fr3"});
    }
}

TEST_F(AtomicFileTest, ALongNameFitsItsTemporaryAndStaleTemporariesGo) {
    // The longest name can vary by folder; NAME_MAX is used when pathconf gives none.
    long nameMax = ::pathconf(native(dir).constData(), _PC_NAME_MAX);
    if (nameMax <= 0) nameMax = NAME_MAX;
    // The longest name the folder takes, with a two-byte letter across the cut.
    const QString longName = QString(nameMax - 6, u'r') + QString::fromUtf8("č.fr3");
    ASSERT_EQ(native(longName).size(), nameMax);
    const QByteArray prefix = AtomicFile::temporaryPrefix(native(longName), nameMax);
    EXPECT_LE(prefix.size() + AtomicFile::kRandomTail, nameMax);
    // A prefix cut inside č would decode to U+FFFD, whose UTF-8 is three other bytes, so the round
    // trip would differ.
    EXPECT_TRUE(QString::fromUtf8(prefix).toUtf8() == prefix); // not cut inside a letter

    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporary" : "named temporary");
        FaultScope faults({.noUnnamedFiles = !unnamed});
        put(path(longName), "old");
        EXPECT_EQ(saveError(path(longName), "new"), QString());
        EXPECT_EQ(readAll(path(longName)), "new");
    }

    // A save killed part-way leaves its temporary; the next save of the file removes it, but not
    // one that a running save holds, nor names that are not ours.
    put(path("a.fr3"), "old");
    const QString stem = QString::fromUtf8(AtomicFile::temporaryPrefix("a.fr3", nameMax));
    EXPECT_EQ(stem, ".a.fr3~orlinde.");
    // Names that are the prefix followed by six letters or digits, such as "Ab12Cd", count as
    // stale temporaries.
    const QStringList stale = {stem + "Ab12Cd", stem + "zzzzzz"};
    for (const QString& name : stale)
        put(path(name), "left by a killed save");
    put(path(stem + "Held01"), "being written");
    const int held = ::open(native(path(stem + "Held01")).constData(), O_RDONLY);
    // An exclusive flock marks this temporary as held by a running save; the lock is released only
    // after the save.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // These differ from the stale names by an eight-character tail, a '-', another file's prefix
    // or no leading dot, and must survive.
    const QStringList others = {stem + "toolong1", stem + "ab-12c", ".b.fr3~orlinde.Ab12Cd",
                                "a.fr3~orlinde.Ab12Cd"};
    for (const QString& name : others)
        put(path(name), "not ours");
    EXPECT_EQ(saveError(path("a.fr3"), "new"), QString());
    ::close(held);
    const QStringList left = entries(dir);
    for (const QString& name : stale)
        EXPECT_FALSE(left.contains(name)) << name.toStdString();
    EXPECT_TRUE(left.contains(stem + "Held01"));
    for (const QString& name : others)
        EXPECT_TRUE(left.contains(name)) << name.toStdString();
}

TEST_F(AtomicFileTest, NamesThatAreNotUtf8) {
    // 0xE9 alone is not valid UTF-8, so decoding escapes it and encoding gives back the same
    // bytes.
    const QByteArray raw = native(dir) + "/latin1_caf\xe9.fr3";
    const QString name = NativePath::decode(raw);
    EXPECT_TRUE(NativePath::hasEscapes(name));
    EXPECT_EQ(NativePath::encode(name), raw);
    EXPECT_EQ(saveError(name, "bytes"), QString());
    const int fd = ::open(raw.constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    char buffer[8] = {};
    // "bytes" is 5 bytes, so read stops at 5 even with an 8-byte buffer.
    EXPECT_EQ(::read(fd, buffer, sizeof buffer), 5);
    ::close(fd);
    ::unlink(raw.constData()); // QDir cannot name it
}

// Each byte that does not begin a valid UTF-8 sequence becomes U+DC00 plus the byte, so 0xE9
// becomes U+DCE9; a cut, overlong or surrogate-encoding sequence is escaped byte by byte.
TEST(NativePath, DecodesAndEncodesEveryByteString) {
    struct Case {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"", ""},
        {"plain/ascii.fr3", "plain/ascii.fr3"},
        {"\xC4\x8Cvor \xF0\x9F\x98\x80", QString::fromUtf8("\xC4\x8Cvor \xF0\x9F\x98\x80")},
        {"caf\xe9", QStringLiteral("caf") + QChar(0xDCE9)},
        {"\xC4", QString(QChar(0xDCC4))},                                         // cut sequence
        {"\xED\xA0\x80", QString(QChar(0xDCED)) + QChar(0xDCA0) + QChar(0xDC80)}, // encoded surrogate
        {"\xC0\xAF", QString(QChar(0xDCC0)) + QChar(0xDCAF)},                     // overlong
        {"\xFF\x80", QString(QChar(0xDCFF)) + QChar(0xDC80)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NativePath::decode(c.bytes), c.text) << c.bytes.toHex().toStdString();
        EXPECT_EQ(NativePath::encode(c.text), c.bytes) << c.bytes.toHex().toStdString();
    }
}

} // namespace

// Stand-ins for the system calls the faults switch; otherwise they pass straight through.
extern "C" int fsync(int fd) {
    // fstat tells a folder from a file; if it fails, the call goes through unchanged.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (S_ISDIR(st.st_mode) ? g_faults.failFolderSync : g_faults.failFileSync)) {
        errno = EIO;
        return -1;
    }
    // The raw system call, since calling ::fsync here would come back to this definition.
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int openat(int dirfd, const char* path, int flags, ...) {
    mode_t mode = 0;
    // The mode argument is present only with O_CREAT or O_TMPFILE, so it is read only then;
    // reading a variadic argument that was not passed is undefined.
    if (flags & (O_CREAT | __O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, unsigned));
        va_end(args);
    }
    // O_TMPFILE includes the O_DIRECTORY bits, so all its bits are compared; a plain directory
    // open is not refused.
    if ((flags & O_TMPFILE) == O_TMPFILE && g_faults.noUnnamedFiles) {
        errno = EOPNOTSUPP;
        return -1;
    }
    // The raw system call, so the call does not come back to this definition.
    return static_cast<int>(::syscall(SYS_openat, dirfd, path, flags, mode));
}
