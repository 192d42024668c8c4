#include "designer/DesignerSettings.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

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
        EXPECT_EQ(TDesignerSettings::OrganizationFor(QString::fromLatin1(c.IniFile)),
                  QString::fromLatin1(c.Organization))
            << c.IniFile;
}

TEST(DesignerSettings, RecentFilesAreMostRecentFirstWithoutDuplicatesAndBounded) {
    QStandardPaths::setTestModeEnabled(true);
    TDesignerSettings settings(QStringLiteral("\\Software\\Orlinde Test"));
    for (const QString& f : settings.RecentFiles())
        settings.RemoveRecentFile(f);
    for (int i = 0; i < 15; ++i)
        settings.AddRecentFile(QStringLiteral("/r/%1.fr3").arg(i));
    settings.AddRecentFile(QStringLiteral("/r/10.fr3"));
    const QStringList recent = settings.RecentFiles();
    ASSERT_EQ(recent.size(), TDesignerSettings::MaxRecentFiles);
    EXPECT_EQ(recent.first(), QStringLiteral("/r/10.fr3"));
    EXPECT_EQ(recent.at(1), QStringLiteral("/r/14.fr3"));
    EXPECT_EQ(recent.count(QStringLiteral("/r/10.fr3")), 1);
}

} // namespace
