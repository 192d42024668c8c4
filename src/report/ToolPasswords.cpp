/*
 * Gets a report password from one of two places: the first line of a password file, or the
 * controlling terminal with echo turned off.
 */
#include "ToolPasswords.h"

#include <QFile>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

std::optional<QString> readPasswordFile(const QString& Path, QString* Error) {
    QFile f(Path);
    if (!f.open(QIODevice::ReadOnly)) {
        *Error = QStringLiteral("cannot read the password file %1: %2").arg(Path, f.errorString());
        return std::nullopt;
    }
    // readLine stops after the first '\n', and the loop strips any CR and LF left at the end, so
    // "pw\r\n" gives "pw"; an empty file gives an empty string, not nothing.
    QByteArray line = f.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

std::optional<QString> askPasswordOnTerminal(const QString& Prompt) {
    // /dev/tty is opened directly, so the prompt and the answer still go to the terminal when
    // stdin or stdout is redirected.
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    const QByteArray prompt = Prompt.toUtf8();
    (void)!::write(fd, prompt.constData(), static_cast<size_t>(prompt.size()));
    termios saved{};
    // When the device gives no terminal settings, the password is still read, but echo stays as it
    // was.
    const bool haveTermios = ::tcgetattr(fd, &saved) == 0;
    if (haveTermios) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    QByteArray line;
    char c = 0;
    bool gotAny = false;
    // Reads byte by byte up to CR, LF or the end of input. gotAny tells an empty line, which gives
    // an empty string, from an immediate end of input, which gives nothing.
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
