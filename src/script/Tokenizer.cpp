/*
 * Turns a whole script, or one report expression, into the parser's token list. run cuts the
 * source into lines at CR, LF, CRLF and the Unicode line and paragraph separators. It feeds each
 * line to PascalLexer::tokenizeLine with one lexer state shared across lines. tokenizeLine then
 * converts those highlighter tokens: comments drop out, words get a folded key, numbers and
 * strings get decoded values, and adjacent symbols merge into two-character operators or into
 * <...> and [...] field references. The first unreadable number or unclosed string stops the run
 * and fills in the error.
 */
#include "Tokenizer.h"

#include <QSet>
#include <cmath>

namespace script {

namespace {

// These reserved words are passed on as Ident tokens rather than Keyword tokens, so scripts may
// use them as names.
bool isSoftKeyword(const QString& key) {
    static const QSet<QString> soft{QStringLiteral("set"),         QStringLiteral("out"),
                                    QStringLiteral("property"),    QStringLiteral("class"),
                                    QStringLiteral("constructor"), QStringLiteral("destructor"),
                                    QStringLiteral("interface"),   QStringLiteral("implementation"),
                                    QStringLiteral("unit"),        QStringLiteral("label"),
                                    QStringLiteral("goto"),        QStringLiteral("inherited"),
                                    QStringLiteral("forward"),     QStringLiteral("record"),
                                    QStringLiteral("exit"),        QStringLiteral("break"),
                                    QStringLiteral("continue")};
    return soft.contains(key);
}

// Builds the value of a Pascal string token. Quoted runs copy their characters, with '' giving one
// quote, and each #n or #$hh adds the character with that code. For 'It''s'#13#10 the result is
// It's followed by CR and LF. ok turns false, and the text read so far is returned, when a quote
// is left open, when a code is empty, unreadable or above the last Unicode code point 0x10FFFF, or
// when any other character appears.
QString decodeString(QStringView s, bool* ok) {
    QString out;
    qsizetype i = 0;
    *ok = true;
    while (i < s.size()) {
        if (s.at(i) == u'\'') {
            for (++i; i < s.size(); ++i) {
                if (s.at(i) != u'\'') {
                    out += s.at(i);
                    continue;
                }
                if (i + 1 < s.size() && s.at(i + 1) == u'\'') {
                    out += u'\'';
                    ++i;
                    continue;
                }
                break;
            }
            if (i >= s.size()) {
                *ok = false; // not closed on its line
                return out;
            }
            ++i;
        } else if (s.at(i) == u'#') {
            ++i;
            const bool hex = i < s.size() && s.at(i) == u'$';
            if (hex) ++i;
            const qsizetype from = i;
            // Hex codes take any letter or digit, so a stray letter as in #$1G makes toUInt fail
            // instead of ending the code early.
            while (i < s.size() && (hex ? s.at(i).isLetterOrNumber() : s.at(i).isDigit()))
                ++i;
            bool good = false;
            const uint code = s.mid(from, i - from).toUInt(&good, hex ? 16 : 10);
            if (!good || code > 0x10FFFF) {
                *ok = false;
                return out;
            }
            const auto c = static_cast<char32_t>(code);
            out += QString::fromUcs4(&c, 1);
        } else {
            *ok = false;
            return out;
        }
    }
    return out;
}

// Where a <...> reference that starts at from ends (just past '>'), or -1.
qsizetype fieldEnd(QStringView line, qsizetype from) {
    // The character after '<' must start a reference. White space, '=' or '>' there mean a
    // comparison, '<=' or '<>', as in 'a < b'.
    qsizetype i = from + 1;
    if (i >= line.size() || line.at(i).isSpace() || line.at(i) == u'=' || line.at(i) == u'>') return -1;
    // Inside double quotes, '>' and the stop characters belong to a field name, so <Table."a>b">
    // ends at its last '>'. Outside quotes, a second '<', a ';' or a single quote means this was
    // no reference.
    bool quoted = false;
    for (; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'>')
            return i + 1;
        else if (!quoted && (c == u'<' || c == u';' || c == u'\''))
            return -1;
    }
    return -1;
}

} // namespace

