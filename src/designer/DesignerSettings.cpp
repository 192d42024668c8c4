/*
 * Keeps the designer's settings in an INI file named by organizationFor. The constructor loads its
 * group into m_values, getters read only that map, and each setter updates the map and then
 * rewrites the file. writeValues edits a copy of the current file in a temporary folder and puts
 * it in place with AtomicFile, so other groups and keys survive. A failure at any step leaves the
 * file as it was while memory holds the new values.
 */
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
    : m_fileName(QSettings(organizationFor(IniFile), QStringLiteral("Orlinde")).fileName()) {
    QSettings file(m_fileName, QSettings::IniFormat);
    file.beginGroup(QLatin1String(kGroup));
    // childKeys lists only keys directly in the group, so nested groups are not loaded.
    for (const QString& key : file.childKeys())
        m_values.insert(key, file.value(key));
}

QVariant designer::DesignerSettings::readValue(const QString& Key, const QVariant& Default) const {
    // A key never read from the file nor written gives Default.
    return m_values.value(Key, Default);
}

void designer::DesignerSettings::writeValue(const QString& Key, const QVariant& Value) {
    writeValues({{Key, Value}});
}

// The file as it is, with our values set, written by the settings' own writer into a private
// folder and put in place as every save is. A settings file that cannot be written leaves the
// designer working with what it has in memory.
void designer::DesignerSettings::writeValues(const QVariantMap& Values) {
    // The map is updated before any file work, so readers see the new values even when the write
    // below fails.
    for (auto it = Values.cbegin(); it != Values.cend(); ++it)
        m_values.insert(it.key(), it.value());
    // The folder and the draft in it are removed when it goes out of scope.
    QTemporaryDir folder;
    if (!folder.isValid()) return;
    const QString draft = folder.filePath(QStringLiteral("settings.conf"));
    // Without a file yet the draft starts empty; a failed copy stops here, since writing would
    // drop the file's other groups.
    if (QFile::exists(m_fileName) && !QFile::copy(m_fileName, draft)) return;
    {
        // The writer is scoped so it is gone before the draft is read back.
        QSettings writer(draft, QSettings::IniFormat);
        writer.beginGroup(QLatin1String(kGroup));
        for (auto it = Values.cbegin(); it != Values.cend(); ++it)
            writer.setValue(it.key(), it.value());
        writer.endGroup();
        writer.sync();
        // A failed write of the draft stops before the real file is touched.
        if (writer.status() != QSettings::NoError) return;
    }
    QFile written(draft);
    if (!written.open(QIODevice::ReadOnly)) return;
    try {
        // The mkpath result is not checked; if the folder is still missing, AtomicFile fails and
        // the exception is swallowed below.
        QDir().mkpath(QFileInfo(m_fileName).absolutePath());
        AtomicFile::write(m_fileName, written.readAll());
    } catch (const Exception&) {
    }
}

QString designer::DesignerSettings::organizationFor(const QString& IniFile) {
    // "\Software\Orlinde" -> "Orlinde"; anything that looks like a path or is empty
    // falls back to the default key's name.
    QString key = IniFile;
    // "\Software\Orlinde" splits into "Software" and "Orlinde", drops the first and gives
    // "Orlinde"; "/Software/My App" gives "My App".
    key.replace(u'/', u'\\');
    QStringList parts = key.split(u'\\', Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first().compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    // Joining with spaces leaves no separators, so the result never names another folder. "..\etc"
    // gives ".. etc", which starts with a dot and falls back to "Orlinde".
    QString name = parts.join(u' ').simplified();
    name.remove(u':');
    if (name.isEmpty() || name.startsWith(u'.') || name.contains(QLatin1String("..")))
        return QStringLiteral("Orlinde");
    return name;
}

QByteArray designer::DesignerSettings::windowGeometry() const {
    return readValue(QStringLiteral("Geometry")).toByteArray();
}
QByteArray designer::DesignerSettings::windowState() const {
    return readValue(QStringLiteral("State")).toByteArray();
}

void designer::DesignerSettings::setWindowLayout(const QByteArray& Geometry, const QByteArray& State) {
    // Both values go in one write, so the file is replaced once.
    writeValues({{QStringLiteral("Geometry"), Geometry}, {QStringLiteral("State"), State}});
}

bool designer::DesignerSettings::sortDataTree() const {
    return readValue(QStringLiteral("SortDataTree"), false).toBool();
}
void designer::DesignerSettings::setSortDataTree(bool Value) {
    writeValue(QStringLiteral("SortDataTree"), Value);
}

QString designer::DesignerSettings::previewLocale() const {
    return readValue(QStringLiteral("PreviewLocale"), QString()).toString();
}
void designer::DesignerSettings::setPreviewLocale(const QString& Value) {
    writeValue(QStringLiteral("PreviewLocale"), Value);
}

QString designer::DesignerSettings::units() const {
    return readValue(QStringLiteral("Units"), QStringLiteral("cm")).toString();
}
void designer::DesignerSettings::setUnits(const QString& Value) {
    writeValue(QStringLiteral("Units"), Value);
}

QStringList designer::DesignerSettings::recentFiles() const {
    return readValue(QStringLiteral("RecentFiles")).toStringList();
}

void designer::DesignerSettings::addRecentFile(const QString& FileName) {
    // Storing the absolute path collapses relative and absolute spellings of a file into one
    // entry. The earlier copy is removed, and with ten entries an eleventh pushes out the oldest.
    const QString path = QFileInfo(FileName).absoluteFilePath();
    QStringList list = recentFiles();
    list.removeAll(path);
    list.prepend(path);
    while (list.size() > MaxRecentFiles)
        list.removeLast();
    writeValue(QStringLiteral("RecentFiles"), list);
}

void designer::DesignerSettings::removeRecentFile(const QString& FileName) {
    QStringList list = recentFiles();
    // Entries are removed only when equal to FileName exactly as given.
    list.removeAll(FileName);
    writeValue(QStringLiteral("RecentFiles"), list);
}
