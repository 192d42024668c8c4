/*
 * Turns tokens from Tokenizer into a Program or a single Expr tree by recursive descent.
 * Parser::parseProgram and Parser::parseExpression tokenize the source, build a ParserImpl over
 * the tokens with one of the two operator tables, and catch the ParseFail that every error path
 * throws, copying its ScriptError out and returning null. Inside ParserImpl, declarations and
 * statements call expression(), which climbs the table's levels down to factor, designator and
 * primary. The text rules add <...> references, table names with spaces, null and '!'. A depth
 * counter and an expression height limit bound the recursion.
 */
#include "Parser.h"

#include "OperatorTable.h"
#include "Tokenizer.h"

#include <QSet>
#include <cmath>
#include <optional>

namespace script {

namespace {

// Nesting deeper than this is refused: the parser and interpreter recurse over it.
constexpr int kMaxDepth = 200;
// Levels of operators below one another, chains included.
constexpr int kMaxHeight = 1000;

// Carries an error out of any depth of the recursion in one jump; both public entry points and
// fieldExpression catch it.
struct ParseFail {
    ScriptError error;
};

class ParserImpl {
public:
    // The text rules are chosen by identity with the OperatorTable::text() singleton, not by
    // comparing contents.
    ParserImpl(std::vector<Token> tokens, const OperatorTable& operators, const QString& source)
        : m_tokens(std::move(tokens)), m_operators(operators),
          m_textRules(&operators == &OperatorTable::text()), m_source(source) {}

    // Reads in a fixed order: an optional "program Name;", an optional "uses A, B;", any mix of
    // var, const, procedure and function sections, then an optional begin...end main block ended
    // by '.', ';' or nothing.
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
            // hasMain is set only when 'begin' is present, so a script with only declarations
            // parses and has no main block.
            prog->hasMain = true;
            prog->main = statements({"end"});
            expectKeyword("end");
            if (!acceptSymbol(".")) acceptSymbol(";");
        }
        // Anything left over, such as a statement after the final end, is an error.
        if (cur().kind != Token::Kind::End)
            fail(QStringLiteral("%1 is not expected here").arg(describe(cur())));
        return prog;
    }

    // Used for the public expression entry and for the inside of <...> references; trailing tokens
    // are refused, so "1 2" fails at '2'.
    std::unique_ptr<Expr> wholeExpression() {
        auto e = expression();
        if (cur().kind != Token::Kind::End)
            fail(QStringLiteral("%1 is not expected here").arg(describe(cur())));
        return e;
    }

private:
    // ---- tokens ----
    const Token& cur() const { return m_tokens[m_pos]; }
    // Clamped to the last token, so looking past the end returns that token instead of reading out
    // of range.
    const Token& peek(size_t ahead = 1) const {
        return m_tokens[std::min(m_pos + ahead, m_tokens.size() - 1)];
    }
    // Never moves past the last token, so cur() always stays in range.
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
    QString describe(const Token& t) const {
        if (t.kind == Token::Kind::End)
            return m_textRules ? QStringLiteral("the end of the expression")
                               : QStringLiteral("the end of the script");
        if (t.kind == Token::Kind::String) return QStringLiteral("the string '%1'").arg(t.text);
        if (t.kind == Token::Kind::Field) return QStringLiteral("<%1>").arg(t.text);
        return QStringLiteral("'%1'").arg(t.text);
    }
    // The position comes from the current token, and m_routine names the routine being read (empty
    // outside routines).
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

    // Every statement, expression and factor opens one of these; more than kMaxDepth open at once
    // throws. The destructor also runs while a ParseFail unwinds, so the count stays balanced.
    struct Depth {
        ParserImpl& p;
        explicit Depth(ParserImpl& parser) : p(parser) {
            if (++p.m_depth > kMaxDepth) p.fail(QStringLiteral("the code is nested too deeply"));
        }
        ~Depth() { --p.m_depth; }
    };

    // ---- declarations ----
    QString typeName(VarDecl* decl) {
        // Array bounds go into decl only when one is given. The element type is read with nullptr,
        // so in "array of array of X" only the outer bounds are kept and "x" is returned. For
        // example, "array[1..3, 0..9] of integer" gives two bound pairs and returns "integer".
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
        // The length in string[20] is parsed and then thrown away.
        if (name == u"string" && acceptSymbol("[")) {
            expression();
            expectSymbol("]");
        }
        return name;
    }

