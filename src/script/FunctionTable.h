#pragma once

#include "FunctionContext.h"

#include <QStringList>
#include <QVariant>
#include <optional>

namespace script {

// The functions of the language, one table for code and for the expressions of texts:
// conversions (IntToStr, StrToFloat...), formatting (FormatFloat, FormatDateTime, Format),
// numbers, text, dates. IIF and the aggregates are not here: they need to see their arguments
// unevaluated, and the engine answers them.
class FunctionTable {
public:
    // Calls a function with evaluated arguments; those of var parameters (DecodeDate) are
    // set in args. Nothing for a name the table lacks. Throws ValueError.
    static std::optional<QVariant> call(const QString& name, QVariantList& args, FunctionContext& context);
    static bool contains(const QString& name);
    // The names as they are written (FormatFloat), sorted.
    static QStringList names();
};

// Text longer than this is refused before it is built: a doubling chain would exhaust memory.
inline constexpr qsizetype kMaxTextLength = qsizetype(1) << 24;

} // namespace script
