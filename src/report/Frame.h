#pragma once

#include "Color.h"

#include <QString>
#include <optional>

class TfrxComponent;

namespace report {

// An object's frame: which sides have a line, its width, colour and style, and the drop
// shadow. Frame.Typ is a set of sides, stored as bits ("15") or by name ("ftLeft, ftTop").
struct Frame {
    enum Side { Left = 1, Right = 2, Top = 4, Bottom = 8, AllSides = 15 };
    enum class LineStyle { Solid, Dash, Dot, DashDot, DashDotDot, Double, AltDot, Square };

    int sides = 0;
    double width = 1;                      // pixels; never zero or less
    std::optional<Color> color = Color(0); // nothing: the stored text is no colour
    LineStyle style = LineStyle::Solid;
    bool dropShadow = false;
    double shadowWidth = 4;
    std::optional<Color> shadowColor = Color(0);

    bool has(Side side) const { return (sides & side) != 0; }

    static Frame of(const TfrxComponent* object);
    static int sidesFrom(const QString& stored);
    // The sides in the spelling of `like`: bits when it is a number or empty, else names.
    static QString sidesText(int sides, const QString& like);
    // Writes the sides in the object's own spelling.
    static void setSides(TfrxComponent* object, int sides);
    static LineStyle lineStyleFrom(const QString& stored);
};

} // namespace report
