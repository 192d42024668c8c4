// orlinde-render: reports to PDF or PNG for scripts and CI. See orlindeRenderHelp().
#include "OrlindeRenderTool.h"
#include "ProgressLine.h"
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

QtMessageHandler g_defaultHandler = nullptr;

// The platform's start-up notes (no runtime folder, no display) mean nothing to the user of a
// command-line tool; everything else is passed on.
void quietStartup(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const bool platformNote = (context.category && qstrncmp(context.category, "qt.qpa", 6) == 0) ||
                              message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR"));
    if (platformNote && type != QtFatalMsg) return;
    g_defaultHandler(type, context, message);
}

} // namespace

int main(int argc, char** argv) {
    // Fonts and painting without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    g_defaultHandler = qInstallMessageHandler(quietStartup);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Orlinde"));
    rendertool::RenderToolIo io;
    io.out = [](const QByteArray& b) { write(stdout, b); };
    io.err = [](const QByteArray& b) { write(stderr, b); };
    io.askPassword = [](const QString& file) {
        return askPasswordOnTerminal(QStringLiteral("Password for %1: ").arg(file));
    };
    rendertool::ProgressLine pages(QStringLiteral("pages"));
    if (::isatty(STDERR_FILENO)) {
        // One status line, rewritten in place; an empty one clears it.
        io.status = [](const QString& line) { write(stderr, "\r" + line.toUtf8() + "\x1b[K"); };
        // Page 0 ends the run.
        io.progress = [&io, &pages](int page, int total) {
            if (page <= 0) return io.status({});
            if (const QString line = pages.update(page, total); !line.isEmpty()) io.status(line);
        };
    }
    // The names as given, bytes that are not UTF-8 included.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << NativePath::decode(argv[i]);
    try {
        return runOrlindeRender(arguments, io);
    } catch (const std::bad_alloc&) {
        io.err("orlinde-render: not enough memory\n");
        return kRenderExitNothing;
    }
}
