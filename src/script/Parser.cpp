#include "Parser.h"

#include "PascalLexer.h"

#include <QSet>
#include <cmath>

namespace script {

namespace {

// Nesting deeper than this is refused: the parser and interpreter recurse over it.
constexpr int kMaxDepth = 200;

struct Token {
    enum class Kind { Ident, Keyword, Number, String, Symbol, Field, End };
    Kind kind = Kind::End;
    QString text; // as written; Field: between the brackets; String: decoded
    QString key;  // folded (identifiers, keywords, symbols)
    QVariant value;
    int line = 0, column = 0;
};

// Reserved words that scripts also use as plain names (Set('x', 1), a variable Out).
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
    qsizetype i = from + 1;
    if (i >= line.size() || line.at(i).isSpace() || line.at(i) == u'=' || line.at(i) == u'>') return -1;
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

class Tokenizer {
public:
    static std::vector<Token> run(const QString& source, ScriptError* error) {
        std::vector<Token> out;
        PascalLexer::State state = PascalLexer::State::Normal;
        int lineNo = 0;
        qsizetype pos = 0;
        while (pos <= source.size()) {
            qsizetype end = pos;
            while (end < source.size() && source.at(end) != u'\n' && source.at(end) != u'\r' &&
                   source.at(end) != QChar::LineSeparator && source.at(end) != QChar::ParagraphSeparator)
                ++end;
            ++lineNo;
            const QStringView line = QStringView(source).mid(pos, end - pos);
            if (!tokenizeLine(line, lineNo, state, out, error)) return {};
            if (end < source.size() && source.at(end) == u'\r' && end + 1 < source.size() &&
                source.at(end + 1) == u'\n')
                ++end;
            pos = end + 1;
        }
        Token t;
        t.line = lineNo;
        t.column = 1;
        out.push_back(t);
        return out;
    }

private:
    static bool endsValue(const std::vector<Token>& out) {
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

    static bool tokenizeLine(QStringView line, int lineNo, PascalLexer::State& state, std::vector<Token>& out,
                             ScriptError* error) {
        const std::vector<PascalToken> tokens = PascalLexer::tokenizeLine(line, state);
        qsizetype skipUntil = 0;
        for (size_t k = 0; k < tokens.size(); ++k) {
            const PascalToken& p = tokens[k];
            if (p.start < skipUntil) continue;
            const QStringView text = line.mid(p.start, p.length);
            Token t;
            t.line = lineNo;
            t.column = static_cast<int>(p.start) + 1;
            t.text = text.toString();
            switch (p.kind) {
            case PascalToken::Kind::Comment:
            case PascalToken::Kind::Directive:
                continue;
            case PascalToken::Kind::Keyword:
                t.key = t.text.toLower();
                t.kind = isSoftKeyword(t.key) ? Token::Kind::Ident : Token::Kind::Keyword;
                break;
            case PascalToken::Kind::Type:
            case PascalToken::Kind::Identifier:
                t.kind = Token::Kind::Ident;
                t.key = t.text.toLower();
                break;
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
                if (!ok || (t.value.typeId() == QMetaType::Double && !std::isfinite(t.value.toDouble()))) {
                    *error = {QStringLiteral("the number %1 cannot be read").arg(t.text),
                              t.line,
                              t.column,
                              {},
                              false};
                    return false;
                }
                break;
            }
            case PascalToken::Kind::String: {
                t.kind = Token::Kind::String;
                bool ok = false;
                t.text = decodeString(text, &ok);
                if (!ok) {
                    *error = {
                        QStringLiteral("a string is not closed on its line"), t.line, t.column, {}, false};
                    return false;
                }
                t.value = t.text;
                break;
            }
            case PascalToken::Kind::Symbol: {
                t.kind = Token::Kind::Symbol;
                // [Table."Field"], [Page#]: a report expression written in code.
                if (text == u"[") {
                    const qsizetype close = line.indexOf(u']', p.start + 1);
                    const QStringView inner =
                        close > 0 ? line.mid(p.start + 1, close - p.start - 1) : QStringView();
                    if (close > 0 && !inner.contains(u'\'') && !inner.contains(u'[') &&
                        (inner.contains(u'#') || inner.contains(u'"'))) {
                        t.kind = Token::Kind::Field;
                        t.text = inner.trimmed().toString();
                        skipUntil = close + 1;
                        out.push_back(std::move(t));
                        continue;
                    }
                }
                if (text == u"<" && !endsValue(out)) {
                    const qsizetype end = fieldEnd(line, p.start);
                    if (end > 0) {
                        t.kind = Token::Kind::Field;
                        t.text = line.mid(p.start + 1, end - p.start - 2).toString();
                        skipUntil = end;
                        out.push_back(std::move(t));
                        continue;
                    }
                }
                if (k + 1 < tokens.size() && tokens[k + 1].kind == PascalToken::Kind::Symbol &&
                    tokens[k + 1].start == p.start + 1) {
                    const QString pair = text.toString() + line.at(p.start + 1);
                    if (pair == u":=" || pair == u"<=" || pair == u">=" || pair == u"<>" || pair == u"..") {
                        t.text = pair;
                        skipUntil = p.start + 2;
                    }
                }
                t.key = t.text;
                break;
            }
            }
            out.push_back(std::move(t));
        }
        return true;
    }
};

struct ParseFail {
    ScriptError error;
};

class ParserImpl {
public:
    explicit ParserImpl(std::vector<Token> tokens) : m_tokens(std::move(tokens)) {}

