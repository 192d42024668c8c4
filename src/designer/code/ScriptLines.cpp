/*
 * Splits a script into lines, each keeping its own end, and remembers the line end used most for
 * new lines. Text is rebuilt from edited lines by matching equal lines at the start and the end.
 */
#include "ScriptLines.h"

#include <algorithm>

ScriptLines::ScriptLines(const QString& script) {
    int crlf = 0, lf = 0, cr = 0, para = 0;
    qsizetype start = 0;
    const qsizetype n = script.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = script.at(i);
        qsizetype endLength = 0;
        if (c == u'\r') {
            // A CR followed by an LF is one CR LF end; a lone CR counts on its own.
            endLength = i + 1 < n && script.at(i + 1) == u'\n' ? 2 : 1;
            ++(endLength == 2 ? crlf : cr);
        } else if (c == u'\n') {
            endLength = 1, ++lf;
        } else if (c == QChar::ParagraphSeparator) {
            endLength = 1, ++para;
        } else {
            continue;
        }
        m_lines.push_back({script.mid(start, i - start), script.mid(i, endLength)});
        // This skips the LF of a CR LF pair so it does not start another line.
        i += endLength - 1;
        start = i + 1;
    }
    // The text after the last break is always a line, so an empty script gives one empty line and
    // "a\n" gives "a" and "".
    m_lines.push_back({script.mid(start), {}});

    // Report string lists join their lines with CR LF; a script that does otherwise throughout
    // keeps its own way.
    m_newLineEnd = QStringLiteral("\r\n");
    // CR LF wins ties: 2 LF and 2 CR LF keep CR LF, while 3 LF and 2 CR LF choose LF.
    if (lf > crlf && lf >= cr && lf >= para)
        m_newLineEnd = QStringLiteral("\n");
    else if (cr > crlf && cr > lf && cr >= para)
        m_newLineEnd = QStringLiteral("\r");
    else if (para > crlf && para > lf && para > cr)
        m_newLineEnd = QString(QChar::ParagraphSeparator);
}

QStringList ScriptLines::texts() const {
    QStringList result;
    result.reserve(count());
    for (const Line& line : m_lines)
        result.append(line.text);
    return result;
}

int ScriptLines::firstDifference(const QStringList& edited) const {
    const qsizetype n = std::min<qsizetype>(edited.size(), count());
    for (qsizetype i = 0; i < n; ++i)
        if (edited.at(i) != m_lines[static_cast<size_t>(i)].text) return static_cast<int>(i);
    // When one list is a prefix of the other, the result is the shorter length; 3 equal lines
    // against 4 gives 3.
    return edited.size() == count() ? -1 : static_cast<int>(n);
}

QString ScriptLines::rebuild(const QStringList& edited) const {
    const qsizetype oldCount = count();
    const qsizetype newCount = edited.size();
    // Lines equal at the start and at the end keep their line ends.
    qsizetype prefix = 0;
    while (prefix < oldCount && prefix < newCount && edited.at(prefix) == m_lines[size_t(prefix)].text)
        ++prefix;
    qsizetype suffix = 0;
    // The suffix never reaches into the prefix, so no line is counted in both.
    while (suffix < oldCount - prefix && suffix < newCount - prefix &&
           edited.at(newCount - 1 - suffix) == m_lines[size_t(oldCount - 1 - suffix)].text)
        ++suffix;

    QString out;
    for (qsizetype i = 0; i < newCount; ++i) {
        out += edited.at(i);
        if (i == newCount - 1) break;
        // Lines between keep the line ends of the old lines in their places, if any.
        QString end;
        // Example: old "a" CR LF "b" LF "c", edited to a, x, y, c, gives a prefix of 1 and a
        // suffix of 1. Then a keeps CR LF, x takes b's LF, and y gets the default end.
        if (i >= newCount - suffix)
            end = m_lines[size_t(oldCount - (newCount - i))].end;
        else if (i < oldCount - suffix)
            end = m_lines[size_t(i)].end;
        out += end.isEmpty() ? m_newLineEnd : end;
    }
    return out;
}
