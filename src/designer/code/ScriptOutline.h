#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The procedures and functions of a report's script and where its main block starts, so
// that the designer can open the code at an event handler.
class ScriptOutline {
public:
    struct Routine {
        QString name;
        int line = 0; // 0-based, the line of the procedure or function heading
    };

    // Lines as ScriptLines splits them.
    explicit ScriptOutline(const QStringList& lines);

    const std::vector<Routine>& routines() const { return m_routines; }
    // The line of the routine named Name (without regard to case), or -1.
    int lineOf(const QString& name) const;
    // The line of the main block's "begin", or -1.
    int mainBlockLine() const { return m_mainBlock; }
    // The first of these handlers that the script defines, else its first routine, else its
    // main block, else line 0.
    int firstHandlerLine(const QStringList& handlers) const;

private:
    std::vector<Routine> m_routines;
    int m_mainBlock = -1;
};
