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
    int depth = 0;
    const bool nests = open != close;
    for (qsizetype i = from; i < s.size();) {
        const QChar c = s.at(i);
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

} // namespace

MemoTemplate splitMemoText(const QString& text, const QString& open, const QString& close) {
    MemoTemplate t;
    t.open = open;
    t.close = close;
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
        if (end < 0) break;
        literal += text.mid(i, start - i);
        if (!literal.isEmpty()) t.parts.push_back({false, literal, {}});
        literal.clear();
        MemoPart p;
        p.isExpression = true;
        p.text = text.mid(start + open.size(), end - start - open.size());
        p.expression = Expression::parse(p.text);
        t.parts.push_back(std::move(p));
        i = end + close.size();
    }
    literal += text.mid(i);
    if (!literal.isEmpty()) t.parts.push_back({false, literal, {}});
    return t;
}

} // namespace render
