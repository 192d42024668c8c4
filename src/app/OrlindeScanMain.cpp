// orlinde-scan: the designer's load path for scripts and CI. See OrlindeScanHelp().
#include "OrlindeScanTool.h"
#include "report/NativePath.h"

#include <QCoreApplication>
#include <cstdio>
#include <new>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

void write(FILE* f, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), f);
    std::fflush(f);
}

// Reads a password from the controlling terminal without echo; nothing without a terminal.
std::optional<QString> askOnTerminal(const QString& file) {
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    const QByteArray prompt = QStringLiteral("Password for %1: ").arg(file).toUtf8();
    (void)!::write(fd, prompt.constData(), static_cast<size_t>(prompt.size()));
    termios saved{};
    const bool haveTermios = ::tcgetattr(fd, &saved) == 0;
    if (haveTermios) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    QByteArray line;
    char c = 0;
    bool gotAny = false;
    while (::read(fd, &c, 1) == 1) {
        gotAny = true;
        if (c == '\n' || c == '\r') break;
        line.append(c);
    }
    if (haveTermios) ::tcsetattr(fd, TCSAFLUSH, &saved);
    (void)!::write(fd, "\n", 1);
    ::close(fd);
    if (!gotAny) return std::nullopt;
    return QString::fromUtf8(line);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Orlinde"));
    TOrlindeScanIo io;
    io.Out = [](const QByteArray& b) { write(stdout, b); };
    io.Err = [](const QByteArray& b) { write(stderr, b); };
    io.AskPassword = askOnTerminal;
    // The names as given, bytes that are not UTF-8 included.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << NativePath::decode(argv[i]);
    try {
        return RunOrlindeScan(arguments, io);
    } catch (const std::bad_alloc&) {
        io.Err("orlinde-scan: not enough memory\n");
        return kScanExitErrors;
    }
}
