#pragma once

// Report coordinates are pixels at 96 per inch; paper sizes and margins are millimetres.
namespace canvas {

inline constexpr double kPixelsPerInch = 96.0;
inline constexpr double kPixelsPerMm = kPixelsPerInch / 25.4;

inline constexpr double mmToPx(double mm) {
    return mm * kPixelsPerMm;
}
inline constexpr double pxToMm(double px) {
    return px / kPixelsPerMm;
}

} // namespace canvas