    // Reads groups such as "a, b: T = init;" for as long as the current token is an identifier, so
    // the section ends at begin, procedure or any keyword. Variables require ':' and constants
    // require '='.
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
            // Every name gets its own VarDecl. The last name takes the parsed one, and earlier
            // names get deep copies of its type, array flag, bounds and initializer, so no
            // expression tree is shared. For example, "x, y: integer = 0;" gives x a cloned 0 and
            // gives y the original.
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

    // A deep copy, field by field; a field of Expr that is not listed here is not copied.
    static std::unique_ptr<Expr> clone(const Expr& e) {
        auto c = std::make_unique<Expr>();
        c->kind = e.kind;
        c->op = e.op;
        c->value = e.value;
        c->name = e.name;
        c->key = e.key;
        c->text = e.text;
        c->quoted = e.quoted;
        c->height = e.height;
        c->line = e.line;
        c->column = e.column;
        if (e.base) c->base = clone(*e.base);
        for (const auto& a : e.args)
            c->args.push_back(clone(*a));
        return c;
    }

    // Reads a procedure or function header, its locals and its body, and registers it in prog
    // under its folded name. m_routine is set while it is read so that errors carry the routine's
    // name.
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
                    // 'var' is a keyword and is consumed here, while 'out' is only an identifier
                    // and is skipped on the next line. 'const' is accepted and adds nothing.
                    if (acceptKeyword("var") || isIdent("out")) byRef = true;
                    if (isIdent("out")) next();
                    acceptKeyword("const");
                    std::vector<Token> names{expectIdent()};
                    while (acceptSymbol(","))
                        names.push_back(expectIdent());
                    QString type;
                    if (acceptSymbol(":")) type = typeName(nullptr);
                    std::unique_ptr<Expr> def;
                    // A default value applies to every name of its group and is cloned for each
                    // parameter.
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
        // A forward declaration adds nothing to prog, so the body that comes later under the same
        // name is not counted as a duplicate.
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
        // The line of the closing 'end' is taken before the token is consumed.
        r->endLine = cur().line;
        expectKeyword("end");
        expectSymbol(";");
        // Checked only after the whole body is read. The error points at the routine's header and
        // carries no routine name.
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
        // Also true at the end of the tokens, so an unclosed block stops here and expectKeyword
        // then reports the missing 'end'.
        for (const char* e : enders)
            if (isKeyword(e)) return true;
        return cur().kind == Token::Kind::End;
    }

    // Statements are separated by ';'. The separator is optional before an ender, and empty
    // statements (";;", or a ';' before end) are dropped. For example, "a := 1 b := 2" fails at b
    // with "';' expected".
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

    // The first token chooses the form: keywords start structured statements, exit, break and
    // continue are identifiers handled here, and anything else must be a designator. A designator
    // either takes ':=' or must be a name, a call or a member.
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
                // A nested if has already taken a following else, so else binds to the nearest if.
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
                // The loop variable can only be a plain name, never a member or an index.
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
                // Labels are separated by commas, and "a..b" becomes a Range binary whose operands
                // are the bounds. A branch with no ';' after it ends the list, so 'else' or 'end'
                // must come next.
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
                // The body ends at except or finally. In both forms the handler is a statement
                // list up to 'end', and only the finally flag tells them apart.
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
                // A bare 'raise', with nothing after it but ';' or a closing keyword, has no
                // value.
                if (!isSymbol(";") && !atAny({"end", "else", "until", "except", "finally"}))
                    s->value = expression();
                return s;
            }
            // Closing keywords are not consumed and stand for an empty statement, as in "if a then
            // else b" or "while x do end".
            if (k == u"end" || k == u"else" || k == u"until" || k == u"except" || k == u"finally")
                return make(Stmt::Kind::Empty, at);
            fail(QStringLiteral("%1 cannot start a statement").arg(describe(at)));
        }
        // The ';' is left in place for the statements loop to consume.
        if (at.kind == Token::Kind::Symbol && at.key == u";") return make(Stmt::Kind::Empty, at);
        if (at.kind == Token::Kind::Ident) {
            // These words are statements only when followed by a non-symbol, ';' or '('. So "exit
            // := 1" or "break.x" fall through to the designator path and treat the word as a name.
            if (at.key == u"exit" || at.key == u"break" || at.key == u"continue") {
                const Token after = peek();
                const bool plain =
                    after.kind != Token::Kind::Symbol || after.key == u";" || after.key == u"(";
                if (plain) {
                    next();
                    if (at.key == u"exit") {
                        auto s = make(Stmt::Kind::Exit, at);
                        // Both "exit(value)" and "exit()" are accepted; the second leaves the
                        // value empty.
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
        // A bare expression that is a literal, an index or an operator expression is not a
        // statement, so "a[1]" on its own fails.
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
        // Each node is one taller than its taller operand, so in (1+2)+3 the outer '+' is one
        // above the inner one, and a chain's height grows with its length.
        e->height = std::max(a->height, b->height) + 1;
        // Long chains (1+1+1...) nest to the left: keep evaluation and destruction shallow.
        if (e->height > kMaxHeight) fail(QStringLiteral("the expression is too long"));
        e->args.push_back(std::move(a));
        e->args.push_back(std::move(b));
        return e;
    }

    std::unique_ptr<Expr> expression() {
        // Depth is counted once per expression, not once per operator level.
        Depth depth(*this);
        return operatorLevel(0);
    }

    // A nested expression where '>' compares again: parentheses, arguments, set items.
    std::unique_ptr<Expr> nested() {
        // Inside <...>, parentheses, call arguments and set items clear the flag, so in <IIF(A >
        // 1, 'x', 'y')> the '>' compares. The flag is restored afterwards.
        const bool saved = m_angleOpen;
        m_angleOpen = false;
        auto e = expression();
        m_angleOpen = saved;
        return e;
    }

    // Operands of the next level joined by the operators of this one, left to right.
    std::unique_ptr<Expr> operatorLevel(int level) {
        // Past the last level come the operands. Each level loops left to right, so a - b - c
        // becomes (a - b) - c. With the code table, "a = 1 or b = 2" parses as (a = (1 or b)) = 2,
        // because 'or' binds tighter than '='. With the text table it becomes (a = 1) or (b = 2).
        if (level == m_operators.levels()) return factor();
        auto left = operatorLevel(level + 1);
        for (;;) {
            const Token at = cur();
            const Expr::Op op = m_operators.find(level, at);
            // Inside <...> a '>' closes the reference rather than comparing.
            if (op == Expr::Op::None ||
                (m_angleOpen && (op == Expr::Op::Greater || op == Expr::Op::GreaterEqual)))
                return left;
            // The operator token is consumed before the right operand is read.
            next();
            left = binary(op, std::move(left), operatorLevel(level + 1), at);
        }
    }

    // Prefix operators nest through factor itself, so "- - x" is two Negate nodes, and each one
    // passes the depth check. '!' means not only under the text rules.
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
            e->height = e->args.front()->height + 1;
            return e;
        };
        if (at.kind == Token::Kind::Keyword && at.key == u"not") return unary(Expr::Op::Not);
        if (at.kind == Token::Kind::Symbol && at.key == u"!" && m_textRules) return unary(Expr::Op::Not);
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

    // Only raises the height, to one above the tallest argument or base.
    static void setHeight(Expr& e) {
        for (const auto& a : e.args)
            e.height = std::max(e.height, a->height + 1);
        if (e.base) e.height = std::max(e.height, e.base->height + 1);
    }

    // Reads one operand: a literal, a field reference, a name, true, false or nil, a parenthesised
    // expression, a set, or under the text rules an angle expression.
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
            // Under the text rules the inside of <...> is parsed as an expression. Under the code
            // rules the field stays as its raw text.
            if (m_textRules) return fieldExpression(at);
            auto e = std::make_unique<Expr>();
            e->kind = Expr::Kind::Field;
            e->text = at.text;
            e->line = at.line;
            e->column = at.column;
            return e;
        }
        case Token::Kind::Ident:
            // 'null' is a literal only under the text rules; in code, nil is the null value.
            if (m_textRules && at.key == u"null") return literal(QVariant());
            next();
            if (m_textRules) {
                if (std::optional<Token> spaced = spacedTableName(at)) return nameExpr(*spaced);
            }
            return nameExpr(at);
        case Token::Kind::Keyword:
            if (at.key == u"true") return literal(true);
            if (at.key == u"false") return literal(false);
            if (at.key == u"nil") return literal(QVariant());
            break;
        case Token::Kind::Symbol:
            if (at.key == u"(") {
                next();
                // No node is made for the parentheses; the inner expression is returned as it is.
                auto e = nested();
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
                        auto item = nested();
                        // A range item "a..b" becomes a Range binary placed at the '['.
                        if (acceptSymbol("..")) item = binary(Expr::Op::Range, std::move(item), nested(), at);
                        e->args.push_back(std::move(item));
                    } while (acceptSymbol(","));
                }
                expectSymbol("]");
                setHeight(*e);
                return e;
            }
            if (at.key == u"<" && m_textRules) return angleExpression();
            break;
        case Token::Kind::End:
            break;
        }
        fail(QStringLiteral("a value expected but %1 found").arg(describe(at)));
    }

    // <Table."Field">, <Variable>, <Page#> in an expression: what is inside is an expression.
    std::unique_ptr<Expr> fieldExpression(const Token& at) {
        // Tokenizes the text inside the brackets in Expression mode and parses it with a fresh
        // ParserImpl using the same table. It inherits m_depth, so nesting is counted across the
        // two parsers. An empty token list means the tokenizer failed, and its error is thrown.
        ScriptError error;
        std::vector<Token> tokens = Tokenizer::run(at.text, Tokenizer::Mode::Expression, &error);
        try {
            if (tokens.empty()) throw ParseFail{error};
            ParserImpl inner(std::move(tokens), m_operators, at.text);
            inner.m_depth = m_depth;
            return inner.wholeExpression();
        } catch (const ParseFail& f) {
            // Where the error is inside the brackets, counted in the whole source.
            throw ParseFail{
                ScriptError{f.error.message, at.line, at.column + f.error.column, m_routine, false}};
        }
    }

    // A '<' where a value starts and the brackets hold more than a name: <IIF(<A>, 'x', 'y')>.
    std::unique_ptr<Expr> angleExpression() {
        // While the flag is set, operatorLevel stops at '>' and '>=', so the first such token
        // closes the reference.
        next();
        const bool saved = m_angleOpen;
        m_angleOpen = true;
        auto e = expression();
        m_angleOpen = saved;
        // <T."F">=1: the closing '>' read together with the '=' after it.
        if (isSymbol(">=")) {
            Token& glued = m_tokens[m_pos];
            glued.text = glued.key = QStringLiteral("=");
            ++glued.column;
            ++glued.offset;
            return e;
        }
        expectSymbol(">");
        return e;
    }

    // Keywords that work as operators, and 'not', can never be a word of a spaced table name.
    static bool isOperatorWord(const Token& t) {
        static const QSet<QString> words{QStringLiteral("and"), QStringLiteral("or"),  QStringLiteral("xor"),
                                         QStringLiteral("not"), QStringLiteral("div"), QStringLiteral("mod"),
                                         QStringLiteral("in"),  QStringLiteral("is"),  QStringLiteral("as"),
                                         QStringLiteral("shl"), QStringLiteral("shr")};
        return words.contains(t.key);
    }

    // A table whose name has spaces (Sales Lines."Amount" written without quotes): the words
    // from first up to a '.' with a quoted field name after it, as written. Nothing, with the
    // parser where it was, when the words are not followed that way.
    std::optional<Token> spacedTableName(const Token& first) {
        auto isWord = [](const Token& t) {
            return t.kind == Token::Kind::Ident || (t.kind == Token::Kind::Keyword && !isOperatorWord(t));
        };
        // Called after the first word is consumed, so cur() is the second word. If it is not a
        // word, nothing is joined.
        if (!isWord(cur())) return std::nullopt;
        size_t i = m_pos;
        // Words and numbers are skipped; since cur() is a word, i ends past m_pos and m_tokens[i -
        // 1] is the last word.
        while (isWord(m_tokens[i]) || m_tokens[i].kind == Token::Kind::Number)
            ++i;
        const Token& dot = m_tokens[i];
        if (!(dot.kind == Token::Kind::Symbol && dot.key == u".") || i + 1 >= m_tokens.size() ||
            !m_tokens[i + 1].quoted || m_tokens[i - 1].line != first.line)
            return std::nullopt;
        Token joined = first;
        // The name is cut from the source between the first word's offset and the last word's end,
        // so its spacing is kept: Sales Lines."Amount" gives "Sales Lines". The parser is left at
        // the '.', so designator then reads the member.
        joined.text = m_source.mid(first.offset, m_tokens[i - 1].end - first.offset);
        joined.key = joined.text.toLower();
        m_pos = i;
        return joined;
    }

    // Applies any run of postfix parts left to right: a.b(1)[2] becomes Index(Call(Member(a, b),
    // 1), 2).
    std::unique_ptr<Expr> designator() {
        auto e = primary();
        for (;;) {
            const Token at = cur();
            if (acceptSymbol(".")) {
                // Table."Field" and Table.Field in expressions; any name may follow the dot.
                const bool quotedName = m_textRules && cur().quoted;
                const Token name = m_textRules && (quotedName || cur().kind == Token::Kind::Keyword)
                                       ? takeToken()
                                       : expectIdent();
                auto m = std::make_unique<Expr>();
                m->kind = Expr::Kind::Member;
                m->name = name.text;
                m->key = name.text.toLower();
                m->quoted = quotedName;
                m->line = name.line;
                m->column = name.column;
                m->base = std::move(e);
                setHeight(*m);
                e = std::move(m);
            } else if (isSymbol("(") || isSymbol("[")) {
                const bool call = isSymbol("(");
                next();
                auto c = std::make_unique<Expr>();
                c->kind = call ? Expr::Kind::Call : Expr::Kind::Index;
                // A call or index is placed at its opening bracket.
                c->line = at.line;
                c->column = at.column;
                c->base = std::move(e);
                if (!isSymbol(call ? ")" : "]")) {
                    do
                        c->args.push_back(nested());
                    while (acceptSymbol(","));
                }
                expectSymbol(call ? ")" : "]");
                setHeight(*c);
                e = std::move(c);
            } else {
                return e;
            }
        }
    }

    // Consumes the current token whatever its kind.
    Token takeToken() {
        Token t = cur();
        next();
        return t;
    }

    // Not const, because angleExpression rewrites a glued ">=" token in place.
    std::vector<Token> m_tokens;
    const OperatorTable& m_operators;
    const bool m_textRules;
    // Used only to cut spaced table names by offset; for an inner parser it is the text inside the
    // brackets.
    const QString m_source;
    size_t m_pos = 0;
    int m_depth = 0;
    // True while the innermost open bracket is a '<' reference rather than a parenthesis, argument
    // list or set.
    bool m_angleOpen = false;
    QString m_routine;
};

} // namespace

