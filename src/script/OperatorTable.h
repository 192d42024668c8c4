#pragma once

#include "ScriptAst.h"
#include "Tokenizer.h"

#include <QLatin1StringView>
#include <vector>

namespace script {

// The binary operators of the language in levels, from the loosest binding to the tightest;
// the parser reads every level with the same loop. Code has Pascal's levels; the expressions
// of texts and conditions bind comparisons tighter than and/or, as report authors write them
// (<A> = 1 or <B> = 2), and also know == != && || %.
class OperatorTable {
public:
    static const OperatorTable& code();
    static const OperatorTable& text();

    int levels() const { return static_cast<int>(m_levels.size()); }
    // The operator a token stands for at a level; None when it is none there.
    Expr::Op find(int level, const Token& token) const;

private:
    struct Entry {
        QLatin1StringView key; // a symbol or a folded reserved word
        Expr::Op op;
    };
    explicit OperatorTable(std::vector<std::vector<Entry>> levels) : m_levels(std::move(levels)) {}

    std::vector<std::vector<Entry>> m_levels;
};

} // namespace script
