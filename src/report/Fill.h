#pragma once

#include "Color.h"

#include <optional>

class TfrxComponent;

namespace report {

// What an object's background is filled with. Newer files describe it as a brush
// (Fill.BackColor), older ones give a plain Color.
struct Fill {
    // Nothing: transparent (no fill stored, or text that is no colour).
    std::optional<Color> backColor;

    static Fill of(const TfrxComponent* object);
};

} // namespace report
