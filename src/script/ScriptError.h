#pragma once

#include <QString>
#include <vector>

namespace script {

// What went wrong where: a line and column of the script (1-based; 0 when unknown) and the
// routine it was in (empty: the main block or the declarations).
struct ScriptError {
    QString message;
    int line = 0;
    int column = 0;
    QString routine;
    // Set when the run was stopped for good (step budget, recursion limit).
    bool fatal = false;

    // "line 4, column 7 in Memo1OnBeforePrint: unknown name Foo"
    QString toString() const;
};

} // namespace script
