#pragma once

#include "PascalLexer.h"
#include "ScriptError.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace script {

struct Token {
    enum class Kind { Ident, Keyword, Number, String, Symbol, Field, End };
    Kind kind = Kind::End;
    QString text; // as written; Field: between the brackets; String: decoded
    QString key;  // folded (identifiers, keywords, symbols)
    QVariant value;
    bool quoted = false; // String: written "in double quotes"
    int line = 0, column = 0;
    qsizetype offset = 0, end = 0; // where it stands in the source
};

// Splits a script, or one expression, into the parser's tokens with the Code tab's lexer.
// Expressions of texts also have "double-quoted" names and strings, Page#-style names and the
// operators == != && ||.
class Tokenizer {
public:
    enum class Mode { Code, Expression };
    // The tokens, ending with an End token; none with the error set.
    static std::vector<Token> run(const QString& source, Mode mode, ScriptError* error);

private:
    static bool endsValue(const std::vector<Token>& out);
    static bool tokenizeLine(QStringView line, int lineNo, qsizetype lineStart, Mode mode,
                             PascalLexer::State& state, std::vector<Token>& out, ScriptError* error);
};

} // namespace script
