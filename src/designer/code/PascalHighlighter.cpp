/*
 * Colours each text block by running the Pascal lexer over its text. The lexer starts from the
 * state the previous block ended in, and the state this block ends in is stored for the next one.
 */
#include "PascalHighlighter.h"

#include "script/PascalLexer.h"

using script::PascalLexer;
using script::PascalToken;

PascalHighlighter::PascalHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    m_keyword.setForeground(QColor(0x00, 0x00, 0x80));
    m_keyword.setFontWeight(QFont::Bold);
    m_type.setForeground(QColor(0x00, 0x60, 0x80));
    m_string.setForeground(QColor(0xa0, 0x20, 0x20));
    m_number.setForeground(QColor(0x80, 0x00, 0x80));
    m_comment.setForeground(QColor(0x00, 0x80, 0x00));
    m_comment.setFontItalic(true);
    m_directive.setForeground(QColor(0x80, 0x60, 0x00));
}

void PascalHighlighter::highlightBlock(const QString& text) {
    // previousBlockState is -1 before any state has been set, so the first block starts in lexer
    // state 0.
    auto state = static_cast<PascalLexer::State>(std::max(0, previousBlockState()));
    for (const PascalToken& t : PascalLexer::tokenizeLine(text, state)) {
        const QTextCharFormat* format = nullptr;
        switch (t.kind) {
        case PascalToken::Kind::Keyword:
            format = &m_keyword;
            break;
        case PascalToken::Kind::Type:
            format = &m_type;
            break;
        case PascalToken::Kind::String:
            format = &m_string;
            break;
        case PascalToken::Kind::Number:
            format = &m_number;
            break;
        case PascalToken::Kind::Comment:
            format = &m_comment;
            break;
        case PascalToken::Kind::Directive:
            format = &m_directive;
            break;
        // Identifiers and symbols keep the default format.
        case PascalToken::Kind::Identifier:
        case PascalToken::Kind::Symbol:
            break;
        }
        if (format) setFormat(static_cast<int>(t.start), static_cast<int>(t.length), *format);
    }
    // When this differs from the state the block held before, QSyntaxHighlighter rehighlights the
    // next block. That is how opening a comment colours the lines after it.
    setCurrentBlockState(static_cast<int>(state));
}
