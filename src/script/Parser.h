#pragma once

#include "ScriptAst.h"
#include "ScriptError.h"

#include <QString>
#include <memory>

namespace script {

// Reads a report script (or one expression) into its parsed form. Pascal's rules: names and
// reserved words without regard to case, 'strings' with '' and #13 codes, $FF hex numbers,
// <Table."Field"> references, and Pascal's operator precedence (not; * / div mod and shl
// shr as; + - or xor; comparisons, in and is).
class Parser {
public:
    // The program, or null with the first error in error.
    static std::unique_ptr<Program> parseProgram(const QString& source, ScriptError* error);
    // Code: Pascal's precedence. Text: the expressions of texts, group and highlight
    // conditions, with comparisons binding tighter than and/or, "quoted" strings and names,
    // Table."Field", Page#, <expressions in angle brackets> and == != && || ! %.
    enum class Rules { Code, Text };
    // One expression, the whole source.
    static std::unique_ptr<Expr> parseExpression(const QString& source, ScriptError* error,
                                                 Rules rules = Rules::Code);
};

} // namespace script
