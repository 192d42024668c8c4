// orlinde-render: reports to PDF or PNG for scripts and CI. See OrlindeRenderHelp().
#include "OrlindeRenderTool.h"
#include "report/NativePath.h"
#include "report/ToolPasswords.h"

#include <QGuiApplication>
#include <cstdio>
#include <new>
#include <unistd.h>

namespace {

void write(FILE* f, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), f);
    std::fflush(f);
}

} // namespace

int main(int argc, char** argv) {
    // Fonts and painting without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Orlinde"));
    TOrlindeRenderIo io;
    io.Out = [](const QByteArray& b) { write(stdout, b); };
    io.Err = [](const QByteArray& b) { write(stderr, b); };
    io.AskPassword = [](const QString& file) {
        return AskPasswordOnTerminal(QStringLiteral("Password for %1: ").arg(file));
    };
    if (::isatty(STDERR_FILENO)) {
        // One status line, rewritten in place; page 0 clears it at the end.
        io.Progress = [](int page, int total) {
            QByteArray line = "\r";
            if (page > 0)
                line += (total > 0 ? QStringLiteral("Rendering page %1 of %2").arg(page).arg(total)
                                   : QStringLiteral("Rendering page %1").arg(page))
                            .toUtf8();
            write(stderr, line + "\x1b[K");
        };
    }
    // The names as given, bytes that are not UTF-8 included.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << NativePath::decode(argv[i]);
    try {
        return RunOrlindeRender(arguments, io);
    } catch (const std::bad_alloc&) {
        io.Err("orlinde-render: not enough memory\n");
        return kRenderExitWarnings;
    }
}
