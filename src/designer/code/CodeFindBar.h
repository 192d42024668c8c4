#pragma once

#include <QTextDocument>
#include <QWidget>

class CodeEditor;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Find and replace under a code editor: every match marked, next and previous wrap around,
// Replace All as one change.
class CodeFindBar : public QWidget {
    Q_OBJECT
public:
    explicit CodeFindBar(CodeEditor* editor, QWidget* parent = nullptr);

    // Shows the bar with the editor's selection (if on one line) as the text to find.
    void openFind();
    void openReplace();

    QLineEdit* findEdit() const { return m_find; }
    QLineEdit* replaceEdit() const { return m_replace; }
    QCheckBox* matchCase() const { return m_matchCase; }
    QCheckBox* wholeWords() const { return m_wholeWords; }
    QString status() const;

    bool findNext();
    bool findPrevious();
    // Replaces the selected match (if the selection is one) and selects the next.
    void replaceOne();
    int replaceAll();

signals:
    // A replace changed the code; Text names the change for the history.
    void replaced(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void open(bool replace);
    void close();
    bool find(bool backward);
    bool selectionIsMatch() const;
    QTextDocument::FindFlags flags() const;
    void markMatches();

    CodeEditor* m_editor;
    QLineEdit* m_find;
    QLineEdit* m_replace;
    QCheckBox* m_matchCase;
    QCheckBox* m_wholeWords;
    QLabel* m_status;
    QPushButton* m_replaceButton;
    QPushButton* m_replaceAllButton;
};
