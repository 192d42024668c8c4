#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace script {

// Named constants every script sees: colours (clRed, as stored: 0x00BBGGRR), alignments
// (haCenter, vaBottom), font styles (fsBold, as bits so that sets of them combine), dialog
// results (mrOk), line ends (crLf). key is folded.
std::optional<QVariant> builtinConstant(const QString& key);
// Routines the interpreter runs itself, since they change their arguments or read arrays.
bool isInterpreterRoutine(const QString& key);

} // namespace script
