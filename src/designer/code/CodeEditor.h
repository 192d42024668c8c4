#pragma once

#include <QPlainTextEdit>
#include <QStringList>

// A plain-text code editor: line numbers in a gutter, the current line marked, found text
// marked, the indentation of the line above kept on Enter. It keeps no undo history of its
// own: Undo and Redo go to the window, whose history holds code edits as steps.
class CodeEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CodeEditor(QWidget* parent = nullptr);

    // The text as lines, exactly as typed (no space substitutions).
    QStringList lines() const;
    void setLines(const QStringList& lines);

    // Moves the cursor to the start of a line (1-based, clamped) and shows it.
    void goToLine(int line);
    int currentLine() const;

    // Marks every occurrence of these (empty: none).
    void setFoundRanges(const QList<QTextCursor>& ranges);
    // Underlines code that has problems (empty: none).
    void setProblemRanges(const QList<QTextCursor>& ranges);
    const QList<QTextCursor>& problemRanges() const { return m_problems; }

    int lineNumberAreaWidth() const;
    void paintLineNumbers(QPaintEvent* event);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateLineNumberAreaWidth();
    void updateLineNumberArea(const QRect& rect, int dy);
    void updateExtraSelections();

    QWidget* m_lineNumberArea;
    QList<QTextCursor> m_found;
    QList<QTextCursor> m_problems;
};
