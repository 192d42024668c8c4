#pragma once

#include "Expression.h"

#include <QVariant>
#include <optional>

namespace render {

// Functions that report code calls beyond those of the expression language: the ones with
// var parameters (DecodeDate(D, Y, M, Day) hands its parts back through args) and date
// helpers. key is folded; nullopt for a name it does not know. Throws EvalError.
std::optional<QVariant> scriptFunction(const QString& key, QVariantList& args, EvalContext& context);

} // namespace render