// The loop also runs when pos equals source.size(), so an empty line after the last break is still
// read. The End token takes the last line number and a column one past that line's length, which
// places messages about an unexpected end. On error the list is empty, with no End token.
std::vector<Token> Tokenizer::run(const QString& source, Mode mode, ScriptError* error) {
    std::vector<Token> out;
    PascalLexer::State state = PascalLexer::State::Normal;
    int lineNo = 0;
    qsizetype pos = 0, lastLineLength = 0;
    while (pos <= source.size()) {
        qsizetype end = pos;
        while (end < source.size() && source.at(end) != u'\n' && source.at(end) != u'\r' &&
               source.at(end) != QChar::LineSeparator && source.at(end) != QChar::ParagraphSeparator)
            ++end;
        ++lineNo;
        const QStringView line = QStringView(source).mid(pos, end - pos);
        lastLineLength = line.size();
        if (!tokenizeLine(line, lineNo, pos, mode, state, out, error)) return {};
        // CRLF counts as one break; a lone CR or LF is a break of its own.
        if (end < source.size() && source.at(end) == u'\r' && end + 1 < source.size() &&
            source.at(end + 1) == u'\n')
            ++end;
        pos = end + 1;
    }
    Token t;
    t.line = lineNo;
    t.column = static_cast<int>(lastLineLength) + 1;
    out.push_back(t);
    return out;
}

// Tells whether the last token ends an operand. After one, '<' is a less-than; otherwise, as after
// ':=' or '(', it may open a <...> field. So 'a<b' is a comparison, while 'x := <Table."Field">'
// holds a reference.
bool Tokenizer::endsValue(const std::vector<Token>& out) {
    if (out.empty()) return false;
    const Token& t = out.back();
    switch (t.kind) {
    case Token::Kind::Ident:
    case Token::Kind::Number:
    case Token::Kind::String:
    case Token::Kind::Field:
        return true;
    case Token::Kind::Keyword:
        return t.key == u"true" || t.key == u"false" || t.key == u"nil";
    case Token::Kind::Symbol:
        return t.key == u")" || t.key == u"]";
    case Token::Kind::End:
        return false;
    }
    return false;
}

