#pragma once

#include "Color.h"

#include <optional>

class TfrxComponent;

namespace report {

// A gradient object's two colours (nothing: the stored text is no colour) and its direction.
struct Gradient {
    enum class Style { Horizontal, Vertical, Elliptic, Rectangle, VertCenter, HorizCenter };
    std::optional<Color> begin = Color(0xFFFFFF);
    std::optional<Color> end = Color(0);
    Style style = Style::Horizontal;

    static Gradient of(const TfrxComponent* object);
};

} // namespace report
