#include "designer/code/ScriptLines.h"
#include "designer/code/ScriptOutline.h"
#include "script/PascalLexer.h"

#include <gtest/gtest.h>

using script::PascalLexer;
using script::PascalToken;

namespace {

const QString kPara(QChar::ParagraphSeparator);

TEST(ScriptLines, UnchangedLinesGiveBackTheScriptExactly) {
    for (const QString& script :
         {QString(), QStringLiteral("begin\r\n\r\nend."), QStringLiteral("a\nb\r\nc\rd") + kPara + "e",
          QStringLiteral("x\r\n"), QStringLiteral("\n\n"), QStringLiteral("\tx := 'a\u00a0b';\r\r\n")}) {
        const ScriptLines lines(script);
        EXPECT_EQ(lines.rebuild(lines.texts()), script) << script.toStdString();
        EXPECT_EQ(lines.firstDifference(lines.texts()), -1);
    }
}

TEST(ScriptLines, EditsKeepTheLineEndsOfUntouchedLines) {
    struct Case {
        QString script;
        QStringList edited;
        QString expected;
    };
    const Case cases[] = {
        // One line changed in a script that mixes line ends: the others keep theirs.
        {"a\r\nb\nc\r\nd", {"a", "B", "c", "d"}, "a\r\nB\nc\r\nd"},
        // A line added in the middle gets the line end used most (CR LF here).
        {"a\r\nb\nc\r\nd", {"a", "b", "new", "c", "d"}, "a\r\nb\nnew\r\nc\r\nd"},
        // A script written with LF throughout stays so.
        {"a\nb\nc", {"a", "b", "x", "c"}, "a\nb\nx\nc"},
        // Appended after the last line, which had no line end.
        {"begin\r\nend.", {"begin", "end.", ""}, "begin\r\nend.\r\n"},
        // Deleted lines take their line ends with them.
        {"a\r\nb\nc\rd", {"a", "d"}, "a\r\nd"},
        // A new script in a report that had none: string lists join with CR LF.
        {"", {"begin", "end."}, "begin\r\nend."},
        // Emptied.
        {"a\r\nb", {""}, ""},
    };
    for (const Case& c : cases) {
        const ScriptLines lines(c.script);
        EXPECT_EQ(lines.rebuild(c.edited), c.expected) << c.script.toStdString();
    }
    EXPECT_EQ(ScriptLines("a\nb\nc").firstDifference({"a", "x", "c"}), 1);
    EXPECT_EQ(ScriptLines("a\nb").firstDifference({"a", "b", ""}), 2);
}

// Token kinds of a line as letters, in the order of PascalToken::Kind: k keyword, t type,
// i identifier, n number, s string, c comment, d directive, y symbol.
QString Kinds(const QString& line, PascalLexer::State& state) {
    QString out;
    for (const PascalToken& t : PascalLexer::tokenizeLine(line, state))
        out += QStringLiteral("ktinscdy").at(int(t.kind));
    return out;
}

TEST(PascalLexer, TokensOfALine) {
    struct Case {
        const char* line;
        const char* kinds;
    };
    const Case cases[] = {
        {"procedure Memo1OnBeforePrint(Sender: TfrxComponent);", "kiyiytyy"},
        {"  if X <> 'it''s' then Exit;", "kiyyskky"},
        {"S := 'a' + #13#10 + #$0D'b';", "iyysysysy"},
        {"N := $FF + 1.5e3 - 2;", "iyynynyny"},
        {"BEGIN End; // done", "kkyc"},
        {"{$IFDEF X} { note } (* too *) x", "dcci"},
        {"Total: Extended; Text: String", "iytyiyt"},
    };
    for (const Case& c : cases) {
        PascalLexer::State state = PascalLexer::State::Normal;
        EXPECT_EQ(Kinds(QString::fromUtf8(c.line), state), QString::fromLatin1(c.kinds)) << c.line;
        EXPECT_EQ(state, PascalLexer::State::Normal) << c.line;
    }
}

TEST(PascalLexer, CommentsCarryOverLines) {
    PascalLexer::State state = PascalLexer::State::Normal;
    EXPECT_EQ(Kinds("x := 1; { starts", state), QStringLiteral("iyynyc"));
    EXPECT_EQ(state, PascalLexer::State::InBraceComment);
    EXPECT_EQ(Kinds("  begin 'still' (* comment", state), QStringLiteral("c"));
    EXPECT_EQ(Kinds("ends } begin (* other", state), QStringLiteral("ckc"));
    EXPECT_EQ(state, PascalLexer::State::InStarComment);
    EXPECT_EQ(Kinds("} still *) end", state), QStringLiteral("ck"));
    EXPECT_EQ(state, PascalLexer::State::Normal);
    // A quote inside a comment does not open a string, a brace inside a string no comment.
    EXPECT_EQ(Kinds("// it's { x", state), QStringLiteral("c"));
    EXPECT_EQ(Kinds("s := '{ (*';", state), QStringLiteral("iyysy"));
    EXPECT_EQ(state, PascalLexer::State::Normal);
}

TEST(ScriptOutline, RoutinesMainBlockAndFirstHandler) {
    const QStringList lines = ScriptLines("var\r\n"
                                          "  Total: Extended;\r\n"
                                          "procedure Unused(Sender: TfrxComponent);\r\n"
                                          "begin\r\n"
                                          "  case X of 1: begin end; end;\r\n"
                                          "end;\r\n"
                                          "{ procedure Commented; }\r\n"
                                          "function Twice(A: Integer): Integer; forward;\r\n"
                                          "procedure MasterData1OnBeforePrint(Sender: TfrxComponent);\r\n"
                                          "  procedure Local; begin end;\r\n"
                                          "begin\r\n"
                                          "  try Total := 0; finally end;\r\n"
                                          "end;\r\n"
                                          "begin\r\n"
                                          "  Total := 0;\r\n"
                                          "end.")
                                  .texts();
    const ScriptOutline outline(lines);
    ASSERT_EQ(outline.routines().size(), 4u);
    EXPECT_EQ(outline.routines()[0].name, QStringLiteral("Unused"));
    EXPECT_EQ(outline.routines()[1].name, QStringLiteral("Twice"));
    EXPECT_EQ(outline.lineOf("masterdata1onbeforeprint"), 8);
    EXPECT_EQ(outline.lineOf("Local"), 9);
    EXPECT_EQ(outline.mainBlockLine(), 13);
    EXPECT_EQ(outline.firstHandlerLine({"Missing", "MasterData1OnBeforePrint"}), 8);
    EXPECT_EQ(outline.firstHandlerLine({}), 2); // no handler named: the first routine

    EXPECT_EQ(ScriptOutline(ScriptLines("begin\r\n\r\nend.").texts()).firstHandlerLine({"X"}), 0);
    EXPECT_EQ(ScriptOutline(ScriptLines("var A: Integer;\nbegin\nend.").texts()).mainBlockLine(), 1);
}

} // namespace
