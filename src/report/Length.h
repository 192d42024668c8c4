#pragma once

// Lengths of a template in one type. Report coordinates are pixels at 96 per inch; paper
// sizes, margins and columns are millimetres; font sizes are points. Every conversion
// between them is here.
namespace report {

inline constexpr double kPixelsPerInch = 96.0;
inline constexpr double kPointsPerInch = 72.0;
inline constexpr double kMillimetresPerInch = 25.4;
inline constexpr double kPixelsPerMillimetre = kPixelsPerInch / kMillimetresPerInch;

class Length {
public:
    constexpr Length() = default;

    static constexpr Length fromPixels(double px) { return Length(px); }
    static constexpr Length fromMillimetres(double mm) { return Length(mm * kPixelsPerMillimetre); }
    static constexpr Length fromPoints(double pt) { return Length(pt * kPixelsPerInch / kPointsPerInch); }
    static constexpr Length fromInches(double in) { return Length(in * kPixelsPerInch); }

    constexpr double pixels() const { return m_pixels; }
    constexpr double millimetres() const { return m_pixels / kPixelsPerMillimetre; }
    constexpr double points() const { return m_pixels * kPointsPerInch / kPixelsPerInch; }
    constexpr double inches() const { return m_pixels / kPixelsPerInch; }
    // The factor from pixels to dots of a device with this resolution.
    static constexpr double scaleTo(double dotsPerInch) { return dotsPerInch / kPixelsPerInch; }

    constexpr bool operator==(const Length&) const = default;

private:
    constexpr explicit Length(double px) : m_pixels(px) {}
    double m_pixels = 0;
};

inline constexpr double millimetresToPixels(double mm) {
    return Length::fromMillimetres(mm).pixels();
}
inline constexpr double pixelsToMillimetres(double px) {
    return Length::fromPixels(px).millimetres();
}

} // namespace report
