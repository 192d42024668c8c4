#pragma once

#include "DisplayFormat.h"
#include "Expression.h"

#include <QString>
#include <optional>
#include <vector>

namespace render {

// A memo's text split at its expression delimiters ("[" and "]" unless the memo says
// otherwise): literal pieces and expressions. Brackets inside an expression nest, and
// brackets inside its quoted strings do not count. An opening delimiter without its closing
// one is literal text.
struct MemoPart {
    bool isExpression = false;
    QString text;          // the literal, or the expression's source between the delimiters
    Expression expression; // parsed, for expressions
    // A display format written after the expression: [<Sum> #n%2.2n], [Date #ddd.mm.yyyy].
    std::optional<DisplayFormat> format = std::nullopt;
};

struct MemoTemplate {
    std::vector<MemoPart> parts;
    QString open = QStringLiteral("["), close = QStringLiteral("]");
    bool hasExpressions() const;
};

MemoTemplate splitMemoText(const QString& text, const QString& open = QStringLiteral("["),
                           const QString& close = QStringLiteral("]"));

} // namespace render