bool Tokenizer::tokenizeLine(QStringView line, int lineNo, qsizetype lineStart, Mode mode,
                             PascalLexer::State& state, std::vector<Token>& out, ScriptError* error) {
    const std::vector<PascalToken> tokens = PascalLexer::tokenizeLine(line, state);
    // Line position up to which lexer tokens were already taken into a merged token: the '#' after
    // Page, the second half of ':=', or the inside of <...> or [...]. Tokens starting before it
    // are skipped.
    qsizetype skipUntil = 0;
    for (size_t k = 0; k < tokens.size(); ++k) {
        const PascalToken& p = tokens[k];
        if (p.start < skipUntil) continue;
        const QStringView text = line.mid(p.start, p.length);
        Token t;
        t.line = lineNo;
        // Columns are 1-based within the line; offset and end are positions in the whole source.
        t.column = static_cast<int>(p.start) + 1;
        t.offset = lineStart + p.start;
        t.end = t.offset + p.length;
        t.text = text.toString();
        const bool expression = mode == Mode::Expression;
        if (p.kind == PascalToken::Kind::Comment || p.kind == PascalToken::Kind::Directive) continue;
        if (p.kind == PascalToken::Kind::Keyword || p.kind == PascalToken::Kind::Type ||
            p.kind == PascalToken::Kind::Identifier) {
            t.key = t.text.toLower();
            // Soft keywords and type names become Ident tokens; only the other reserved words
            // become Keyword tokens.
            t.kind = p.kind == PascalToken::Kind::Keyword && !isSoftKeyword(t.key) ? Token::Kind::Keyword
                                                                                   : Token::Kind::Ident;
            // System values end with '#': Page#, TotalPages#, Line#.
            if (expression && k + 1 < tokens.size() && tokens[k + 1].kind == PascalToken::Kind::String &&
                tokens[k + 1].start == p.start + p.length && tokens[k + 1].length == 1) {
                // The lexer reads a '#' with no digits as a one-character String token. In
                // Expression mode, one right after a word joins it: Page# becomes an Ident with
                // key page#, and skipUntil drops the '#' token.
                t.kind = Token::Kind::Ident;
                t.text += u'#';
                t.key = t.text.toLower();
                t.end += 1;
                skipUntil = p.start + p.length + 1;
            }
            out.push_back(std::move(t));
            continue;
        }
        switch (p.kind) {
        case PascalToken::Kind::Comment:
        case PascalToken::Kind::Directive:
        case PascalToken::Kind::Keyword:
        case PascalToken::Kind::Type:
        case PascalToken::Kind::Identifier:
            break;
        // $ numbers are read as hex qint64, a dot or exponent makes a double, and plain digits
        // give a qint64. Plain digits too long for a qint64 fall back to a double; hex digits get
        // no fallback.
        case PascalToken::Kind::Number: {
            t.kind = Token::Kind::Number;
            bool ok = false;
            if (text.startsWith(u'$')) {
                t.value = text.mid(1).toLongLong(&ok, 16);
            } else if (text.contains(u'.') || text.contains(u'e') || text.contains(u'E')) {
                t.value = text.toDouble(&ok);
            } else {
                t.value = text.toLongLong(&ok);
                if (!ok) t.value = text.toDouble(&ok);
            }
            // Stops on digits the conversions cannot read and on any non-finite double.
            if (!ok || (t.value.typeId() == QMetaType::Double && !std::isfinite(t.value.toDouble()))) {
                *error = {
                    QStringLiteral("the number %1 cannot be read").arg(t.text), t.line, t.column, {}, false};
                return false;
            }
            break;
        }
        case PascalToken::Kind::String: {
            t.kind = Token::Kind::String;
            // Double-quoted text keeps its characters as written, with no '' or # decoding. quoted
            // marks it for Table."Field" names and expression strings.
            if (text.startsWith(u'"')) {
                if (text.size() < 2 || !text.endsWith(u'"')) {
                    *error = {QStringLiteral("a quoted name is not closed on its line"),
                              t.line,
                              t.column,
                              {},
                              false};
                    return false;
                }
                t.quoted = true;
                t.text = text.mid(1, text.size() - 2).toString();
                t.value = t.text;
                break;
            }
            bool ok = false;
            t.text = decodeString(text, &ok);
            if (!ok) {
                *error = {QStringLiteral("a string is not closed on its line"), t.line, t.column, {}, false};
                return false;
            }
            t.value = t.text;
            break;
        }
        case PascalToken::Kind::Symbol: {
            t.kind = Token::Kind::Symbol;
            // [Table."Field"], [Page#]: a report expression written in code.
            if (!expression && text == u"[") {
                const qsizetype close = line.indexOf(u']', p.start + 1);
                const QStringView inner =
                    close > 0 ? line.mid(p.start + 1, close - p.start - 1) : QStringView();
                if (close > 0 && !inner.contains(u'\'') && !inner.contains(u'[') &&
                    (inner.contains(u'#') || inner.contains(u'"'))) {
                    t.kind = Token::Kind::Field;
                    t.text = inner.trimmed().toString();
                    skipUntil = close + 1;
                    t.end = lineStart + skipUntil;
                    out.push_back(std::move(t));
                    continue;
                }
            }
            if (text == u"<" && !endsValue(out)) {
                const qsizetype end = fieldEnd(line, p.start);
                if (end > 0) {
                    t.kind = Token::Kind::Field;
                    // For <Table."Amount"> at the line's start, fieldEnd gives 16 and the text is
                    // mid(1, 14), which is Table."Amount".
                    t.text = line.mid(p.start + 1, end - p.start - 2).toString();
                    skipUntil = end;
                    t.end = lineStart + end;
                    out.push_back(std::move(t));
                    continue;
                }
            }
            // Two touching symbols join when they form a Pascal operator. == != && || join only in
            // Expression mode, so in code '==' stays two '=' tokens.
            if (k + 1 < tokens.size() && tokens[k + 1].kind == PascalToken::Kind::Symbol &&
                tokens[k + 1].start == p.start + 1) {
                const QString pair = text.toString() + line.at(p.start + 1);
                const bool cLike = pair == u"==" || pair == u"!=" || pair == u"&&" || pair == u"||";
                if (pair == u":=" || pair == u"<=" || pair == u">=" || pair == u"<>" || pair == u".." ||
                    (expression && cLike)) {
                    t.text = pair;
                    skipUntil = p.start + 2;
                    t.end = lineStart + skipUntil;
                }
            }
            // A symbol's key is its text, including a joined pair such as ':='.
            t.key = t.text;
            break;
        }
        }
        out.push_back(std::move(t));
    }
    return true;
}

} // namespace script
