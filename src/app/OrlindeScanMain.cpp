// orlinde-scan: the designer's load path for scripts and CI. See OrlindeScanHelp().
#include "OrlindeScanTool.h"
#include "report/NativePath.h"
#include "report/ToolPasswords.h"

#include <QCoreApplication>
#include <cstdio>
#include <new>

namespace {

void write(FILE* f, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), f);
    std::fflush(f);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Orlinde"));
    app::ScanToolIo io;
    io.out = [](const QByteArray& b) { write(stdout, b); };
    io.err = [](const QByteArray& b) { write(stderr, b); };
    io.askPassword = [](const QString& file) {
        return askPasswordOnTerminal(QStringLiteral("Password for %1: ").arg(file));
    };
    // The names as given, bytes that are not UTF-8 included.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << NativePath::decode(argv[i]);
    try {
        return runOrlindeScan(arguments, io);
    } catch (const std::bad_alloc&) {
        io.err("orlinde-scan: not enough memory\n");
        return kScanExitErrors;
    }
}
