/*
 * Builds the go-to-line bar. open() loads the editor's line count and current line into a spin
 * box, and go() moves the editor to the chosen line, closes the bar and returns focus to the
 * editor.
 */
#include "GoToLineBar.h"

#include "CodeEditor.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

GoToLineBar::GoToLineBar(CodeEditor* editor, QWidget* parent) : QWidget(parent), m_editor(editor) {
    setObjectName(QStringLiteral("GoToLineBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    auto* label = new QLabel(tr("&Go to line:"), this);
    m_line = new QSpinBox(this);
    m_line->setObjectName(QStringLiteral("LineNumber"));
    m_line->setMinimum(1);
    m_line->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_line->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    label->setBuddy(m_line);
    m_of = new QLabel(this);
    auto* goButton = new QPushButton(tr("Go"), this);
    auto* closeButton = new QToolButton(this);
    closeButton->setText(QStringLiteral("✕"));
    closeButton->setAutoRaise(true);
    closeButton->setToolTip(tr("Close (Esc)"));
    row->addWidget(label);
    row->addWidget(m_line);
    row->addWidget(m_of);
    row->addWidget(goButton);
    row->addStretch(1);
    row->addWidget(closeButton);
    connect(goButton, &QPushButton::clicked, this, &GoToLineBar::go);
    // editingFinished also fires when the box loses focus. The bar goes to the line only while the
    // box still has focus, as it does when Enter is pressed.
    connect(m_line, &QSpinBox::editingFinished, this, [this] {
        if (m_line->hasFocus()) go();
    });
    connect(closeButton, &QToolButton::clicked, this, &GoToLineBar::close);
    hide();
}

void GoToLineBar::open() {
    const int lines = m_editor->blockCount();
    // The maximum stops the spin box from accepting lines past the end; a 120-line script allows
    // at most 120.
    m_line->setMaximum(lines);
    m_line->setValue(m_editor->currentLine());
    m_of->setText(tr("of %1").arg(lines));
    show();
    m_line->setFocus();
    m_line->selectAll();
}

void GoToLineBar::go() {
    m_editor->goToLine(m_line->value());
    // Closing after the move gives focus back to the editor, with the cursor on that line.
    close();
}

void GoToLineBar::close() {
    hide();
    m_editor->setFocus();
}

void GoToLineBar::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