    std::unique_ptr<Program> program() {
        auto prog = std::make_unique<Program>();
        if (isKeyword("program")) {
            next();
            expectIdent();
            expectSymbol(";");
        }
        if (isIdent("uses")) {
            next();
            do
                expectIdent();
            while (acceptSymbol(","));
            expectSymbol(";");
        }
        for (;;) {
            if (isKeyword("var")) {
                next();
                varSection(prog->globals, false);
            } else if (isKeyword("const")) {
                next();
                varSection(prog->globals, true);
            } else if (isKeyword("procedure") || isKeyword("function")) {
                routine(*prog);
            } else if (isKeyword("type")) {
                fail(QStringLiteral("type declarations are not supported"));
            } else {
                break;
            }
        }
        if (isKeyword("begin")) {
            prog->mainLine = cur().line;
            next();
            prog->hasMain = true;
            prog->main = statements({"end"});
            expectKeyword("end");
            if (!acceptSymbol(".")) acceptSymbol(";");
        }
        if (cur().kind != Token::Kind::End)
            fail(QStringLiteral("%1 is not expected here").arg(describe(cur())));
        return prog;
    }

    std::unique_ptr<Expr> wholeExpression() {
        auto e = expression();
        if (cur().kind != Token::Kind::End)
            fail(QStringLiteral("%1 is not expected here").arg(describe(cur())));
        return e;
    }

private:
    // ---- tokens ----
    const Token& cur() const { return m_tokens[m_pos]; }
    const Token& peek(size_t ahead = 1) const {
        return m_tokens[std::min(m_pos + ahead, m_tokens.size() - 1)];
    }
    void next() {
        if (m_pos + 1 < m_tokens.size()) ++m_pos;
    }
    bool isKeyword(const char* k) const {
        return cur().kind == Token::Kind::Keyword && cur().key == QLatin1String(k);
    }
    bool isIdent(const char* k) const {
        return cur().kind == Token::Kind::Ident && cur().key == QLatin1String(k);
    }
    bool isSymbol(const char* s) const {
        return cur().kind == Token::Kind::Symbol && cur().key == QLatin1String(s);
    }
    bool acceptSymbol(const char* s) {
        if (!isSymbol(s)) return false;
        next();
        return true;
    }
    bool acceptKeyword(const char* k) {
        if (!isKeyword(k)) return false;
        next();
        return true;
    }
    static QString describe(const Token& t) {
        if (t.kind == Token::Kind::End) return QStringLiteral("the end of the script");
        if (t.kind == Token::Kind::String) return QStringLiteral("the string '%1'").arg(t.text);
        if (t.kind == Token::Kind::Field) return QStringLiteral("<%1>").arg(t.text);
        return QStringLiteral("'%1'").arg(t.text);
    }
    [[noreturn]] void fail(const QString& message) const {
        throw ParseFail{ScriptError{message, cur().line, cur().column, m_routine, false}};
    }
    void expectSymbol(const char* s) {
        if (!acceptSymbol(s))
            fail(QStringLiteral("'%1' expected but %2 found").arg(QLatin1String(s), describe(cur())));
    }
    void expectKeyword(const char* k) {
        if (!acceptKeyword(k))
            fail(QStringLiteral("'%1' expected but %2 found").arg(QLatin1String(k), describe(cur())));
    }
    Token expectIdent() {
        if (cur().kind != Token::Kind::Ident)
            fail(QStringLiteral("a name expected but %1 found").arg(describe(cur())));
        Token t = cur();
        next();
        return t;
    }

