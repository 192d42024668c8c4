#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef ORLINDE_GUI_TESTS
#include <QApplication>
using TestApplication = QApplication;
#elif defined(ORLINDE_GUIAPP_TESTS)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
#if defined(ORLINDE_GUI_TESTS) || defined(ORLINDE_GUIAPP_TESTS)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    // Formats follow the environment's locale; tests expect the fixed ones.
    qputenv("LC_ALL", "C");
    // User settings of its own for every test process (and the programs it starts): ctest runs
    // tests side by side, and one clearing the settings must not pull them from under another.
    // Qt's test mode keeps settings under ~/.qttest whatever XDG_CONFIG_HOME says, so the home
    // folder is the process's own too; the font cache stays where it was.
    QTemporaryDir configHome;
    if (configHome.isValid()) {
        if (qEnvironmentVariableIsEmpty("XDG_CACHE_HOME") && !qEnvironmentVariableIsEmpty("HOME"))
            qputenv("XDG_CACHE_HOME", qgetenv("HOME") + "/.cache");
        qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
        qputenv("HOME", configHome.path().toLocal8Bit());
    }
    TestApplication app(argc, argv);
    TestApplication::setApplicationName(QStringLiteral("Orlinde"));
    return RUN_ALL_TESTS();
}
