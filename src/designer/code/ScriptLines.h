#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// A report's script split into the lines a text editor shows, each with the line end it had
// in the file. Edited lines are put back together so that every line the author did not
// touch keeps its own line end (scripts mix CR LF with lone LF or CR), and new lines get
// the line end the script uses most.
class ScriptLines {
public:
    explicit ScriptLines(const QString& script = {});

    // The lines without their ends. A plain text editor splits the same way: at CR LF, CR,
    // LF and the paragraph separator.
    QStringList texts() const;
    int count() const { return static_cast<int>(m_lines.size()); }

    // The script for Edited (the editor's lines): equal to the original when nothing changed.
    QString rebuild(const QStringList& edited) const;

    // The first line where Edited differs from these lines, or -1 when they are equal.
    int firstDifference(const QStringList& edited) const;

private:
    struct Line {
        QString text;
        QString end; // empty on the last line
    };
    std::vector<Line> m_lines;
    QString m_newLineEnd;
};
