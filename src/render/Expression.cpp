#include "Expression.h"

#include <QStringList>
#include <optional>

namespace render {

namespace {

struct Token {
    enum Kind { End, Number, String, QuotedName, Ident, Op, Error } kind = End;
    QString text;   // identifier, operator, string contents
    QVariant value; // numbers
    int pos = 0;
};

bool isIdentStart(QChar c) {
    return c.isLetter() || c == u'_';
}

bool isIdentPart(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c.isMark();
}

class Lexer {
public:
    explicit Lexer(const QString& s) : m_s(s) {}

    const QString& source() const { return m_s; }
    qsizetype position() const { return m_i; }
    void seek(qsizetype position) { m_i = position; }

    Token next() {
        skipSpace();
        Token t;
        t.pos = static_cast<int>(m_i);
        if (m_i >= m_s.size()) return t;
        const QChar c = m_s.at(m_i);
        if (c.isDigit() || (c == u'.' && m_i + 1 < m_s.size() && m_s.at(m_i + 1).isDigit())) return number(t);
        if (c == u'$' && m_i + 1 < m_s.size() && isHex(m_s.at(m_i + 1))) return hexNumber(t);
        if (c == u'\'' || c == u'#') return string(t);
        if (c == u'"') {
            const qsizetype end = m_s.indexOf(u'"', m_i + 1);
            if (end < 0) return error(t, QStringLiteral("unterminated quoted name"));
            t.kind = Token::QuotedName;
            t.text = m_s.mid(m_i + 1, end - m_i - 1);
            m_i = end + 1;
            return t;
        }
        if (isIdentStart(c)) {
            const qsizetype start = m_i;
            while (m_i < m_s.size() && isIdentPart(m_s.at(m_i)))
                ++m_i;
            // System values end with '#': Page#, TotalPages#, Line#.
            if (m_i < m_s.size() && m_s.at(m_i) == u'#' &&
                !(m_i + 1 < m_s.size() && m_s.at(m_i + 1).isDigit()))
                ++m_i;
            t.kind = Token::Ident;
            t.text = m_s.mid(start, m_i - start);
            return t;
        }
        static const char* const twoChar[] = {"<=", ">=", "<>", "==", "!=", "&&", "||", ":="};
        for (const char* op : twoChar) {
            if (m_s.mid(m_i, 2) == QLatin1String(op)) {
                t.kind = Token::Op;
                t.text = QLatin1String(op);
                m_i += 2;
                return t;
            }
        }
        if (QStringLiteral("+-*/()[],<>=.!%").contains(c)) {
            t.kind = Token::Op;
            t.text = c;
            ++m_i;
            return t;
        }
        return error(t, QStringLiteral("unexpected character '%1'").arg(c));
    }

private:
    static bool isHex(QChar c) { return c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f'); }

    void skipSpace() {
        while (m_i < m_s.size()) {
            const QChar c = m_s.at(m_i);
            if (c.isSpace()) {
                ++m_i;
            } else if (c == u'{') {
                const qsizetype end = m_s.indexOf(u'}', m_i);
                m_i = end < 0 ? m_s.size() : end + 1;
            } else if (c == u'/' && m_i + 1 < m_s.size() && m_s.at(m_i + 1) == u'/') {
                const qsizetype end = m_s.indexOf(u'\n', m_i);
                m_i = end < 0 ? m_s.size() : end + 1;
            } else {
                break;
            }
        }
    }

    Token error(Token t, const QString& message) {
        t.kind = Token::Error;
        t.text = message;
        m_i = m_s.size();
        return t;
    }

    Token number(Token t) {
        const qsizetype start = m_i;
        while (m_i < m_s.size() && m_s.at(m_i).isDigit())
            ++m_i;
        bool real = false;
        if (m_i + 1 < m_s.size() && m_s.at(m_i) == u'.' && m_s.at(m_i + 1).isDigit()) {
            real = true;
            ++m_i;
            while (m_i < m_s.size() && m_s.at(m_i).isDigit())
                ++m_i;
        }
        if (m_i < m_s.size() && m_s.at(m_i).toLower() == u'e') {
            qsizetype j = m_i + 1;
            if (j < m_s.size() && (m_s.at(j) == u'+' || m_s.at(j) == u'-')) ++j;
            if (j < m_s.size() && m_s.at(j).isDigit()) {
                real = true;
                m_i = j;
                while (m_i < m_s.size() && m_s.at(m_i).isDigit())
                    ++m_i;
            }
        }
        const QString text = m_s.mid(start, m_i - start);
        t.kind = Token::Number;
        bool ok = false;
        if (!real) {
            const qlonglong v = text.toLongLong(&ok);
            if (ok) {
                t.value = v;
                return t;
            }
        }
        t.value = text.toDouble(&ok);
        if (!ok) return error(t, QStringLiteral("bad number %1").arg(text));
        return t;
    }

    Token hexNumber(Token t) {
        const qsizetype start = ++m_i;
        while (m_i < m_s.size() && isHex(m_s.at(m_i)))
            ++m_i;
        bool ok = false;
        const qulonglong v = m_s.mid(start, m_i - start).toULongLong(&ok, 16);
        if (!ok) return error(t, QStringLiteral("bad hexadecimal number"));
        t.kind = Token::Number;
        t.value = static_cast<qlonglong>(v);
        return t;
    }

    // 'text', with '' for a quote, glued to #13 character codes: 'a'#13#10'b'.
    Token string(Token t) {
        QString out;
        bool any = false;
        while (m_i < m_s.size()) {
            const QChar c = m_s.at(m_i);
            if (c == u'\'') {
                ++m_i;
                for (;;) {
                    if (m_i >= m_s.size()) return error(t, QStringLiteral("unterminated string"));
                    if (m_s.at(m_i) == u'\'') {
                        if (m_i + 1 < m_s.size() && m_s.at(m_i + 1) == u'\'') {
                            out += u'\'';
                            m_i += 2;
                            continue;
                        }
                        ++m_i;
                        break;
                    }
                    out += m_s.at(m_i++);
                }
                any = true;
            } else if (c == u'#' && m_i + 1 < m_s.size() &&
                       (m_s.at(m_i + 1).isDigit() || m_s.at(m_i + 1) == u'$')) {
                ++m_i;
                uint code = 0;
                bool ok = false;
                if (m_s.at(m_i) == u'$') {
                    const qsizetype start = ++m_i;
                    while (m_i < m_s.size() && isHex(m_s.at(m_i)))
                        ++m_i;
                    code = m_s.mid(start, m_i - start).toUInt(&ok, 16);
                } else {
                    const qsizetype start = m_i;
                    while (m_i < m_s.size() && m_s.at(m_i).isDigit())
                        ++m_i;
                    code = m_s.mid(start, m_i - start).toUInt(&ok);
                }
                if (!ok || code > 0x10FFFF) return error(t, QStringLiteral("bad character code"));
                out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
                any = true;
            } else {
                break;
            }
        }
        if (!any) return error(t, QStringLiteral("unexpected character '#'"));
        t.kind = Token::String;
        t.text = out;
        return t;
    }

    const QString& m_s;
    qsizetype m_i = 0;
};

class Parser {
public:
    explicit Parser(const QString& s) : m_lexer(s) {}

