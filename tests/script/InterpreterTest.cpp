/*
 * Runs small scripts end to end through Parser::parseProgram and Interpreter against a scripted
 * host, then checks what the global R holds or which error text comes out. TestHost answers names,
 * calls, fields, properties, methods and settings from fixed tables, so each case can predict its
 * result. runScript ties parsing and running together and keeps the program next to the outcome.
 * Further groups check that parse-time nesting limits refuse deep source, that integerOp's quick
 * answers match binaryOp, and that host objects are looked up through constantName once per place
 * in the code.
 */
#include "script/Interpreter.h"
#include "script/Parser.h"
#include "script/ValueOps.h"

#include <QHash>
#include <gtest/gtest.h>
#include <limits>

using namespace script;

namespace {

// A host with one object, Box (Visible, Width, Font.Style), a field <T."F"> = 7 and the
// functions IntToStr and UpperCase.
class TestHost : public Host {
public:
    // Keys are lower case because the interpreter asks with lower-cased names (Box.Width arrives
    // as "width"). Only these two keys can be read or set on the root object, so Box.Height fails.
    QHash<QString, QVariant> props{{QStringLiteral("visible"), true}, {QStringLiteral("width"), 100}};
    // Holds Box.Font.Style; each fresh host starts it at 0.
    qint64 fontStyle = 0;
    QStringList log;