    struct Depth {
        ParserImpl& p;
        explicit Depth(ParserImpl& parser) : p(parser) {
            if (++p.m_depth > kMaxDepth) p.fail(QStringLiteral("the code is nested too deeply"));
        }
        ~Depth() { --p.m_depth; }
    };

    // ---- declarations ----
    QString typeName(VarDecl* decl) {
        if (acceptKeyword("array")) {
            if (decl) decl->isArray = true;
            if (acceptSymbol("[")) {
                do {
                    auto low = expression();
                    expectSymbol("..");
                    auto high = expression();
                    if (decl) decl->bounds.emplace_back(std::move(low), std::move(high));
                } while (acceptSymbol(","));
                expectSymbol("]");
            }
            expectKeyword("of");
            return typeName(nullptr);
        }
        if (isKeyword("set")) fail(QStringLiteral("set types are not supported"));
        const QString name = expectIdent().key;
        if (name == u"string" && acceptSymbol("[")) {
            expression();
            expectSymbol("]");
        }
        return name;
    }

    void varSection(std::vector<std::unique_ptr<VarDecl>>& into, bool constants) {
        while (cur().kind == Token::Kind::Ident) {
            std::vector<Token> names{expectIdent()};
            while (acceptSymbol(","))
                names.push_back(expectIdent());
            auto first = std::make_unique<VarDecl>();
            if (acceptSymbol(":"))
                first->typeName = typeName(first.get());
            else if (!constants)
                fail(QStringLiteral("':' expected but %1 found").arg(describe(cur())));
            if (acceptSymbol("="))
                first->init = expression();
            else if (constants)
                fail(QStringLiteral("'=' expected but %1 found").arg(describe(cur())));
            expectSymbol(";");
            for (size_t i = 0; i < names.size(); ++i) {
                std::unique_ptr<VarDecl> d;
                if (i + 1 == names.size()) {
                    d = std::move(first);
                } else {
                    d = std::make_unique<VarDecl>();
                    d->typeName = first->typeName;
                    d->isArray = first->isArray;
                    // Bounds are re-read from the first name's declaration when it is created.
                    for (const auto& b : first->bounds)
                        d->bounds.emplace_back(clone(*b.first), clone(*b.second));
                    if (first->init) d->init = clone(*first->init);
                }
                d->name = names[i].text;
                d->key = names[i].key;
                d->line = names[i].line;
                d->column = names[i].column;
                d->isConst = constants;
                into.push_back(std::move(d));
            }
        }
    }

    static std::unique_ptr<Expr> clone(const Expr& e) {
        auto c = std::make_unique<Expr>();
        c->kind = e.kind;
        c->op = e.op;
        c->value = e.value;
        c->name = e.name;
        c->key = e.key;
        c->text = e.text;
        c->line = e.line;
        c->column = e.column;
        if (e.base) c->base = clone(*e.base);
        for (const auto& a : e.args)
            c->args.push_back(clone(*a));
        return c;
    }

