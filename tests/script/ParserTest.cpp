// How the one grammar reads code and the expressions of texts: the same forms, Pascal's
// operator levels in code, comparisons binding tighter than and/or in texts.
#include "script/Parser.h"

#include <gtest/gtest.h>

using namespace script;

namespace {

QString opText(Expr::Op op) {
    static const char* const names[] = {
        "?",  "+", "-",  "*", "/",  "div", "mod", "and", "or",  "xor", "shl", "shr", "=",
        "<>", "<", "<=", ">", ">=", "in",  "is",  "as",  "not", "neg", "pos", ".."};
    return QString::fromLatin1(names[static_cast<int>(op)]);
}

// The tree in prefix form: (op a b), names bare, strings in quotes, fields in <>.
QString tree(const Expr& e) {
    QStringList parts;
    switch (e.kind) {
    case Expr::Kind::Literal:
        return e.value.typeId() == QMetaType::QString ? "'" + e.value.toString() + "'"
               : e.value.isNull()                     ? QStringLiteral("null")
                                                      : e.value.toString();
    case Expr::Kind::Name:
        return e.name;
    case Expr::Kind::Field:
        return "<" + e.text + ">";
    case Expr::Kind::Member:
        return tree(*e.base) + "." + (e.quoted ? "\"" + e.name + "\"" : e.name);
    case Expr::Kind::Index:
    case Expr::Kind::Call:
        for (const auto& a : e.args)
            parts << tree(*a);
        return tree(*e.base) + (e.kind == Expr::Kind::Call ? "(" : "[") + parts.join(", ") +
               (e.kind == Expr::Kind::Call ? ")" : "]");
    case Expr::Kind::Set:
        for (const auto& a : e.args)
            parts << tree(*a);
        return "[" + parts.join(", ") + "]";
    case Expr::Kind::Unary:
    case Expr::Kind::Binary:
        parts << opText(e.op);
        for (const auto& a : e.args)
            parts << tree(*a);
        return "(" + parts.join(' ') + ")";
    }
    return {};
}

QString parsed(const char* source, Parser::Rules rules) {
    ScriptError error;
    const auto e = Parser::parseExpression(QString::fromUtf8(source), &error, rules);
    return e ? tree(*e) : "error: " + error.toString();
}

TEST(ScriptGrammar, CodeAndTextsReadTheSameFormsWithTheirOperatorLevels) {
    struct Case {
        const char* source;
        const char* code; // as code reads it; nullptr: as texts read it; "error": code refuses it
        const char* text;
    } cases[] = {
        // The levels the two share.
        {"1 + 2 * 3 - 4", nullptr, "(- (+ 1 (* 2 3)) 4)"},
        {"-a * b div c mod d", nullptr, "(mod (div (* (neg a) b) c) d)"},
        {"not a = b", nullptr, "(= (not a) b)"},
        {"a or b and c", nullptr, "(or a (and b c))"},
        {"F(x, (y + 1) * 2)[3]", nullptr, "F(x, (* (+ y 1) 2))[3]"},
        {"x in [1, 2..4]", nullptr, "(in x [1, (.. 2 4)])"},
        // Where Pascal's levels differ: and/or/xor bind like * and +.
        {"a = 1 and b = 2", "(= (= a (and 1 b)) 2)", "(and (= a 1) (= b 2))"},
        {"i and 1 = 0", "(= (and i 1) 0)", "(and i (= 1 0))"},
        {"a < b or c", "(< a (or b c))", "(or (< a b) c)"},
        {"x xor y + 1", "(+ (xor x y) 1)", "(xor x (+ y 1))"},
        // Forms of texts: quoted names and strings, Page#, C-like operators, angle brackets.
        {"<T.\"F\">=1", "(= <T.\"F\"> 1)", "(= T.\"F\" 1)"},
        {"<T.\"F\">>=1", "(>= <T.\"F\"> 1)", "(>= T.\"F\" 1)"},
        {"Sales Lines.\"Net amount\" * 2", "error", "(* Sales Lines.\"Net amount\" 2)"},
        {"<Page#> + Page#", "error", "(+ Page# Page#)"},
        {"a == b && c != d || !e", "error", "(or (and (= a b) (<> c d)) (not e))"},
        {"7 % 2", "error", "(mod 7 2)"},
        {"\"text\" + 'x'", nullptr, "(+ 'text' 'x')"},
        {"<IIF(<A> > 1, 'x', 'y')>", "error", "IIF((> A 1), 'x', 'y')"},
        {"IIF(<T.\"F\"> > 0, 1, 0)", "IIF((> <T.\"F\"> 0), 1, 0)", "IIF((> T.\"F\" 0), 1, 0)"},
        // Comment marks inside quoted names are part of the name, in code too.
        {"<T.\"a//b{c\"> + 1", "(+ <T.\"a//b{c\"> 1)", "(+ T.\"a//b{c\" 1)"},
        {"null", "null", "null"},
        {"Null", "Null", "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const char* code = c.code ? c.code : c.text;
        if (qstrcmp(code, "error") == 0)
            EXPECT_TRUE(parsed(c.source, Parser::Rules::Code).startsWith("error: line 1"));
        else
            EXPECT_EQ(parsed(c.source, Parser::Rules::Code), QString::fromUtf8(code));
        EXPECT_EQ(parsed(c.source, Parser::Rules::Text), QString::fromUtf8(c.text));
    }
}

TEST(ScriptGrammar, LongChainsAndDeepNestingAreRefusedUnderBothRules) {
    const QString chain = "1" + QString("+1").repeated(5000);
    const QString nested = QString(5000, u'(') + "1" + QString(5000, u')');
    for (Parser::Rules rules : {Parser::Rules::Code, Parser::Rules::Text}) {
        ScriptError error;
        EXPECT_EQ(Parser::parseExpression(chain, &error, rules), nullptr);
        EXPECT_TRUE(error.message.contains("too long")) << error.toString().toStdString();
        EXPECT_EQ(Parser::parseExpression(nested, &error, rules), nullptr);
        EXPECT_TRUE(error.message.contains("nested too deeply")) << error.toString().toStdString();
    }
    // A chain within the limit still reads, left to right.
    const auto e = Parser::parseExpression("1" + QString("+1").repeated(900), nullptr, Parser::Rules::Text);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->height, 901);
}

} // namespace