    // Only "box" names an object. Its ObjectRef has an empty path, which property and setProperty
    // below treat as the root object.
    std::optional<QVariant> name(const QString& key) override {
        if (key == u"box") return QVariant::fromValue(ObjectRef{1, {}, QStringLiteral("TBox")});
        return std::nullopt;
    }
    // Returning nullopt means the host does not know the function, which the interpreter reports
    // as unknown (see the NoSuch case).
    std::optional<QVariant> call(const QString& key, QVariantList& args) override {
        if (key == u"inttostr" && args.size() == 1) return QString::number(args[0].toLongLong());
        if (key == u"uppercase" && args.size() == 1) return args[0].toString().toUpper();
        if (key == u"log") {
            log << text(args.value(0));
            return QVariant();
        }
        return std::nullopt;
    }
    // Answers only the field text T."F", with 7; any other field throws HostError.
    QVariant field(const QString& text) override {
        if (text == u"T.\"F\"") return 7;
        throw HostError{QStringLiteral("no field ") + text};
    }
    std::optional<QVariant> property(const ObjectRef& o, const QString& key) override {
        // Font is a sub-object: the same id 1 with path "font", so a following .Style reaches the
        // next branch.
        if (o.path.isEmpty() && key == u"font")
            return QVariant::fromValue(ObjectRef{1, QStringLiteral("font"), {}});
        if (o.path == u"font" && key == u"style") return qlonglong(fontStyle);
        if (o.path.isEmpty() && props.contains(key)) return props.value(key);
        return std::nullopt;
    }
    bool setProperty(const ObjectRef& o, const QString& key, const QVariant& v) override {
        if (o.path == u"font" && key == u"style") {
            // A set assignment arrives as a list, so start from 0 and OR each element in; [fsBold,
            // fsItalic] reads back as 3 in the test. For a plain integer, toList yields no
            // elements and the value is kept as given.
            fontStyle = v.typeId() == QMetaType::QVariantList ? 0 : v.toLongLong();
            for (const QVariant& bit : v.toList())
                fontStyle |= bit.toLongLong();
            return true;
        }
        // Only existing keys can be set; returning false for any other key is what produces the
        // "cannot be set" error.
        if (o.path.isEmpty() && props.contains(key)) {
            props[key] = v;
            return true;
        }
        return false;
    }
    std::optional<QVariant> method(const ObjectRef&, const QString& key, const QVariantList& args) override {
        // Grow(n) adds n to width, e.g. 42 + 3 = 45 in the with-block case.
        if (key == u"grow") {
            props[QStringLiteral("width")] =
                props.value(QStringLiteral("width")).toLongLong() + args.value(0).toLongLong();
            return QVariant();
        }
        return std::nullopt;
    }
    std::optional<QVariant> indexed(const ObjectRef&, const QVariantList&) override { return std::nullopt; }
    bool setIndexed(const ObjectRef&, const QVariantList&, const QVariant&) override { return false; }
    QString text(const QVariant& v) override { return v.toString(); }
};

// Keeps the parsed program, its parse error, R's final value and any run-time error text together.
struct ScriptRun {
    std::unique_ptr<Program> program;
    ScriptError error;
    QVariant r;
    QString runError;
};

// Runs the script's main block; r is the global variable R afterwards.
ScriptRun runScript(const QString& source, TestHost& host, Interpreter::Limits limits = {}) {
    ScriptRun run;
    run.program = Parser::parseProgram(source, &run.error);
    // On a parse failure only error is filled; r stays invalid and runError empty.
    if (!run.program) return run;
    Interpreter in(*run.program, host, limits);
    try {
        in.reset();
        in.runMain();
    } catch (const ScriptException& e) {
        run.runError = e.error.toString();
    }
    // R is read even after a run-time error, so it holds what the script assigned before failing;
    // a missing global gives an invalid QVariant.
    run.r = in.global(QStringLiteral("r")).value_or(QVariant());
    return run;
}

TEST(ScriptLanguage, ConstructsComputeWhatPascalDoes) {
    struct Case {
        const char* name;
        QString code; // declarations and main block statements; the result goes to R
        QVariant expected;
    };
    // Worked values: precedence is 2 + 12 - 3 = 11. The for loops give 1+2+3+4 = 10, then 103,
    // 1032, 10321. The while loop adds the odd i 1, 3, 5 = 9 and stops at 6, and repeat counts i
    // down to 0, so 90. F(4) exits with 12 and F(0) ends with 2, so 122. The arrays give 1 + 5 + 9
    // + High 3 = 18. Width 40 + 2, then Grow(3), gives 45.
    const Case cases[] = {
        {"precedence", "var R: Variant; begin R := 2 + 3 * 4 - 10 div 3 end.", 11},
        {"real division", "var R: Real; begin R := 7 / 2 end.", 3.5},
        {"mod and negative", "var R: Integer; begin R := -7 mod 3 end.", -1},
        {"case-insensitive names", "var Total: Integer; r: Integer; begin TOTAL := 4; R := total * 2 end.",
         8},
        {"if else", "var R: String; begin if 3 > 2 then R := 'yes' else R := 'no' end.", "yes"},
        {"not and or", "var R: Boolean; begin R := not (1 > 2) and ((2 = 3) or True) end.", true},
        {"for to and downto",
         "var R, i: Integer; begin R := 0; for i := 1 to 4 do R := R + i; for i := 3 downto 1 do R := R * 10 "
         "+ i "
         "end.",
         10321},
        {"while repeat break continue",
         "var R, i: Integer; begin i := 0; R := 0; while True do begin Inc(i); if i > 5 then Break; if i mod "
         "2 = 0 "
         "then Continue; R := R + i end; repeat Dec(i) until i = 0; R := R * 10 + i end.",
         90},
        {"case with ranges and else",
         "var R: String; x: Integer; begin x := 7; case x of 1, 2: R := 'low'; 3..9: R := 'mid' else R := "
         "'high' "
         "end end.",
         "mid"},
        {"function result and var parameter",
         "var R: Integer;\nfunction Twice(a: Integer): Integer; begin Result := a * 2 end;\nprocedure "
         "Bump(var x: "
         "Integer); begin x := x + 1 end;\nbegin R := Twice(5); Bump(R) end.",
         11},
        {"function name as result and exit",
         "var R: Integer;\nfunction F(a: Integer): Integer; begin F := 1; if a > 0 then Exit(a * 3); F := 2 "
         "end;\n"
         "begin R := F(4) * 10 + F(0) end.",
         122},
        {"recursion",
         "var R: Integer;\nfunction Fact(n: Integer): Integer; begin if n <= 1 then Result := 1 else "
         "Result := n * Fact(n - 1) end;\nbegin R := Fact(10) end.",
         3628800},
        {"arrays",
         "var R: Integer; a: array[1..3] of Integer; i: Integer; begin for i := 1 to 3 do a[i] := i * i; "
         "Inc(a[2]); R := a[1] + a[2] + a[3] + High(a) end.",
         18},
        {"two dimensions",
         "var R: Integer; m: array[0..2, 1..3] of Integer; begin m[2, 3] := 5; m[0, 1] := 2; "
         "R := m[2, 3] * m[0, 1] end.",
         10},
        {"sets and in", "var R: Boolean; begin R := (3 in [1, 2..4]) and not (5 in [1..4]) end.", true},
        {"constants and hex", "const K = $10; var R: Integer; begin R := K + clRed end.", 16 + 255},
        {"global initialiser", "var Rows: Integer = 25; R: Integer; begin R := Rows end.", 25},
        {"local variables are fresh each call",
         "var R: Integer;\nprocedure P; var n: Integer; begin n := n + 1; R := R + n end;\nbegin P; P; P "
         "end.",
         3},
        {"try except", "var R: Integer; begin try R := 1 div 0 except R := -1 end end.", -1},
        {"try finally runs", "var R: Integer; begin R := 0; try R := 1 finally R := R + 10 end end.", 11},
        {"host object, member and with",
         "var R: Integer; begin Box.Width := 40; with Box do begin Width := Width + 2; Grow(3) end; R := "
         "Box.Width "
         "end.",
         45},
        {"font style set",
         "var R: Integer; begin Box.Font.Style := [fsBold, fsItalic]; R := Box.Font.Style end.", 3},
        {"typecast keeps the object",
         "var R: Boolean; begin TBoxView(Box).Visible := False; R := Box.Visible end.", false},
        {"field in code", "var R: Integer; begin R := <T.\"F\"> * 2 end.", 14},
        {"host function and text", "var R: String; begin R := UpperCase('a' + IntToStr(3)) end.", "A3"},
        {"text holding a number adds", "var R: Variant; begin R := '2' + 3 end.", 5},
        {"text joins text", "var R: Variant; begin R := 'a' + 'b' end.", "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHost host;
        // A fresh host per case, so property changes from one case do not reach the next.
        const ScriptRun run = runScript(c.code, host);
        ASSERT_TRUE(run.program) << run.error.toString().toStdString();
        EXPECT_TRUE(run.runError.isEmpty()) << run.runError.toStdString();
        EXPECT_TRUE(equal(run.r, c.expected)) << run.r.toString().toStdString();
    }
}

TEST(ScriptLanguage, StringsAreIndexedFromOneWithCharacterCodes) {
    TestHost host;
    // 'ab'#13'c' is four characters, the #13 adding one, so s[1] is 'a', s[4] is 'c' and Length
    // gives 4.
    const ScriptRun run = runScript("var R: String; s: String; begin s := 'ab'#13'c'; R := s[1] + s[4] + "
                                    "IntToStr(Length(s)) end.",
                                    host);
    ASSERT_TRUE(run.program);
    EXPECT_EQ(run.r.toString(), "ac4");
}

TEST(ScriptLanguage, ErrorsNameLineColumnAndRoutine) {
    struct Case {
        QString code;
        bool parses;
        QString expected; // in the error text
    };
    // The cases that parse fail only when run: Missing has no declaration, Height is not in the
    // host's table, NoSuch is no host function, and index 2 lies past 0..1.
    const Case cases[] = {
        {"begin\n  x := ;\nend.", false, "line 2, column 8"},
        {"procedure P;\nbegin\n  if then\nend;\nbegin end.", false, "in P"},
        {"begin\n  s := 'open\nend.", false, "not closed"},
        {"procedure P; begin end;\nprocedure P; begin end;\nbegin end.", false, "declared twice"},
        {"var R: Integer;\nprocedure P;\nbegin\n  R := Missing + 1;\nend;\nbegin P end.", true,
         "line 4, column 8 in P: unknown name Missing"},
        {"begin Box.Height := 3 end.", true, "Box.Height cannot be set"},
        {"begin NoSuch(1, 2) end.", true, "unknown function NoSuch"},
        {"begin raise 'stop here' end.", true, "stop here"},
        {"var a: array[0..1] of Integer; begin a[2] := 1 end.", true, "outside the array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        TestHost host;
        const ScriptRun run = runScript(c.code, host);
        // The parses flag decides which text is searched: the parser's error for refused code, the
        // run-time error otherwise.
        ASSERT_EQ(run.program != nullptr, c.parses) << run.error.toString().toStdString();
        const QString text = c.parses ? run.runError : run.error.toString();
        EXPECT_TRUE(text.contains(c.expected)) << text.toStdString();
    }
}

TEST(ScriptLanguage, EndlessCodeStopsAtItsLimits) {
    struct Case {
        QString code;
        QString expected;
    };
    const Case cases[] = {
        {"begin while True do ; end.", "budget"},
        {"var i: Integer; begin repeat i := i + 1 until False end.", "budget"},
        {"procedure P; begin P end;\nbegin P end.", "nest deeper"},
        {"function F(n: Integer): Integer; begin Result := F(n + 1) + 1 end;\nbegin F(0) end.",
         "nest deeper"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        TestHost host;
        // The limits are lowered so that the endless loops run out of budget and the endless
        // recursions hit the nesting limit quickly; each must end as a caught ScriptException with
        // that message.
        const ScriptRun run = runScript(c.code, host, Interpreter::Limits{100000, 64});
        ASSERT_TRUE(run.program);
        EXPECT_TRUE(run.runError.contains(c.expected)) << run.runError.toStdString();
    }
}

TEST(ScriptLanguage, DeeplyNestedSourceIsRefusedNotOverflowed) {
    // 5000 parentheses, 3000 nested begin blocks and 5000 nots each exceed the parser's nesting
    // limit and must give nullptr with the message instead of recursing without bound.
    for (const QString& code :
         {"begin x := " + QString(5000, u'(') + "1" + QString(5000, u')') + " end.",
          "begin " + QString("begin ").repeated(3000) + QString("end ").repeated(3000) + "end.",
          "begin x := " + QString("not ").repeated(5000) + "True end."}) {
        ScriptError error;
        EXPECT_EQ(Parser::parseProgram(code, &error), nullptr);
        EXPECT_TRUE(error.message.contains("nested too deeply")) << error.toString().toStdString();
    }
}

} // namespace

namespace {

// Gives binaryOp the ValueContext it needs, turning values to text with QVariant's own conversion.
struct PlainTexts final : ValueContext {
    QString text(const QVariant& v) override { return v.toString(); }
};

TEST(ScriptLanguage, QuickNumberRulesAgreeWithTheGeneralOnes) {
    // Handlers on every record take a quick path for plain numbers; where it answers, it must
    // answer what the general rules do, overflow and division by zero left to them.
    const QVariant values[] = {qlonglong(3),
                               -7,
                               2.5,
                               0,
                               qlonglong(std::numeric_limits<qint64>::max()),
                               qlonglong(std::numeric_limits<qint64>::min()),
                               -1,
                               QVariant(),
                               QStringLiteral("4"),
                               true};
    using Op = Expr::Op;
    // 10 values by 10 values by 12 operators is 1200 triples. integerOp returns nullopt for those
    // it leaves to the general rules, and more than 100 must get a quick answer for the comparison
    // to mean anything.
    const Op ops[] = {Op::Add,      Op::Subtract, Op::Multiply,  Op::IntDivide, Op::Modulo,       Op::Equal,
                      Op::NotEqual, Op::Less,     Op::LessEqual, Op::Greater,   Op::GreaterEqual, Op::Divide};
    PlainTexts texts;
    int quick = 0;
    for (const QVariant& a : values)
        for (const QVariant& b : values)
            for (const Op op : ops) {
                const std::optional<QVariant> fast = integerOp(op, a, b);
                if (!fast) continue;
                ++quick;
                const QVariant general = binaryOp(op, a, b, texts);
                // The type is compared as well, so a quick qlonglong where binaryOp gives a
                // double, or the reverse, fails.
                EXPECT_EQ(fast->typeId(), general.typeId())
                    << a.toString().toStdString() << " " << int(op) << " " << b.toString().toStdString();
                EXPECT_EQ(*fast, general)
                    << a.toString().toStdString() << " " << int(op) << " " << b.toString().toStdString();
            }
    EXPECT_GT(quick, 100);
}

} // namespace

namespace {

// Says that Box never changes; counts how often it is asked.
class ObjectsStayHost final : public TestHost {
public:
    // nameAsked must stay 0: in these cases objects are found through constantName only.
    int constantAsked = 0, nameAsked = 0;
    std::optional<QVariant> constantName(const QString& key) override {
        ++constantAsked;
        // Only Box is declared constant; every other key gives nullopt.
        return key == u"box" ? TestHost::name(key) : std::nullopt;
    }
    std::optional<QVariant> name(const QString& key) override {
        ++nameAsked;
        return TestHost::name(key);
    }
};

TEST(ScriptLanguage, AnObjectIsLookedUpOncePerPlaceWithBlocksAndVariablesStillWin) {
    struct Case {
        const char* name;
        QString source;
        QVariant r;
        int constantAsked; // once per place that names an object the code does not declare
    };
    // Box appears in three places in the loop case, so 3 asks despite 50 passes, and width goes
    // 100 + 50 = 150. clRed resolves without asking the host. In the with-block, Width is Box's
    // property, 100, not the global 1.
    const Case cases[] = {
        {"object in a loop",
         "var R, I: Integer;\nbegin\n  for I := 1 to 50 do\n    Box.Width := Box.Width + 1;\n  R := "
         "Box.Width;\nend.",
         qlonglong(150), 3},
        {"a constant is no object of the host",
         "var R, I: Integer;\nbegin\n  for I := 1 to 5 do R := R + clRed;\nend.", qlonglong(5 * 0xFF), 0},
        {"with-block: its property first",
         "var R: Integer; Width: Integer;\nbegin\n  Width := 1;\n  with Box do R := Width;\nend.", 100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectsStayHost host;
        const ScriptRun run = runScript(c.source, host);
        ASSERT_TRUE(run.program) << run.error.toString().toStdString();
        EXPECT_TRUE(run.runError.isEmpty()) << run.runError.toStdString();
        EXPECT_EQ(run.r.toLongLong(), c.r.toLongLong());
        EXPECT_EQ(host.constantAsked, c.constantAsked);
        EXPECT_EQ(host.nameAsked, 0);
    }
}

} // namespace
