#pragma once

#include "Interpreter.h"

namespace script {

// Calls, statements and expressions nested together deeper than this stop the run: each
// level is a frame of the program's own stack.
inline constexpr int kMaxInterpreterNesting = 1500;

struct Interpreter::Depth {
    Interpreter& in;
    Depth(Interpreter& interpreter, int line, int column) : in(interpreter) {
        if (++in.m_depth > kMaxInterpreterNesting) {
            --in.m_depth;
            in.fail(QStringLiteral("the code is nested too deeply"), line, column, true);
        }
    }
    ~Depth() { --in.m_depth; }
};

} // namespace script
