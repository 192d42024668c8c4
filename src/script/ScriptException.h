#pragma once

#include "ScriptError.h"

namespace script {

// Thrown out of the interpreter; the engine reports it and goes on without the handler.
struct ScriptException {
    ScriptError error;
};

} // namespace script