    void routine(Program& prog) {
        auto r = std::make_unique<Routine>();
        r->isFunction = isKeyword("function");
        r->line = cur().line;
        r->column = cur().column;
        next();
        const Token name = expectIdent();
        r->name = name.text;
        r->key = name.key;
        m_routine = r->name;
        if (acceptSymbol("(")) {
            if (!isSymbol(")")) {
                do {
                    bool byRef = false;
                    if (acceptKeyword("var") || isIdent("out")) byRef = true;
                    if (isIdent("out")) next();
                    acceptKeyword("const");
                    std::vector<Token> names{expectIdent()};
                    while (acceptSymbol(","))
                        names.push_back(expectIdent());
                    QString type;
                    if (acceptSymbol(":")) type = typeName(nullptr);
                    std::unique_ptr<Expr> def;
                    if (acceptSymbol("=")) def = expression();
                    for (const Token& n : names) {
                        Param p;
                        p.name = n.text;
                        p.key = n.key;
                        p.typeName = type;
                        p.byRef = byRef;
                        if (def) p.defaultValue = clone(*def);
                        r->params.push_back(std::move(p));
                    }
                } while (acceptSymbol(";"));
            }
            expectSymbol(")");
        }
        if (r->isFunction && acceptSymbol(":")) r->resultType = typeName(nullptr);
        expectSymbol(";");
        if (isIdent("forward")) {
            next();
            expectSymbol(";");
            m_routine.clear();
            return; // the body follows later under the same name
        }
        for (;;) {
            if (acceptKeyword("var"))
                varSection(r->locals, false);
            else if (acceptKeyword("const"))
                varSection(r->locals, true);
            else
                break;
        }
        if (isKeyword("procedure") || isKeyword("function"))
            fail(QStringLiteral("routines inside routines are not supported"));
        expectKeyword("begin");
        r->hasBody = true;
        r->body = statements({"end"});
        r->endLine = cur().line;
        expectKeyword("end");
        expectSymbol(";");
        if (prog.routinesByKey.contains(r->key)) {
            throw ParseFail{ScriptError{
                QStringLiteral("%1 is declared twice").arg(r->name), r->line, r->column, {}, false}};
        }
        prog.routinesByKey.insert(r->key, r.get());
        prog.routines.push_back(std::move(r));
        m_routine.clear();
    }

    // ---- statements ----
    bool atAny(std::initializer_list<const char*> enders) const {
        for (const char* e : enders)
            if (isKeyword(e)) return true;
        return cur().kind == Token::Kind::End;
    }

    StmtList statements(std::initializer_list<const char*> enders) {
        StmtList list;
        for (;;) {
            if (atAny(enders)) break;
            auto s = statement();
            if (s->kind != Stmt::Kind::Empty) list.push_back(std::move(s));
            if (atAny(enders)) break;
            if (!acceptSymbol(";")) fail(QStringLiteral("';' expected but %1 found").arg(describe(cur())));
        }
        return list;
    }

    std::unique_ptr<Stmt> make(Stmt::Kind kind, const Token& at) {
        auto s = std::make_unique<Stmt>();
        s->kind = kind;
        s->line = at.line;
        s->column = at.column;
        return s;
    }

