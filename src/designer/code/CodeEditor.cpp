/*
 * Builds a QPlainTextEdit with a gutter of line numbers, a highlighted current line, marks for
 * found and problem ranges, and an Enter key that keeps indentation. The gutter widget hands its
 * size hint and its painting back to the editor. The editor reserves room for the gutter through
 * the viewport's left margin and places it in resizeEvent. Signals from the text edit keep the
 * gutter's width, its painted stripe and the extra selections current as blocks change, the view
 * scrolls and the cursor moves.
 */
#include "CodeEditor.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>

namespace {

// The gutter widget has the editor as its Qt parent and holds no state other than the editor
// pointer.
class LineNumberArea : public QWidget {
public:
    explicit LineNumberArea(CodeEditor* editor) : QWidget(editor), m_editor(editor) {}
    QSize sizeHint() const override { return {m_editor->lineNumberAreaWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent* event) override { m_editor->paintLineNumbers(event); }

private:
    CodeEditor* m_editor;
};

} // namespace

CodeEditor::CodeEditor(QWidget* parent) : QPlainTextEdit(parent), m_lineNumberArea(new LineNumberArea(this)) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    setFont(font);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // A tab advances four space widths of the fixed font.
    setTabStopDistance(QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')) * 4);
    setUndoRedoEnabled(false);
    // The gutter width follows the block count, its pixels follow each scroll or repaint of the
    // viewport, and the current-line mark follows the cursor; the two calls below set the starting
    // state.
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { updateLineNumberAreaWidth(); });
    connect(this, &QPlainTextEdit::updateRequest, this, &CodeEditor::updateLineNumberArea);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &CodeEditor::updateExtraSelections);
    updateLineNumberAreaWidth();
    updateExtraSelections();
}

// There is one string per text block, so an empty document gives one empty line and a trailing
// line break gives an empty last line.
QStringList CodeEditor::lines() const {
    QStringList result;
    result.reserve(blockCount());
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        result.append(b.text());
    return result;
}

void CodeEditor::setLines(const QStringList& lines) {
    setPlainText(lines.join(u'\n'));
}

void CodeEditor::goToLine(int line) {
    const QTextBlock block = document()->findBlockByNumber(std::clamp(line, 1, blockCount()) - 1);
    QTextCursor cursor(block);
    setTextCursor(cursor);
    centerCursor();
}

int CodeEditor::currentLine() const {
    return textCursor().blockNumber() + 1;
}

void CodeEditor::setFoundRanges(const QList<QTextCursor>& ranges) {
    m_found = ranges;
    updateExtraSelections();
}

void CodeEditor::setProblemRanges(const QList<QTextCursor>& ranges) {
    m_problems = ranges;
    updateExtraSelections();
}

bool CodeEditor::event(QEvent* event) {
    // Undo and Redo belong to the window's history: let its shortcuts have them.
    if (event->type() == QEvent::ShortcutOverride) {
        // Ignoring the override and returning false lets the window's shortcut take the keys
        // instead of the editor. Ctrl+Y is checked on its own because the platform's Redo binding
        // need not include it.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
            key->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_Y)) {
            event->ignore();
            return false;
        }
    }
    return QPlainTextEdit::event(event);
}

void CodeEditor::keyPressEvent(QKeyEvent* event) {
    // Only plain Enter or keypad Enter is handled here; with Shift, Ctrl or any other modifier the
    // base class handles the key.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(event->modifiers() & ~Qt::KeypadModifier)) {
        // The new line starts where the one above did.
        const QString text = textCursor().block().text();
        // This counts leading spaces and tabs, so "    x" gives 4. The copy is cut to
        // textCursor().positionInBlock(), and the new block plus its indent form one edit block.
        qsizetype indent = 0;
        while (indent < text.size() && (text.at(indent) == u' ' || text.at(indent) == u'\t'))
            ++indent;
        QTextCursor cursor = textCursor();
        cursor.beginEditBlock();
        cursor.insertBlock();
        cursor.insertText(text.left(std::min<qsizetype>(indent, textCursor().positionInBlock())));
        cursor.endEditBlock();
        setTextCursor(cursor);
        ensureCursorVisible();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

int CodeEditor::lineNumberAreaWidth() const {
    const int digits = QString::number(std::max(1, blockCount())).size();
    return 12 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(3, digits);
}

void CodeEditor::updateLineNumberAreaWidth() {
    setViewportMargins(lineNumberAreaWidth(), 0, 0, 0);
}

void CodeEditor::updateLineNumberArea(const QRect& rect, int dy) {
    // A scroll moves the gutter's pixels by the same dy, and other updates repaint only the
    // matching stripe. An update of the whole viewport also rechecks the width.
    if (dy)
        m_lineNumberArea->scroll(0, dy);
    else
        m_lineNumberArea->update(0, rect.y(), m_lineNumberArea->width(), rect.height());
    if (rect.contains(viewport()->rect())) updateLineNumberAreaWidth();
}

void CodeEditor::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    const QRect r = contentsRect();
    // The gutter sits over the left viewport margin that updateLineNumberAreaWidth reserves.
    m_lineNumberArea->setGeometry(QRect(r.left(), r.top(), lineNumberAreaWidth(), r.height()));
}

void CodeEditor::paintLineNumbers(QPaintEvent* event) {
    QPainter painter(m_lineNumberArea);
    const QPalette pal = palette();
    painter.fillRect(event->rect(), pal.color(QPalette::Window));
    const int current = textCursor().blockNumber();
    QTextBlock block = firstVisibleBlock();
    // Top and bottom are in viewport pixels. The loop walks from the first visible block until it
    // passes the repaint rectangle, skipping hidden blocks and blocks above the rectangle.
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    // This leaves 6 pixels of right padding after the numbers.
    const int width = m_lineNumberArea->width() - 6;
    const int height = fontMetrics().height();
    while (block.isValid() && top <= event->rect().bottom()) {
        const int bottom = top + qRound(blockBoundingRect(block).height());
        if (block.isVisible() && bottom >= event->rect().top()) {
            const bool here = block.blockNumber() == current;
            // The cursor's line number is drawn in the text colour and the others in the dimmer
            // placeholder colour.
            painter.setPen(here ? pal.color(QPalette::WindowText) : pal.color(QPalette::PlaceholderText));
            painter.drawText(0, top, width, height, Qt::AlignRight, QString::number(block.blockNumber() + 1));
        }
        block = block.next();
        top = bottom;
    }
}

void CodeEditor::updateExtraSelections() {
    QList<QTextEdit::ExtraSelection> selections;
    // The current line comes first as a full-width band with an empty cursor, followed by one mark
    // per found range and a red wave underline per problem range.
    QTextEdit::ExtraSelection line;
    line.format.setBackground(QColor(0xff, 0xf8, 0xd8));
    line.format.setProperty(QTextFormat::FullWidthSelection, true);
    line.cursor = textCursor();
    line.cursor.clearSelection();
    selections.append(line);
    for (const QTextCursor& found : m_found) {
        QTextEdit::ExtraSelection mark;
        mark.format.setBackground(QColor(0xff, 0xe0, 0x60));
        mark.cursor = found;
        selections.append(mark);
    }
    for (const QTextCursor& problem : m_problems) {
        QTextEdit::ExtraSelection mark;
        mark.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        mark.format.setUnderlineColor(Qt::red);
        mark.cursor = problem;
        selections.append(mark);
    }
    setExtraSelections(selections);
    // The gutter is repainted so that the colour of the current line's number follows the cursor.
    m_lineNumberArea->update();
}
