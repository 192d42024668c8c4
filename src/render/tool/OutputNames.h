#pragma once

#include <QSet>
#include <QString>

namespace rendertool {

// File names for the parts of a split report, inside one output folder. Values put into a
// name cannot leave the folder or name a folder of their own; names that would collide
// (also on file systems that ignore case) are told apart with -2, -3, ...
class OutputNames {
public:
    explicit OutputNames(QString folder);

    // A value made fit to be part of a file name: separators, control characters and the
    // characters other systems forbid (: * ? " < > |) become '_'.
    static QString safeValue(const QString& value);

    // The path of a part named name (relative; '/' in the name's own text makes sub-folders):
    // empty, "." and ".." components become '_', over-long ones are shortened, and a name
    // given before gets a number. *note tells when the name had to change.
    QString place(const QString& name, QString* note = nullptr);

    const QString& folder() const { return m_folder; }

private:
    QString m_folder;
    QSet<QString> m_given; // case-folded relative paths
};

} // namespace rendertool