    std::unique_ptr<ExprNode> parseAll(QString* error) {
        try {
            advance();
            auto node = parseOr();
            if (m_tok.kind != Token::End) fail(QStringLiteral("unexpected '%1'").arg(tokenText()));
            return node;
        } catch (const QString& e) {
            *error = e;
            return nullptr;
        }
    }

private:
    static constexpr int kMaxDepth = 200;
    static constexpr int kMaxHeight = 1000;

    [[noreturn]] void fail(const QString& message) {
        throw QStringLiteral("%1 at %2").arg(message).arg(m_tok.pos + 1);
    }

    QString tokenText() const {
        if (m_tok.kind == Token::End) return QStringLiteral("end");
        if (m_tok.kind == Token::Number) return m_tok.value.toString();
        return m_tok.text;
    }

    void advance() {
        m_tok = m_lexer.next();
        if (m_tok.kind == Token::Error) throw QStringLiteral("%1 at %2").arg(m_tok.text).arg(m_tok.pos + 1);
    }

    bool isOp(const char* op) const { return m_tok.kind == Token::Op && m_tok.text == QLatin1String(op); }
    bool isWord(const char* w) const {
        return m_tok.kind == Token::Ident && m_tok.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    void expect(const char* op) {
        if (!isOp(op))
            fail(QStringLiteral("'%1' expected instead of '%2'").arg(QLatin1String(op), tokenText()));
        advance();
    }

    struct DepthGuard {
        explicit DepthGuard(Parser& p) : parser(p) {
            if (++parser.m_depth > kMaxDepth) parser.fail(QStringLiteral("expression nested too deeply"));
        }
        ~DepthGuard() { --parser.m_depth; }
        Parser& parser;
    };

    std::unique_ptr<ExprNode> binary(ExprNode::Op op, std::unique_ptr<ExprNode> l,
                                     std::unique_ptr<ExprNode> r, int pos) {
        auto n = std::make_unique<ExprNode>();
        n->kind = ExprNode::Kind::Binary;
        n->op = op;
        n->position = pos;
        n->height = std::max(l->height, r->height) + 1;
        // Long chains (1+1+1...) nest to the left: keep evaluation and destruction shallow.
        if (n->height > kMaxHeight) fail(QStringLiteral("expression too long"));
        n->args.push_back(std::move(l));
        n->args.push_back(std::move(r));
        return n;
    }

    void setHeight(ExprNode& n) {
        for (const auto& a : n.args)
            n.height = std::max(n.height, a->height + 1);
        if (n.height > kMaxHeight) fail(QStringLiteral("expression too long"));
    }

    std::unique_ptr<ExprNode> parseOr() {
        DepthGuard guard(*this);
        auto left = parseAnd();
        for (;;) {
            const int pos = m_tok.pos;
            ExprNode::Op op;
            if (isWord("or") || isOp("||"))
                op = ExprNode::Or;
            else if (isWord("xor"))
                op = ExprNode::Xor;
            else
                return left;
            advance();
            left = binary(op, std::move(left), parseAnd(), pos);
        }
    }

    std::unique_ptr<ExprNode> parseAnd() {
        auto left = parseComparison();
        while (isWord("and") || isOp("&&")) {
            const int pos = m_tok.pos;
            advance();
            left = binary(ExprNode::And, std::move(left), parseComparison(), pos);
        }
        return left;
    }

    std::unique_ptr<ExprNode> parseComparison() {
        auto left = parseAdditive();
        for (;;) {
            const int pos = m_tok.pos;
            ExprNode::Op op;
            // Inside <...> a '>' closes the reference rather than comparing.
            if (isOp("=") || isOp("=="))
                op = ExprNode::Equal;
            else if (isOp("<>") || isOp("!="))
                op = ExprNode::NotEqual;
            else if (isOp("<"))
                op = ExprNode::Less;
            else if (isOp("<="))
                op = ExprNode::LessEqual;
            else if (isOp(">") && !m_angleOpen)
                op = ExprNode::Greater;
            else if (isOp(">=") && !m_angleOpen)
                op = ExprNode::GreaterEqual;
            else
                return left;
            advance();
            left = binary(op, std::move(left), parseAdditive(), pos);
        }
    }

    std::unique_ptr<ExprNode> parseAdditive() {
        auto left = parseMultiplicative();
        for (;;) {
            const int pos = m_tok.pos;
            ExprNode::Op op;
            if (isOp("+"))
                op = ExprNode::Add;
            else if (isOp("-"))
                op = ExprNode::Subtract;
            else
                return left;
            advance();
            left = binary(op, std::move(left), parseMultiplicative(), pos);
        }
    }

    std::unique_ptr<ExprNode> parseMultiplicative() {
        auto left = parseUnary();
        for (;;) {
            const int pos = m_tok.pos;
            ExprNode::Op op;
            if (isOp("*"))
                op = ExprNode::Multiply;
            else if (isOp("/"))
                op = ExprNode::Divide;
            else if (isWord("div"))
                op = ExprNode::IntDivide;
            else if (isWord("mod") || isOp("%"))
                op = ExprNode::Modulo;
            else
                return left;
            advance();
            left = binary(op, std::move(left), parseUnary(), pos);
        }
    }

    std::unique_ptr<ExprNode> parseUnary() {
        DepthGuard guard(*this);
        const int pos = m_tok.pos;
        ExprNode::Op op;
        if (isOp("-"))
            op = ExprNode::Negate;
        else if (isOp("+"))
            op = ExprNode::Plus;
        else if (isWord("not") || isOp("!"))
            op = ExprNode::Not;
        else
            return parsePrimary();
        advance();
        auto n = std::make_unique<ExprNode>();
        n->kind = ExprNode::Kind::Unary;
        n->op = op;
        n->position = pos;
        n->args.push_back(parseUnary());
        n->height = n->args.front()->height + 1;
        return n;
    }

    // Parses a nested expression where '>' compares again: parentheses, lists, arguments.
    std::unique_ptr<ExprNode> parseNested() {
        const bool saved = m_angleOpen;
        m_angleOpen = false;
        auto n = parseOr();
        m_angleOpen = saved;
        return n;
    }

    std::unique_ptr<ExprNode> parsePrimary() {
        DepthGuard guard(*this);
        auto n = std::make_unique<ExprNode>();
        n->position = m_tok.pos;
        switch (m_tok.kind) {
        case Token::Number:
            n->value = m_tok.value;
            advance();
            return n;
        case Token::String:
            n->value = m_tok.text;
            advance();
            return n;
        case Token::QuotedName:
            // Alone, "text" is a string, as in the C-like script languages; after a table name
            // it is the field's name (handled in parseName).
            n->value = m_tok.text;
            advance();
            return n;
        case Token::Ident:
            return parseName(std::move(n));
        case Token::Op:
            break;
        default:
            fail(QStringLiteral("unexpected end"));
        }
        if (isOp("(")) {
            advance();
            auto inner = parseNested();
            expect(")");
            return inner;
        }
        if (isOp("[")) {
            advance();
            n->kind = ExprNode::Kind::List;
            if (!isOp("]")) {
                for (;;) {
                    n->args.push_back(parseNested());
                    if (!isOp(",")) break;
                    advance();
                }
            }
            expect("]");
            setHeight(*n);
            return n;
        }
        if (isOp("<")) {
            // <Table."Field">, <Name>, <Page#> or a whole expression in angle brackets.
            advance();
            const bool saved = m_angleOpen;
            m_angleOpen = true;
            auto inner = parseOr();
            m_angleOpen = saved;
            // <T."F">=1 and <T."F">>1: the reference's '>' glued to an operator.
            if (isOp(">=")) {
                m_tok.text = QStringLiteral("=");
                ++m_tok.pos;
                return inner;
            }
            expect(">");
            return inner;
        }
        fail(QStringLiteral("unexpected '%1'").arg(tokenText()));
    }

    std::unique_ptr<ExprNode> parseName(std::unique_ptr<ExprNode> n) {
        QString name = m_tok.text;
        advance();
        if (name.compare(u"true", Qt::CaseInsensitive) == 0 ||
            name.compare(u"false", Qt::CaseInsensitive) == 0) {
            n->value = name.compare(u"true", Qt::CaseInsensitive) == 0;
            return n;
        }
        if (name.compare(u"null", Qt::CaseInsensitive) == 0 ||
            name.compare(u"nil", Qt::CaseInsensitive) == 0) {
            return n; // a null constant
        }
        if (isOp("(")) {
            advance();
            n->kind = ExprNode::Kind::Call;
            n->name = name;
            if (!isOp(")")) {
                for (;;) {
                    n->args.push_back(parseNested());
                    if (!isOp(",")) break;
                    advance();
                }
            }
            expect(")");
            setHeight(*n);
            return n;
        }
        if (std::optional<QString> spaced = spacedTableName(n->position, name)) name = *spaced;
        // Table."Field", Table.Field, Owner.Table."Field".
        QStringList parts{name};
        bool lastQuoted = false;
        while (isOp(".")) {
            advance();
            if (m_tok.kind == Token::QuotedName || m_tok.kind == Token::Ident) {
                lastQuoted = m_tok.kind == Token::QuotedName;
                parts << m_tok.text;
                advance();
            } else {
                fail(QStringLiteral("a field name expected after '.'"));
            }
        }
        if (parts.size() == 1) {
            n->kind = ExprNode::Kind::Name;
            n->name = name;
            return n;
        }
        n->kind = ExprNode::Kind::Field;
        n->name = parts.takeLast();
        n->table = parts.join(u'.');
        // An unquoted A.B may also be a variable of category A: the context decides.
        if (!lastQuoted) n->value = QStringLiteral("unquoted");
        return n;
    }

    static bool isOperatorWord(const QString& w) {
        for (const char* k : {"and", "or", "xor", "not", "div", "mod"})
            if (w.compare(QLatin1String(k), Qt::CaseInsensitive) == 0) return true;
        return false;
    }

    // A table whose name has spaces ("Sales Lines"."Amount" without the quotes): the words
    // from start up to a '.' with a quoted field name after it, as written. Nothing, with
    // the parser where it was, when the words are not followed that way.
    std::optional<QString> spacedTableName(int start, const QString& firstWord) {
        if (m_tok.kind != Token::Ident || isOperatorWord(m_tok.text)) return std::nullopt;
        const Token saved = m_tok;
        const qsizetype savedPos = m_lexer.position();
        qsizetype end = start + firstWord.size();
        try {
            // Words and numbers: "Data Set 1".
            while ((m_tok.kind == Token::Ident && !isOperatorWord(m_tok.text)) ||
                   m_tok.kind == Token::Number) {
                end = m_lexer.position();
                advance();
            }
            if (isOp(".")) {
                const Token dot = m_tok;
                const qsizetype dotPos = m_lexer.position();
                advance();
                if (m_tok.kind == Token::QuotedName) {
                    m_tok = dot;
                    m_lexer.seek(dotPos);
                    return m_lexer.source().mid(start, end - start);
                }
            }
        } catch (const QString&) {
            // Not a table name after all: the normal reading reports what is wrong.
        }
        m_tok = saved;
        m_lexer.seek(savedPos);
        return std::nullopt;
    }

    Lexer m_lexer;
    Token m_tok;
    bool m_angleOpen = false;
    int m_depth = 0;
};

void collectAggregates(const ExprNode* n, std::vector<const ExprNode*>& out) {
    if (!n) return;
    if (n->kind == ExprNode::Kind::Call && isAggregateFunction(n->name)) {
        out.push_back(n);
        return; // an aggregate inside an aggregate is part of its argument
    }
    for (const auto& a : n->args)
        collectAggregates(a.get(), out);
}

} // namespace

Expression Expression::parse(const QString& source) {
    Expression e;
    e.m_source = source;
    Parser p(e.m_source);
    if (source.trimmed().isEmpty()) {
        e.m_error = QStringLiteral("empty expression");
        return e;
    }
    std::unique_ptr<ExprNode> root = p.parseAll(&e.m_error);
    e.m_root = std::move(root);
    return e;
}

std::vector<const ExprNode*> Expression::aggregateCalls() const {
    std::vector<const ExprNode*> out;
    collectAggregates(m_root.get(), out);
    return out;
}

bool isAggregateFunction(const QString& name) {
    for (const char* a : {"SUM", "COUNT", "AVG", "MIN", "MAX"})
        if (name.compare(QLatin1String(a), Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace render
