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
    static QString OrganizationFor(const QString& IniFile);

    QByteArray WindowGeometry() const;
    QByteArray WindowState() const;
    void SetWindowLayout(const QByteArray& Geometry, const QByteArray& State);

    bool SortDataTree() const;
    void SetSortDataTree(bool Value);

    // The unit of the rulers and of lengths in the inspector: "mm", "cm", "in" or "px".
    QString Units() const;
    void SetUnits(const QString& Value);

    // The locale numbers and dates follow in the preview: a name ("ru_RU"), "C" for fixed
    // formats, or empty for the environment's.
    QString PreviewLocale() const;
    void SetPreviewLocale(const QString& Value);

    QStringList RecentFiles() const;
    // Moves FileName to the front; the list keeps MaxRecentFiles entries.
    void AddRecentFile(const QString& FileName);
    void RemoveRecentFile(const QString& FileName);
    static constexpr int MaxRecentFiles = 10;

    // The settings file.
    QString FileName() const { return FFileName; }

private:
    QVariant ReadValue(const QString& Key, const QVariant& Default = {}) const;
    void WriteValue(const QString& Key, const QVariant& Value);
    void WriteValues(const QVariantMap& Values);

    QString FFileName;
    QVariantMap FValues;
};

} // namespace designer
