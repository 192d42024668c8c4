#include "designer/DesignerSettings.h"

#include <QFileInfo>
#include <QSettings>

namespace {
constexpr char kGroup[] = "Orlinde/Designer";
}

TDesignerSettings::TDesignerSettings(const QString& IniFile)
    : FSettings(std::make_unique<QSettings>(OrganizationFor(IniFile), QStringLiteral("Orlinde"))) {
    FSettings->beginGroup(QLatin1String(kGroup));
}

TDesignerSettings::~TDesignerSettings() = default;

QString TDesignerSettings::OrganizationFor(const QString& IniFile) {
    // "\Software\Fast Reports" -> "Fast Reports"; anything that looks like a path or is empty
    // falls back to the default key's name.
    QString key = IniFile;
    key.replace(u'/', u'\\');
    QStringList parts = key.split(u'\\', Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first().compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    QString name = parts.join(u' ').simplified();
    name.remove(u':');
    if (name.isEmpty() || name.startsWith(u'.') || name.contains(QLatin1String("..")))
        return QStringLiteral("Fast Reports");
    return name;
}

QByteArray TDesignerSettings::WindowGeometry() const {
    return FSettings->value("Geometry").toByteArray();
}
QByteArray TDesignerSettings::WindowState() const {
    return FSettings->value("State").toByteArray();
}

void TDesignerSettings::SetWindowLayout(const QByteArray& Geometry, const QByteArray& State) {
    FSettings->setValue("Geometry", Geometry);
    FSettings->setValue("State", State);
}

bool TDesignerSettings::SortDataTree() const {
    return FSettings->value("SortDataTree", false).toBool();
}
void TDesignerSettings::SetSortDataTree(bool Value) {
    FSettings->setValue("SortDataTree", Value);
}

QString TDesignerSettings::PreviewLocale() const {
    return FSettings->value("PreviewLocale", QString()).toString();
}
void TDesignerSettings::SetPreviewLocale(const QString& Value) {
    FSettings->setValue("PreviewLocale", Value);
}

QString TDesignerSettings::Units() const {
    return FSettings->value("Units", QStringLiteral("cm")).toString();
}
void TDesignerSettings::SetUnits(const QString& Value) {
    FSettings->setValue("Units", Value);
}

QStringList TDesignerSettings::RecentFiles() const {
    return FSettings->value("RecentFiles").toStringList();
}

void TDesignerSettings::AddRecentFile(const QString& FileName) {
    const QString path = QFileInfo(FileName).absoluteFilePath();
    QStringList list = RecentFiles();
    list.removeAll(path);
    list.prepend(path);
    while (list.size() > MaxRecentFiles)
        list.removeLast();
    FSettings->setValue("RecentFiles", list);
}

void TDesignerSettings::RemoveRecentFile(const QString& FileName) {
    QStringList list = RecentFiles();
    list.removeAll(FileName);
    FSettings->setValue("RecentFiles", list);
}
