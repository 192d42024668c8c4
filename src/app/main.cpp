#include "OrlindeMain.h"
#include "designer/PaletteIcons.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral("2.0"));
    QApplication::setDesktopFileName(QStringLiteral("orlinde"));
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("orlinde"), PaletteIcon(QStringLiteral("databand"))));
    return OrlindeMain(QApplication::arguments().mid(1));
}
