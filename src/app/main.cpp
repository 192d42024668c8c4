#include "OrlindeMain.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral("2.0"));
    QApplication::setDesktopFileName(QStringLiteral("orlinde"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("orlinde")));
    return OrlindeMain(QApplication::arguments().mid(1));
}
