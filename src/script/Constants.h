#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace script {

// Named constants every script sees: colours (clRed, as stored: 0x00BBGGRR), alignments
// (haCenter, vaBottom), font styles (fsBold, as bits so that sets of them combine), dialog
// results (mrOk), line ends (crLf). key is folded.
std::optional<QVariant> builtinConstant(const QString& key);
// Routines the interpreter runs itself, since they change their arguments, read arrays or
// evaluate only some of their arguments (IIF).
enum class InterpreterRoutine : signed char {
    None,
    Inc,
    Dec,
    SetLength,
    Length,
    High,
    Low,
    Assigned,
    Ord,
    Str,
    Iif
};
InterpreterRoutine interpreterRoutine(const QString& key);
inline bool isInterpreterRoutine(const QString& key) {
    return interpreterRoutine(key) != InterpreterRoutine::None;
}

} // namespace script