    std::unique_ptr<Stmt> statement() {
        Depth depth(*this);
        const Token at = cur();
        if (at.kind == Token::Kind::Keyword) {
            const QString& k = at.key;
            if (k == u"begin") {
                next();
                auto s = make(Stmt::Kind::Block, at);
                s->body = statements({"end"});
                expectKeyword("end");
                return s;
            }
            if (k == u"if") {
                next();
                auto s = make(Stmt::Kind::If, at);
                s->value = expression();
                expectKeyword("then");
                s->first = statement();
                if (acceptKeyword("else")) s->second = statement();
                return s;
            }
            if (k == u"while") {
                next();
                auto s = make(Stmt::Kind::While, at);
                s->value = expression();
                expectKeyword("do");
                s->first = statement();
                return s;
            }
            if (k == u"repeat") {
                next();
                auto s = make(Stmt::Kind::Repeat, at);
                s->body = statements({"until"});
                expectKeyword("until");
                s->value = expression();
                return s;
            }
            if (k == u"for") {
                next();
                auto s = make(Stmt::Kind::For, at);
                s->target = nameExpr(expectIdent());
                expectSymbol(":=");
                s->value = expression();
                if (acceptKeyword("downto"))
                    s->downTo = true;
                else
                    expectKeyword("to");
                s->limit = expression();
                expectKeyword("do");
                s->first = statement();
                return s;
            }
            if (k == u"case") {
                next();
                auto s = make(Stmt::Kind::Case, at);
                s->value = expression();
                expectKeyword("of");
                while (!isKeyword("else") && !isKeyword("end")) {
                    CaseBranch b;
                    do {
                        auto low = expression();
                        if (acceptSymbol("..")) {
                            auto r = std::make_unique<Expr>();
                            r->kind = Expr::Kind::Binary;
                            r->op = Expr::Op::Range;
                            r->line = low->line;
                            r->column = low->column;
                            r->args.push_back(std::move(low));
                            r->args.push_back(expression());
                            low = std::move(r);
                        }
                        b.labels.push_back(std::move(low));
                    } while (acceptSymbol(","));
                    expectSymbol(":");
                    b.body = statement();
                    s->branches.push_back(std::move(b));
                    if (!acceptSymbol(";")) break;
                }
                if (acceptKeyword("else")) s->body = statements({"end"});
                expectKeyword("end");
                return s;
            }
            if (k == u"with") {
                next();
                auto s = make(Stmt::Kind::With, at);
                do
                    s->withs.push_back(expression());
                while (acceptSymbol(","));
                expectKeyword("do");
                s->first = statement();
                return s;
            }
            if (k == u"try") {
                next();
                auto s = make(Stmt::Kind::Try, at);
                s->body = statements({"except", "finally"});
                if (acceptKeyword("finally")) {
                    s->finally = true;
                } else {
                    expectKeyword("except");
                    if (isKeyword("on")) fail(QStringLiteral("'on' exception handlers are not supported"));
                }
                s->handler = statements({"end"});
                expectKeyword("end");
                return s;
            }
            if (k == u"raise") {
                next();
                auto s = make(Stmt::Kind::Raise, at);
                if (!isSymbol(";") && !atAny({"end", "else", "until", "except", "finally"}))
                    s->value = expression();
                return s;
            }
            if (k == u"end" || k == u"else" || k == u"until" || k == u"except" || k == u"finally")
                return make(Stmt::Kind::Empty, at);
            fail(QStringLiteral("%1 cannot start a statement").arg(describe(at)));
        }
        if (at.kind == Token::Kind::Symbol && at.key == u";") return make(Stmt::Kind::Empty, at);
        if (at.kind == Token::Kind::Ident) {
            if (at.key == u"exit" || at.key == u"break" || at.key == u"continue") {
                const Token after = peek();
                const bool plain =
                    after.kind != Token::Kind::Symbol || after.key == u";" || after.key == u"(";
                if (plain) {
                    next();
                    if (at.key == u"exit") {
                        auto s = make(Stmt::Kind::Exit, at);
                        if (acceptSymbol("(")) {
                            if (!isSymbol(")")) s->value = expression();
                            expectSymbol(")");
                        }
                        return s;
                    }
                    return make(at.key == u"break" ? Stmt::Kind::Break : Stmt::Kind::Continue, at);
                }
            }
        }
        auto target = designator();
        if (acceptSymbol(":=")) {
            auto s = make(Stmt::Kind::Assign, at);
            s->target = std::move(target);
            s->value = expression();
            return s;
        }
        if (target->kind != Expr::Kind::Name && target->kind != Expr::Kind::Call &&
            target->kind != Expr::Kind::Member)
            fail(QStringLiteral("a statement expected but %1 found").arg(describe(at)));
        auto s = make(Stmt::Kind::Call, at);
        s->value = std::move(target);
        return s;
    }

    // ---- expressions ----
    std::unique_ptr<Expr> binary(Expr::Op op, std::unique_ptr<Expr> a, std::unique_ptr<Expr> b,
                                 const Token& at) {
        auto e = std::make_unique<Expr>();
        e->kind = Expr::Kind::Binary;
        e->op = op;
        e->line = at.line;
        e->column = at.column;
        e->args.push_back(std::move(a));
        e->args.push_back(std::move(b));
        return e;
    }

