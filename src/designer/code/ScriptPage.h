#pragma once

#include "ScriptLines.h"

#include <QTimer>
#include <QWidget>

class CodeEditor;
class CodeFindBar;
class GoToLineBar;
class PascalHighlighter;
class QAction;
class QLabel;
class QListWidget;
class TfrxReport;

// The designer's "Code" tab: the report's script in a code editor. What the author types
// goes into the report as one history step per burst of typing (after a pause, or when the
// window is about to act on the report); lines the author did not touch are written back
// exactly as they were read.
class ScriptPage : public QWidget {
    Q_OBJECT
public:
    explicit ScriptPage(QWidget* parent = nullptr);

    // Shows the script of Report, again after each reload. When the script is what the
    // editor shows already, the cursor stays; otherwise it goes to the first changed line.
    void setReport(TfrxReport* report);
    // Puts what was typed since the last step into the report and announces it; false
    // when nothing changed.
    bool commitPending();
    bool hasPendingEdit() const { return m_dirty; }

    // Moves to a line (1-based; 0 stays where it was) and gives the editor the focus.
    void revealLine(int line);
    // Moves to the first event handler the report's objects name, or the script's first
    // routine or main block; returns the line (1-based).
    int revealFirstHandler();

    CodeEditor* editor() const { return m_editor; }
    CodeFindBar* findBar() const { return m_findBar; }
    GoToLineBar* goToLineBar() const { return m_goToLine; }
    QAction* findAction() const { return m_find; }
    QAction* replaceAction() const { return m_replace; }
    QAction* goToLineAction() const { return m_goTo; }
    // What the check of the code found, one line each; a click goes to its line.
    QListWidget* problemList() const { return m_problems; }
    // Checks the code now rather than after the pause in typing.
    void checkNow();

signals:
    // The script in the report changed; Text names the step, e.g. "Edit code".
    void modelChanged(const QString& text);

private:
    QString readScript() const;
    void writeScript(const QString& text);
    void updatePosition();

    TfrxReport* m_report = nullptr;
    ScriptLines m_script; // the report's script as last read or written
    bool m_dirty = false;
    bool m_loading = false;
    QString m_pendingText;
    QTimer m_idle;
    QTimer m_check;
    QListWidget* m_problems;
    CodeEditor* m_editor;
    PascalHighlighter* m_highlighter = nullptr;
    CodeFindBar* m_findBar;
    GoToLineBar* m_goToLine;
    QLabel* m_language;
    QLabel* m_position;
    QAction* m_find;
    QAction* m_replace;
    QAction* m_goTo;
};
