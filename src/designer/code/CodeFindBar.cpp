/*
 * Builds the find and replace bar: a text field, case and whole-word options, a status label, and
 * a replace row that shows only when the bar is opened for replacing. Any change to the text, the
 * options or the editor's code reruns markMatches. That method searches the whole document and
 * gives the ranges to the editor to mark. Next and Previous search from the editor's cursor and
 * wrap at the document's edge. Replace edits only a selection that is itself a match, and both
 * replace actions emit replaced so the owner can record the change.
 */
#include "CodeFindBar.h"

#include "CodeEditor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QToolButton>

namespace {

constexpr int kMaxMarked = 2000; // beyond this, marking every match only slows typing

} // namespace

CodeFindBar::CodeFindBar(CodeEditor* editor, QWidget* parent) : QWidget(parent), m_editor(editor) {
    setObjectName(QStringLiteral("CodeFindBar"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);

    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("FindText"));
    m_find->setPlaceholderText(tr("Find"));
    m_find->setClearButtonEnabled(true);
    auto* previous = new QPushButton(tr("&Previous"), this);
    auto* next = new QPushButton(tr("&Next"), this);
    m_matchCase = new QCheckBox(tr("&Match case"), this);
    m_wholeWords = new QCheckBox(tr("&Whole words"), this);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("FindStatus"));
    m_status->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000 matches")));
    auto* closeButton = new QToolButton(this);
    closeButton->setText(QStringLiteral("✕"));
    closeButton->setAutoRaise(true);
    closeButton->setToolTip(tr("Close (Esc)"));

    m_replace = new QLineEdit(this);
    m_replace->setObjectName(QStringLiteral("ReplaceText"));
    m_replace->setPlaceholderText(tr("Replace with"));
    m_replaceButton = new QPushButton(tr("&Replace"), this);
    m_replaceAllButton = new QPushButton(tr("Replace &All"), this);

    grid->addWidget(m_find, 0, 0);
    grid->addWidget(previous, 0, 1);
    grid->addWidget(next, 0, 2);
    grid->addWidget(m_matchCase, 0, 3);
    grid->addWidget(m_wholeWords, 0, 4);
    grid->addWidget(m_status, 0, 5);
    grid->addWidget(closeButton, 0, 6, Qt::AlignRight);
    grid->addWidget(m_replace, 1, 0);
    grid->addWidget(m_replaceButton, 1, 1);
    grid->addWidget(m_replaceAllButton, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(5, 1);

    connect(m_find, &QLineEdit::textChanged, this, [this] { markMatches(); });
    connect(m_find, &QLineEdit::returnPressed, this, [this] {
        // Shift+Enter in the find field searches backward; plain Enter searches forward.
        if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)
            findPrevious();
        else
            findNext();
    });
    connect(m_replace, &QLineEdit::returnPressed, this, [this] { replaceOne(); });
    connect(next, &QPushButton::clicked, this, [this] { findNext(); });
    connect(previous, &QPushButton::clicked, this, [this] { findPrevious(); });
    connect(m_replaceButton, &QPushButton::clicked, this, [this] { replaceOne(); });
    connect(m_replaceAllButton, &QPushButton::clicked, this, [this] { replaceAll(); });
    connect(m_matchCase, &QCheckBox::toggled, this, [this] { markMatches(); });
    connect(m_wholeWords, &QCheckBox::toggled, this, [this] { markMatches(); });
    connect(closeButton, &QToolButton::clicked, this, [this] { close(); });
    // Edits to the code re-mark matches only while the bar is shown, and closing the bar clears
    // the marks.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        if (isVisible()) markMatches();
    });
    // The bar starts hidden; open() shows it.
    hide();
}

void CodeFindBar::openFind() {
    open(false);
}

void CodeFindBar::openReplace() {
    open(true);
}

void CodeFindBar::open(bool replace) {
    const QString selected = m_editor->textCursor().selectedText();
    // A selection spanning lines contains a paragraph separator in selectedText and is not taken
    // as the find text. An empty selection keeps the previous find text.
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator)) m_find->setText(selected);
    // The replace field and its buttons appear only for openReplace.
    for (QWidget* w : {static_cast<QWidget*>(m_replace), static_cast<QWidget*>(m_replaceButton),
                       static_cast<QWidget*>(m_replaceAllButton)})
        w->setVisible(replace);
    show();
    m_find->setFocus();
    m_find->selectAll();
    markMatches();
}

