#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace script {

// One token of a line of Pascal script code.
struct PascalToken {
    enum class Kind { Keyword, Type, Identifier, Number, String, Comment, Directive, Symbol };
    Kind kind;
    qsizetype start;
    qsizetype length;
};

// Splits report script code into tokens a line at a time, as a syntax highlighter sees it.
// Brace and (* *) comments may span lines: the state carries that from one line to the next.
class PascalLexer {
public:
    enum class State { Normal = 0, InBraceComment = 1, InStarComment = 2 };

    // Tokens of Line (white space is left out); State is the state at the line's start and
    // becomes the state at its end.
    static std::vector<PascalToken> tokenizeLine(QStringView line, State& state);

    // Reserved words compare without regard to case.
    static bool isKeyword(QStringView word);
    static bool isTypeName(QStringView word);
};

} // namespace script
