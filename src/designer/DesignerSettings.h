#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace designer {

// Where the designer keeps its window layout and recent files: under the settings key the
// report names in IniFile (by default "\Software\Orlinde"). The file is replaced through
// AtomicFile at every change, keeping what it was; other groups in it are kept.
class DesignerSettings {
public:
    explicit DesignerSettings(const QString& IniFile);

    // The settings organisation for an IniFile value. The value comes from the report file,
    // so it only ever picks a name under the user's own settings, never a file path.
    static QString organizationFor(const QString& IniFile);

    QByteArray windowGeometry() const;
    QByteArray windowState() const;
    void setWindowLayout(const QByteArray& Geometry, const QByteArray& State);

    bool sortDataTree() const;
    void setSortDataTree(bool Value);

    // The unit of the rulers and of lengths in the inspector: "mm", "cm", "in" or "px".
    QString units() const;
    void setUnits(const QString& Value);

    // The locale numbers and dates follow in the preview: a name ("ru_RU"), "C" for fixed
    // formats, or empty for the environment's.
    QString previewLocale() const;
    void setPreviewLocale(const QString& Value);

    QStringList recentFiles() const;
    // Moves FileName to the front; the list keeps MaxRecentFiles entries.
    void addRecentFile(const QString& fileName);
    void removeRecentFile(const QString& fileName);
    static constexpr int MaxRecentFiles = 10;

    // The settings file.
    QString fileName() const { return m_fileName; }

private:
    QVariant readValue(const QString& Key, const QVariant& Default = {}) const;
    void writeValue(const QString& Key, const QVariant& Value);
    void writeValues(const QVariantMap& Values);

    QString m_fileName;
    QVariantMap m_values;
};

} // namespace designer
