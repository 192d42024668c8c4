/*
 * Splits memo text into literal and expression parts. splitMemoText scans for the opening
 * delimiter, asks findClose for the matching close and parses the source between them. When that
 * source fails to parse, it retries without a trailing display format. Text between expressions is
 * gathered into one literal part.
 */
#include "MemoText.h"

namespace render {

bool MemoTemplate::hasExpressions() const {
    for (const MemoPart& p : parts)
        if (p.isExpression) return true;
    return false;
}

namespace {

// The end of the expression starting at `from` (just after the opening delimiter): the index
// of its closing delimiter, or -1.
qsizetype findClose(const QString& s, qsizetype from, const QString& open, const QString& close) {
    // depth counts unmatched openings seen since `from`. With equal delimiters nothing nests and
    // the first one closes. Example: "[a[b]c]" scanned from 1: the inner "[" lifts depth to 1, its
    // "]" drops it to 0, and index 6 is returned.
    int depth = 0;
    const bool nests = open != close;
    for (qsizetype i = from; i < s.size();) {
        const QChar c = s.at(i);
        // A quoted string is skipped whole, so delimiters inside it don't count. An unterminated
        // quote means no close is found.
        if (c == u'\'') {
            const qsizetype end = s.indexOf(u'\'', i + 1);
            if (end < 0) return -1;
            i = end + 1;
            continue;
        }
        if (c == u'"') {
            const qsizetype end = s.indexOf(u'"', i + 1);
            if (end < 0) return -1;
            i = end + 1;
            continue;
        }
        if (QStringView(s).mid(i).startsWith(close)) {
            if (depth == 0) return i;
            --depth;
            i += close.size();
            continue;
        }
        if (nests && QStringView(s).mid(i).startsWith(open)) {
            ++depth;
            i += open.size();
            continue;
        }
        ++i;
    }
    return -1;
}

// Where an inline display format (" #n...", " #d...", " #b...") starts in an expression's
// source, outside quoted strings; -1 when there is none. #13 and the like are character codes.
qsizetype inlineFormatStart(const QString& s) {
    QChar quote;
    for (qsizetype i = 0; i + 1 < s.size(); ++i) {
        const QChar c = s.at(i);
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            continue;
        }
        // A format mark needs whitespace before it and can't be the first character. A digit after
        // "#", as in #13, is not a format.
        if (c != u'#' || i == 0 || !s.at(i - 1).isSpace()) continue;
        const QChar k = s.at(i + 1).toLower();
        if (k == u'n' || k == u'd' || k == u'b') return i;
    }
    return -1;
}

} // namespace

MemoTemplate splitMemoText(const QString& text, const QString& open, const QString& close) {
    MemoTemplate t;
    t.open = open;
    t.close = close;
    // With either delimiter empty nothing can be matched, so the whole text is one literal.
    if (open.isEmpty() || close.isEmpty()) {
        t.parts.push_back({false, text, {}});
        return t;
    }
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype start = text.indexOf(open, i);
        if (start < 0) break;
        const qsizetype end = findClose(text, start + open.size(), open, close);
        // An opening with no close ends the scan, and the rest, opening included, stays literal.
        if (end < 0) break;
        literal += text.mid(i, start - i);
        if (!literal.isEmpty()) t.parts.push_back({false, literal, {}});
        literal.clear();
        MemoPart p;
        p.isExpression = true;
        p.text = text.mid(start + open.size(), end - start - open.size());
        p.expression = Expression::parse(p.text);
        // The format is split off only when the whole source fails to parse and the part before
        // the mark parses. Example: "<Sum> #n%2.2n" gives f = 6; "<Sum> " parses, the kind is
        // Numeric and formatStr is "%2.2n".
        if (const qsizetype f = inlineFormatStart(p.text); f > 0 && !p.expression.isValid()) {
            const Expression withoutFormat = Expression::parse(p.text.left(f));
            if (withoutFormat.isValid()) {
                DisplayFormat format;
                const QChar k = p.text.at(f + 1).toLower();
                format.kind = k == u'n'   ? DisplayFormat::Kind::Numeric
                              : k == u'd' ? DisplayFormat::Kind::DateTime
                                          : DisplayFormat::Kind::Boolean;
                format.formatStr = p.text.mid(f + 2);
                p.format = format;
                p.expression = withoutFormat;
            }
        }
        t.parts.push_back(std::move(p));
        i = end + close.size();
    }
    literal += text.mid(i);
    if (!literal.isEmpty()) t.parts.push_back({false, literal, {}});
    return t;
}

} // namespace render
