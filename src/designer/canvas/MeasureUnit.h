#pragma once

#include <QString>

namespace canvas {

// The unit the rulers and the property inspector show lengths in. Report objects store
// pixels at 96 per inch and pages store millimetres; only what is shown changes.
enum class MeasureUnit { Millimetres, Centimetres, Inches, Pixels };

// Report pixels in one unit.
double pixelsPerUnit(MeasureUnit unit);
// "mm", "cm", "in", "px".
QString unitSuffix(MeasureUnit unit);
// "Millimetres", ... for menus.
QString unitName(MeasureUnit unit);
// Decimals worth showing for a value in the unit.
int unitDecimals(MeasureUnit unit);
// The stored name of a unit for settings ("mm", ...), and back (millimetres when unknown).
QString unitKey(MeasureUnit unit);
MeasureUnit unitFromKey(const QString& key);

// A length for display: at most the unit's decimals, no trailing zeros, a dot.
QString formatLength(double value, MeasureUnit unit);

} // namespace canvas
