#pragma once

#include "report/Length.h"

// Report coordinates are pixels at 96 per inch; paper sizes and margins are millimetres.
namespace canvas {

inline constexpr double kPixelsPerInch = report::kPixelsPerInch;
inline constexpr double kPixelsPerMm = report::millimetresToPixels(1);

inline constexpr double mmToPx(double mm) {
    return report::millimetresToPixels(mm);
}
inline constexpr double pxToMm(double px) {
    return report::pixelsToMillimetres(px);
}

} // namespace canvas
