#include "OrlindeMain.h"
#include "designer/PaletteIcons.h"
#include "report/NativePath.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral("2.0"));
    QApplication::setDesktopFileName(QStringLiteral("orlinde"));
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("orlinde"), PaletteIcon(QStringLiteral("databand"))));
    // The names as given, bytes that are not UTF-8 included (Qt has taken its own options out).
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << NativePath::decode(argv[i]);
    return OrlindeMain(arguments);
}
