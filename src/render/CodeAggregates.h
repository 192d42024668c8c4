#pragma once

#include "script/ScriptAst.h"

#include <QString>
#include <vector>

namespace render {

// SUM, COUNT, AVG, MIN and MAX called from report code. Each call is counted by the engine
// like the same call in a text: found here, written as an expression and bound by the runner.
class CodeAggregates {
public:
    struct Site {
        const script::Routine* routine = nullptr; // null: the main block
        const script::Expr* call = nullptr;
    };
    static std::vector<Site> find(const script::Program& program);
    // The call as an expression of texts; empty when a part has no such form (a set).
    static QString expressionText(const script::Expr& e);
};

} // namespace render