// A program with only global declarations has no statements.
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

// error may be null and is reset first. If the tokenizer returns no tokens, null is returned and
// err holds whatever Tokenizer::run wrote into it.
std::unique_ptr<Program> Parser::parseProgram(const QString& source, ScriptError* error) {
    ScriptError local;
    ScriptError& err = error ? *error : local;
    err = {};
    std::vector<Token> tokens = Tokenizer::run(source, Tokenizer::Mode::Code, &err);
    if (tokens.empty()) return nullptr;
    try {
        ParserImpl p(std::move(tokens), OperatorTable::code(), source);
        return p.program();
    } catch (const ParseFail& f) {
        err = f.error;
        return nullptr;
    }
}

// Rules::Text selects both the Expression tokenizer mode and the text table; any other value uses
// Code mode and the code table.
std::unique_ptr<Expr> Parser::parseExpression(const QString& source, ScriptError* error, Rules rules) {
    ScriptError local;
    ScriptError& err = error ? *error : local;
    err = {};
    const bool text = rules == Rules::Text;
    std::vector<Token> tokens =
        Tokenizer::run(source, text ? Tokenizer::Mode::Expression : Tokenizer::Mode::Code, &err);
    if (tokens.empty()) return nullptr;
    try {
        ParserImpl p(std::move(tokens), text ? OperatorTable::text() : OperatorTable::code(), source);
        return p.wholeExpression();
    } catch (const ParseFail& f) {
        err = f.error;
        return nullptr;
    }
}

} // namespace script
