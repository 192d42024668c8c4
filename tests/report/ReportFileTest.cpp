// Loading a report from a file name: what the user is told when the name is not a report
// file that can be read, and what is refused before it is read.
#include "report/Exception.h"
#include "report/NativePath.h"
#include "report/Report.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <ostream>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

// Lets gtest print a QString as quoted text in failure messages. It sits outside the anonymous
// namespace, beside the global QString type, so that gtest's lookup finds it.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A minimal 4.x report with no data page that loads as it is; it is the content of every file here
// that is expected to load.
const QByteArray kTemplate = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
                             "<TfrxReport Version=\"4.15.6\">\n"
                             "  <TfrxReportPage Name=\"Page1\">\n"
                             "    <TfrxMemoView Name=\"Memo1\" Text=\"x\"/>\n"
                             "  </TfrxReportPage>\n"
                             "</TfrxReport>\n";

// Gives the byte form of a path for the POSIX calls below; NativePath::decode turns it back in the
// non-UTF-8 name case.
QByteArray native(const QString& path) {
    return NativePath::encode(path);
}

// File access as nobody for the span of a scope when running as root (this thread only).
class AsUnprivileged {
public:
    // Root passes permission checks, so the permission-denied cases would load. Switching only the
    // filesystem ids, and only when running as root, makes those checks apply while the rest of
    // the process keeps its credentials.
    AsUnprivileged() {
        if (::geteuid() != 0) return;
        m_switched = true;
        ::setfsgid(65534);
        ::setfsuid(65534);
    }
    // Restores root file access only if the constructor switched it.
    ~AsUnprivileged() {
        if (!m_switched) return;
        ::setfsuid(0);
        ::setfsgid(0);
    }

private:
    bool m_switched = false;
};

struct Outcome {
    bool loaded = false;
    QString error; // the load's error list, or the exception's message
    bool threw = false;
    QString fileName; // the report's FileName() afterwards
};

// Loads with ExceptionIfNotFound set and collects either the error list or the thrown message. The
// preset file name shows whether a failed load clears it. The optional guard lives until the
// function returns, after FileName() has been read.
Outcome loadFile(const QString& path, bool unprivileged) {
    Outcome o;
    TfrxReport report;
    report.SetFileName(QStringLiteral("/the/file/before.fr3"));
    std::optional<AsUnprivileged> as;
    if (unprivileged) as.emplace();
    try {
        o.loaded = report.LoadFromFile(path, true);
        o.error = report.Errors().join(u'\n');
    } catch (const Exception& e) {
        o.threw = true;
        o.error = e.Message();
    }
    o.fileName = report.FileName();
    return o;
}

