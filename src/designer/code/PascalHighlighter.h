#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

// Colours Pascal script code: reserved words, type names, strings, numbers, comments and
// compiler directives, with comments that span lines.
class PascalHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit PascalHighlighter(QTextDocument* document);

protected:
    void highlightBlock(const QString& text) override;

private:
    QTextCharFormat m_keyword;
    QTextCharFormat m_type;
    QTextCharFormat m_string;
    QTextCharFormat m_number;
    QTextCharFormat m_comment;
    QTextCharFormat m_directive;
};
