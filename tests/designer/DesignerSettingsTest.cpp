/*
 * Tests DesignerSettings. It checks how an IniFile string becomes the settings organization and
 * how the recent-files list orders, deduplicates and bounds its entries. It also checks that each
 * change rewrites the settings file whole, keeping its permissions and keys it does not own,
 * leaving no temporary behind, and that a new instance reads the values back.
 */
#include "designer/DesignerSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(DesignerSettings, TheReportsIniFileOnlyEverNamesAKeyOfTheUsersOwnSettings) {
    const struct {
        const char* IniFile;
        const char* Organization;
    } cases[] = {
        {"\\Software\\Orlinde", "Orlinde"},
        {"\\Software\\Reports", "Reports"},
        {"\\Software\\Acme\\Reports", "Acme Reports"},
        {"", "Orlinde"},
        {"C:\\Windows\\win.ini", "C Windows win.ini"},
        {"/etc/passwd", "etc passwd"},
        {"..\\..\\.config", "Orlinde"},
        {"\\Software\\", "Orlinde"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(designer::DesignerSettings::organizationFor(QString::fromLatin1(c.IniFile)),
                  QString::fromLatin1(c.Organization))
            << c.IniFile;
}

TEST(DesignerSettings, RecentFilesAreMostRecentFirstWithoutDuplicatesAndBounded) {
    QStandardPaths::setTestModeEnabled(true);
    designer::DesignerSettings settings(QStringLiteral("\\Software\\Orlinde Test"));
    // Emptying the list first keeps entries left by an earlier run from shifting the expected
    // order.
    for (const QString& f : settings.recentFiles())
        settings.removeRecentFile(f);
    for (int i = 0; i < 15; ++i)
        settings.addRecentFile(QStringLiteral("/r/%1.fr3").arg(i));
    // Fifteen adds already exceed the bound. Re-adding "/r/10.fr3" moves it to the front without
    // making a second copy, so "/r/14.fr3", the most recent other file, comes second.
    settings.addRecentFile(QStringLiteral("/r/10.fr3"));
    const QStringList recent = settings.recentFiles();
    ASSERT_EQ(recent.size(), designer::DesignerSettings::MaxRecentFiles);
    EXPECT_EQ(recent.first(), QStringLiteral("/r/10.fr3"));
    EXPECT_EQ(recent.at(1), QStringLiteral("/r/14.fr3"));
    EXPECT_EQ(recent.count(QStringLiteral("/r/10.fr3")), 1);
}

// Every change replaces the file as a save does: whole, keeping its mode and what else it
// holds, and read back by the next designer.
TEST(DesignerSettings, TheFileIsReplacedKeepingWhatItWas) {
    QStandardPaths::setTestModeEnabled(true);
    const QString ini = QStringLiteral("\\Software\\Orlinde File Test");
    // A throwaway instance gives the file path, so the file can be prepared before any settings
    // object has it open.
    const QString path = designer::DesignerSettings(ini).fileName();
    QFile::remove(path);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        // A key in another section, written outside DesignerSettings, must survive that class's
        // rewrites.
        QSettings other(path, QSettings::IniFormat);
        other.setValue(QStringLiteral("Elsewhere/Kept"), QStringLiteral("yes"));
    }
    // Mode 0600 is set before any change, so the later stat shows whether the replacement kept it.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    {
        designer::DesignerSettings settings(ini);
        settings.setUnits(QStringLiteral("in"));
        // The geometry value contains bytes outside printable text and must come back byte for
        // byte.
        settings.setWindowLayout(QByteArray("\x01geometry\xff", 10), QByteArray("state"));
        settings.addRecentFile(QStringLiteral("/r/a.fr3"));
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    const designer::DesignerSettings again(ini);
    EXPECT_EQ(again.units(), QStringLiteral("in"));
    EXPECT_EQ(again.windowGeometry(), QByteArray("\x01geometry\xff", 10));
    EXPECT_EQ(again.windowState(), QByteArray("state"));
    EXPECT_EQ(again.recentFiles(), QStringList({"/r/a.fr3"}));
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value(QStringLiteral("Elsewhere/Kept")).toString(),
              "yes");
    // No temporary is left beside it.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QFileInfo(path).fileName()}));
    QFile::remove(path);
}

} // namespace