TEST(ReportFile, AFileThatCannotBeLoadedSaysWhatItIs) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString dir = tmp.path();
    ::chmod(native(dir).constData(), 0777);
    auto path = [&](const QString& name) { return dir + u'/' + name; };
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        ::chmod(native(path(name)).constData(), 0644);
        return path(name);
    };
    // Sparse: nothing of it is on disk, and nothing of it may be read.
    auto huge = [&](const QString& name, const QByteArray& start) {
        const QString p = write(name, start);
        // Extends the file to 64 GiB (64 << 30 bytes) and leaves a hole. If the filesystem
        // refuses, the empty path makes the case be skipped.
        if (::truncate(native(p).constData(), qint64(64) << 30) != 0) return QString();
        return p;
    };
    struct Case {
        const char* name;
        std::function<QString()> make; // empty path: cannot be made here
        bool unprivileged;
        QString error; // %1 is the path; empty: loads
        bool threw = false;
    };
    // Each case makes its file and gives the expected message, with %1 standing for the path. A
    // missing file, or a path that runs through a plain file, throws; the other failures only fill
    // the error list.
    const Case cases[] = {
        {"a template", [&] { return write("a.fr3", kTemplate); }, false, {}},
        {"missing", [&] { return path("missing.fr3"); }, false, "File %1 not found", true},
        {"below a file", [&] { return write("plain", "x") + "/a.fr3"; }, false, "File %1 not found", true},
        {"directory",
         [&] {
             QDir(dir).mkdir("folder.fr3");
             return path("folder.fr3");
         },
         false, "Cannot open file %1: it is a directory"},
        {"FIFO (must not block)",
         [&] {
             ::mkfifo(native(path("pipe.fr3")).constData(), 0644);
             // Opening a FIFO for reading waits for a writer, so the loader must refuse it by its
             // type; otherwise this case hangs.
             return path("pipe.fr3");
         },
         false, "Cannot open file %1: it is a FIFO (named pipe), not a regular file"},
        {"character device",
         [&] {
             // Making a device node needs privilege; without it the empty path skips the case.
             if (::mknod(native(path("dev.fr3")).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                 return QString();
             return path("dev.fr3");
         },
         false, "Cannot open file %1: it is a character device, not a regular file"},
        {"socket",
         [&] {
             const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             const QByteArray p = native(path("sock.fr3"));
             // A path longer than sun_path cannot be bound. Keeping the size below it also leaves
             // room for the terminating zero, which the zeroed address already holds.
             if (p.size() >= qsizetype(sizeof address.sun_path)) return QString();
             std::memcpy(address.sun_path, p.constData(), static_cast<size_t>(p.size()));
             ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
             ::close(s);
             return path("sock.fr3");
         },
         false, "Cannot open file %1: it is a socket, not a regular file"},
        {"unreadable file",
         [&] {
             // Mode 0200 leaves only write permission for the owner, and the file is read as the
             // unprivileged identity, so opening it is denied.
             const QString p = write("secret.fr3", kTemplate);
             ::chmod(native(p).constData(), 0200);
             return p;
         },
         true, "Cannot open file %1: Permission denied"},
        {"in a folder that cannot be searched",
         [&] {
             QDir(dir).mkdir("closed");
             write("closed/a.fr3", kTemplate);
             ::chmod(native(path("closed")).constData(), 0666);
             // Mode 0666 has no search bit, so the file inside cannot be reached even though its
             // own mode allows reading. The folder's mode is put back after the loop so that the
             // temporary folder can be removed.
             return path("closed/a.fr3");
         },
         true, "Cannot open file %1: Permission denied"},
        {"a name that is not UTF-8",
         [&] {
             // The lone byte 0xe9 is not valid UTF-8. The file is made with raw POSIX calls and
             // the loader gets the decoded path, so a successful load shows that the name survives
             // the round trip.
             const QByteArray raw = native(dir) + "/latin1_caf\xe9.fr3";
             const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT, 0644);
             (void)!::write(fd, kTemplate.constData(), static_cast<size_t>(kTemplate.size()));
             ::close(fd);
             return NativePath::decode(raw);
         },
         false,
         {}},
        {"junk after whitespace", [&] { return write("junk.fr3", "\n\n  junk" + QByteArray(10000, 'j')); },
         false, "Invalid report file: not an XML report (line 3, column 3)"},
        {"64 GiB that are not XML", [&] { return huge("huge.bin", "PK\x03\x04"); }, false,
         "Invalid report file: not an XML report (line 1, column 1)"},
        {"64 GiB that start like XML", [&] { return huge("huge.fr3", kTemplate); }, false,
         "The report file %1 is too large (more than 1 GiB)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty path means the case could not be set up here. It is reported in gtest's own
        // style and skipped rather than failed.
        const QString p = c.make();
        if (p.isEmpty()) {
            std::printf("[  SKIPPED ] %s: cannot be made here (not permitted)\n", c.name);
            continue;
        }
        const Outcome o = loadFile(p, c.unprivileged);
        // An empty expected message means the file must load.
        EXPECT_EQ(o.error, c.error.contains(u"%1") ? c.error.arg(p) : c.error);
        EXPECT_EQ(o.loaded, c.error.isEmpty());
        EXPECT_EQ(o.threw, c.threw);
        // Only a file that loaded is the report's file: a save must not go where a load failed.
        EXPECT_EQ(o.fileName, o.loaded ? p : QString());
    }
    ::chmod(native(path("closed")).constData(), 0755);
    ::unlink((native(dir) + "/latin1_caf\xe9.fr3").constData());

    // Without ExceptionIfNotFound only a missing file is quiet; the others still say why.
    TfrxReport report;
    // With the flag off a missing file returns false and adds no error, while a directory still
    // returns false with its message.
    EXPECT_FALSE(report.LoadFromFile(path("missing.fr3"), false));
    EXPECT_TRUE(report.Errors().isEmpty());
    EXPECT_FALSE(report.LoadFromFile(path("folder.fr3"), false));
    EXPECT_EQ(report.Errors(), QStringList{"Cannot open file " + path("folder.fr3") + ": it is a directory"});
}

} // namespace