    std::unique_ptr<Expr> expression() {
        Depth depth(*this);
        auto left = simpleExpression();
        for (;;) {
            const Token at = cur();
            Expr::Op op = Expr::Op::None;
            if (at.kind == Token::Kind::Symbol) {
                if (at.key == u"=")
                    op = Expr::Op::Equal;
                else if (at.key == u"<>")
                    op = Expr::Op::NotEqual;
                else if (at.key == u"<")
                    op = Expr::Op::Less;
                else if (at.key == u"<=")
                    op = Expr::Op::LessEqual;
                else if (at.key == u">")
                    op = Expr::Op::Greater;
                else if (at.key == u">=")
                    op = Expr::Op::GreaterEqual;
            } else if (at.kind == Token::Kind::Keyword) {
                if (at.key == u"in")
                    op = Expr::Op::In;
                else if (at.key == u"is")
                    op = Expr::Op::Is;
            }
            if (op == Expr::Op::None) return left;
            next();
            left = binary(op, std::move(left), simpleExpression(), at);
        }
    }

    std::unique_ptr<Expr> simpleExpression() {
        auto left = term();
        for (;;) {
            const Token at = cur();
            Expr::Op op = Expr::Op::None;
            if (at.kind == Token::Kind::Symbol && at.key == u"+")
                op = Expr::Op::Add;
            else if (at.kind == Token::Kind::Symbol && at.key == u"-")
                op = Expr::Op::Subtract;
            else if (at.kind == Token::Kind::Keyword && at.key == u"or")
                op = Expr::Op::Or;
            else if (at.kind == Token::Kind::Keyword && at.key == u"xor")
                op = Expr::Op::Xor;
            if (op == Expr::Op::None) return left;
            next();
            left = binary(op, std::move(left), term(), at);
        }
    }

    std::unique_ptr<Expr> term() {
        auto left = factor();
        for (;;) {
            const Token at = cur();
            Expr::Op op = Expr::Op::None;
            if (at.kind == Token::Kind::Symbol && at.key == u"*")
                op = Expr::Op::Multiply;
            else if (at.kind == Token::Kind::Symbol && at.key == u"/")
                op = Expr::Op::Divide;
            else if (at.kind == Token::Kind::Keyword) {
                if (at.key == u"div")
                    op = Expr::Op::IntDivide;
                else if (at.key == u"mod")
                    op = Expr::Op::Modulo;
                else if (at.key == u"and")
                    op = Expr::Op::And;
                else if (at.key == u"shl")
                    op = Expr::Op::Shl;
                else if (at.key == u"shr")
                    op = Expr::Op::Shr;
                else if (at.key == u"as")
                    op = Expr::Op::As;
            }
            if (op == Expr::Op::None) return left;
            next();
            left = binary(op, std::move(left), factor(), at);
        }
    }

    std::unique_ptr<Expr> factor() {
        Depth depth(*this);
        const Token at = cur();
        auto unary = [&](Expr::Op op) {
            next();
            auto e = std::make_unique<Expr>();
            e->kind = Expr::Kind::Unary;
            e->op = op;
            e->line = at.line;
            e->column = at.column;
            e->args.push_back(factor());
            return e;
        };
        if (at.kind == Token::Kind::Keyword && at.key == u"not") return unary(Expr::Op::Not);
        if (at.kind == Token::Kind::Symbol && at.key == u"-") return unary(Expr::Op::Negate);
        if (at.kind == Token::Kind::Symbol && at.key == u"+") return unary(Expr::Op::Plus);
        return designator();
    }

    std::unique_ptr<Expr> nameExpr(const Token& t) {
        auto e = std::make_unique<Expr>();
        e->kind = Expr::Kind::Name;
        e->name = t.text;
        e->key = t.key;
        e->line = t.line;
        e->column = t.column;
        return e;
    }

