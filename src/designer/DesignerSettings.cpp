#include "designer/DesignerSettings.h"

#include "report/AtomicFile.h"
#include "report/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

namespace {
constexpr char kGroup[] = "Orlinde/Designer";
}

designer::DesignerSettings::DesignerSettings(const QString& IniFile)
    : FFileName(QSettings(OrganizationFor(IniFile), QStringLiteral("Orlinde")).fileName()) {
    QSettings file(FFileName, QSettings::IniFormat);
    file.beginGroup(QLatin1String(kGroup));
    for (const QString& key : file.childKeys())
        FValues.insert(key, file.value(key));
}

QVariant designer::DesignerSettings::ReadValue(const QString& Key, const QVariant& Default) const {
    return FValues.value(Key, Default);
}

void designer::DesignerSettings::WriteValue(const QString& Key, const QVariant& Value) {
    WriteValues({{Key, Value}});
}

// The file as it is, with our values set, written by the settings' own writer into a private
// folder and put in place as every save is. A settings file that cannot be written leaves the
// designer working with what it has in memory.
void designer::DesignerSettings::WriteValues(const QVariantMap& Values) {
    for (auto it = Values.cbegin(); it != Values.cend(); ++it)
        FValues.insert(it.key(), it.value());
    QTemporaryDir folder;
    if (!folder.isValid()) return;
    const QString draft = folder.filePath(QStringLiteral("settings.conf"));
    if (QFile::exists(FFileName) && !QFile::copy(FFileName, draft)) return;
    {
        QSettings writer(draft, QSettings::IniFormat);
        writer.beginGroup(QLatin1String(kGroup));
        for (auto it = Values.cbegin(); it != Values.cend(); ++it)
            writer.setValue(it.key(), it.value());
        writer.endGroup();
        writer.sync();
        if (writer.status() != QSettings::NoError) return;
    }
    QFile written(draft);
    if (!written.open(QIODevice::ReadOnly)) return;
    try {
        QDir().mkpath(QFileInfo(FFileName).absolutePath());
        AtomicFile::write(FFileName, written.readAll());
    } catch (const Exception&) {
    }
}

QString designer::DesignerSettings::OrganizationFor(const QString& IniFile) {
    // "\Software\Orlinde" -> "Orlinde"; anything that looks like a path or is empty
    // falls back to the default key's name.
    QString key = IniFile;
    key.replace(u'/', u'\\');
    QStringList parts = key.split(u'\\', Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first().compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    QString name = parts.join(u' ').simplified();
    name.remove(u':');
    if (name.isEmpty() || name.startsWith(u'.') || name.contains(QLatin1String("..")))
        return QStringLiteral("Orlinde");
    return name;
}

QByteArray designer::DesignerSettings::WindowGeometry() const {
    return ReadValue(QStringLiteral("Geometry")).toByteArray();
}
QByteArray designer::DesignerSettings::WindowState() const {
    return ReadValue(QStringLiteral("State")).toByteArray();
}

void designer::DesignerSettings::SetWindowLayout(const QByteArray& Geometry, const QByteArray& State) {
    WriteValues({{QStringLiteral("Geometry"), Geometry}, {QStringLiteral("State"), State}});
}

bool designer::DesignerSettings::SortDataTree() const {
    return ReadValue(QStringLiteral("SortDataTree"), false).toBool();
}
void designer::DesignerSettings::SetSortDataTree(bool Value) {
    WriteValue(QStringLiteral("SortDataTree"), Value);
}

QString designer::DesignerSettings::PreviewLocale() const {
    return ReadValue(QStringLiteral("PreviewLocale"), QString()).toString();
}
void designer::DesignerSettings::SetPreviewLocale(const QString& Value) {
    WriteValue(QStringLiteral("PreviewLocale"), Value);
}

QString designer::DesignerSettings::Units() const {
    return ReadValue(QStringLiteral("Units"), QStringLiteral("cm")).toString();
}
void designer::DesignerSettings::SetUnits(const QString& Value) {
    WriteValue(QStringLiteral("Units"), Value);
}

QStringList designer::DesignerSettings::RecentFiles() const {
    return ReadValue(QStringLiteral("RecentFiles")).toStringList();
}

void designer::DesignerSettings::AddRecentFile(const QString& FileName) {
    const QString path = QFileInfo(FileName).absoluteFilePath();
    QStringList list = RecentFiles();
    list.removeAll(path);
    list.prepend(path);
    while (list.size() > MaxRecentFiles)
        list.removeLast();
    WriteValue(QStringLiteral("RecentFiles"), list);
}

void designer::DesignerSettings::RemoveRecentFile(const QString& FileName) {
    QStringList list = RecentFiles();
    list.removeAll(FileName);
    WriteValue(QStringLiteral("RecentFiles"), list);
}