void CodeFindBar::close() {
    hide();
    // An empty list removes every found mark from the editor.
    m_editor->setFoundRanges({});
    m_editor->setFocus();
}

void CodeFindBar::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

QTextDocument::FindFlags CodeFindBar::flags() const {
    QTextDocument::FindFlags f;
    if (m_matchCase->isChecked()) f |= QTextDocument::FindCaseSensitively;
    if (m_wholeWords->isChecked()) f |= QTextDocument::FindWholeWords;
    return f;
}

void CodeFindBar::markMatches() {
    QList<QTextCursor> found;
    const QString text = m_find->text();
    int count = 0;
    if (!text.isEmpty()) {
        QTextDocument* doc = m_editor->document();
        // Every match is counted but only the first kMaxMarked are marked; for example, 2500
        // matches mark 2000 while the status reads 2500 matches. Each search starts where the
        // previous hit ends.
        for (QTextCursor c = doc->find(text, 0, flags()); !c.isNull(); c = doc->find(text, c, flags())) {
            if (++count <= kMaxMarked) found.append(c);
        }
    }
    m_editor->setFoundRanges(found);
    // Empty find text clears the status instead of reporting Not found.
    if (text.isEmpty())
        m_status->clear();
    else if (count == 0)
        m_status->setText(tr("Not found"));
    else if (count == 1)
        m_status->setText(tr("1 match"));
    else
        m_status->setText(tr("%1 matches").arg(count));
}

bool CodeFindBar::find(bool backward) {
    const QString text = m_find->text();
    if (text.isEmpty()) return false;
    QTextDocument::FindFlags f = flags();
    if (backward) f |= QTextDocument::FindBackward;
    QTextDocument* doc = m_editor->document();
    // When the cursor holds a selected match, the search begins beyond it in the chosen direction,
    // so repeated Next or Previous steps through the matches.
    QTextCursor from = m_editor->textCursor();
    QTextCursor hit = doc->find(text, from, f);
    if (hit.isNull()) {
        // Wrap around.
        QTextCursor edge(doc);
        if (backward) edge.movePosition(QTextCursor::End);
        hit = doc->find(text, edge, f);
    }
    // Only a failure writes the status; a hit leaves the match count that markMatches set.
    if (hit.isNull()) {
        m_status->setText(tr("Not found"));
        return false;
    }
    m_editor->setTextCursor(hit);
    m_editor->centerCursor();
    return true;
}

bool CodeFindBar::findNext() {
    return find(false);
}

bool CodeFindBar::findPrevious() {
    return find(true);
}

bool CodeFindBar::selectionIsMatch() const {
    const QTextCursor cursor = m_editor->textCursor();
    if (!cursor.hasSelection()) return false;
    // Searching again from the selection's start with the same flags must return exactly the
    // selected span. A selection that only overlaps a match, or differs in case while Match case
    // is on, is therefore not replaced.
    const QTextCursor again = m_editor->document()->find(m_find->text(), cursor.selectionStart(), flags());
    return !again.isNull() && again.selectionStart() == cursor.selectionStart() &&
           again.selectionEnd() == cursor.selectionEnd();
}

void CodeFindBar::replaceOne() {
    if (m_find->text().isEmpty()) return;
    // A selection that is not a match is left alone and the call only moves on. After a
    // replacement, findNext selects the following match.
    if (selectionIsMatch()) {
        QTextCursor cursor = m_editor->textCursor();
        cursor.insertText(m_replace->text());
        m_editor->setTextCursor(cursor);
        // This is emitted after the edit, so the owner records the already changed code under this
        // name.
        emit replaced(tr("Replace"));
    }
    findNext();
}

int CodeFindBar::replaceAll() {
    const QString text = m_find->text();
    if (text.isEmpty()) return 0;
    QTextDocument* doc = m_editor->document();
    QTextCursor edit(doc);
    // One edit block around every insertion groups all the replacements into a single change of
    // the document.
    edit.beginEditBlock();
    int count = 0;
    // Each search starts after the text just inserted, so a replacement that contains the find
    // text is not matched again.
    for (QTextCursor c = doc->find(text, 0, flags()); !c.isNull(); c = doc->find(text, c, flags())) {
        c.insertText(m_replace->text());
        ++count;
    }
    edit.endEditBlock();
    // When nothing is replaced there is no signal and so no history step; the status then reads 0
    // replaced.
    if (count > 0) emit replaced(tr("Replace all"));
    m_status->setText(tr("%1 replaced").arg(count));
    return count;
}

QString CodeFindBar::status() const {
    return m_status->text();
}