    std::unique_ptr<Expr> primary() {
        const Token at = cur();
        auto literal = [&](QVariant v) {
            next();
            auto e = std::make_unique<Expr>();
            e->kind = Expr::Kind::Literal;
            e->value = std::move(v);
            e->line = at.line;
            e->column = at.column;
            return e;
        };
        switch (at.kind) {
        case Token::Kind::Number:
        case Token::Kind::String:
            return literal(at.value);
        case Token::Kind::Field: {
            next();
            auto e = std::make_unique<Expr>();
            e->kind = Expr::Kind::Field;
            e->text = at.text;
            e->line = at.line;
            e->column = at.column;
            return e;
        }
        case Token::Kind::Ident:
            next();
            return nameExpr(at);
        case Token::Kind::Keyword:
            if (at.key == u"true") return literal(true);
            if (at.key == u"false") return literal(false);
            if (at.key == u"nil") return literal(QVariant());
            break;
        case Token::Kind::Symbol:
            if (at.key == u"(") {
                next();
                auto e = expression();
                expectSymbol(")");
                return e;
            }
            if (at.key == u"[") {
                next();
                auto e = std::make_unique<Expr>();
                e->kind = Expr::Kind::Set;
                e->line = at.line;
                e->column = at.column;
                if (!isSymbol("]")) {
                    do {
                        auto item = expression();
                        if (acceptSymbol(".."))
                            item = binary(Expr::Op::Range, std::move(item), expression(), at);
                        e->args.push_back(std::move(item));
                    } while (acceptSymbol(","));
                }
                expectSymbol("]");
                return e;
            }
            break;
        case Token::Kind::End:
            break;
        }
        fail(QStringLiteral("a value expected but %1 found").arg(describe(at)));
    }

    std::unique_ptr<Expr> designator() {
        auto e = primary();
        for (;;) {
            const Token at = cur();
            if (acceptSymbol(".")) {
                const Token name = expectIdent();
                auto m = std::make_unique<Expr>();
                m->kind = Expr::Kind::Member;
                m->name = name.text;
                m->key = name.key;
                m->line = name.line;
                m->column = name.column;
                m->base = std::move(e);
                e = std::move(m);
            } else if (isSymbol("(") || isSymbol("[")) {
                const bool call = isSymbol("(");
                next();
                auto c = std::make_unique<Expr>();
                c->kind = call ? Expr::Kind::Call : Expr::Kind::Index;
                c->line = at.line;
                c->column = at.column;
                c->base = std::move(e);
                if (!isSymbol(call ? ")" : "]")) {
                    do
                        c->args.push_back(expression());
                    while (acceptSymbol(","));
                }
                expectSymbol(call ? ")" : "]");
                e = std::move(c);
            } else {
                return e;
            }
        }
    }

    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    int m_depth = 0;
    QString m_routine;
};

} // namespace

bool Program::hasStatements() const {
    return !main.empty() || !routines.empty();
}

QString ScriptError::toString() const {
    QString where;
    if (line > 0)
        where = column > 0 ? QStringLiteral("line %1, column %2").arg(line).arg(column)
                           : QStringLiteral("line %1").arg(line);
    if (!routine.isEmpty())
        where += (where.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("in ") + routine;
    return where.isEmpty() ? message : where + QStringLiteral(": ") + message;
}

std::unique_ptr<Program> Parser::parseProgram(const QString& source, ScriptError* error) {
    ScriptError local;
    ScriptError& err = error ? *error : local;
    err = {};
    std::vector<Token> tokens = Tokenizer::run(source, &err);
    if (tokens.empty()) return nullptr;
    try {
        ParserImpl p(std::move(tokens));
        return p.program();
    } catch (const ParseFail& f) {
        err = f.error;
        return nullptr;
    }
}

std::unique_ptr<Expr> Parser::parseExpression(const QString& source, ScriptError* error) {
    ScriptError local;
    ScriptError& err = error ? *error : local;
    err = {};
    std::vector<Token> tokens = Tokenizer::run(source, &err);
    if (tokens.empty()) return nullptr;
    try {
        ParserImpl p(std::move(tokens));
        return p.wholeExpression();
    } catch (const ParseFail& f) {
        err = f.error;
        return nullptr;
    }
}

} // namespace script
