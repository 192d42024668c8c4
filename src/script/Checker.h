#pragma once

#include "ScriptError.h"

#include <QString>
#include <vector>

namespace script {

// Checks a script as its author types: what keeps it from being read (the first such
// error), and in code that reads, what would fail whenever it runs: assigning to a
// constant, Break or Continue outside a loop, Exit with a value outside a function, calling
// one of the script's routines with too many values.
class Checker {
public:
    static std::vector<ScriptError> check(const QString& source);
};

} // namespace script
