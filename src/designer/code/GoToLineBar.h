#pragma once

#include <QWidget>

class CodeEditor;
class QLabel;
class QSpinBox;

// "Go to line" under a code editor: a line number, Enter goes there, Esc closes.
class GoToLineBar : public QWidget {
    Q_OBJECT
public:
    explicit GoToLineBar(CodeEditor* editor, QWidget* parent = nullptr);

    void open();
    QSpinBox* lineBox() const { return m_line; }
    void go();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void close();

    CodeEditor* m_editor;
    QSpinBox* m_line;
    QLabel* m_of;
};
