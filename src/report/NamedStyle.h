#pragma once

#include "Look.h"

#include <QString>
#include <vector>

class TfrxComponent;
class TfrxReport;

namespace report {

// An entry of the report's style sheet. An object names its style in its Style attribute
// and carries a copy of the style's font, fill and frame, so that the file prints the same
// wherever it is read; the sheet says what the copy must be.
struct NamedStyle {
    QString name;
    Look look;
    bool operator==(const NamedStyle&) const = default;

    // The sheet as <Styles><item Name=... .../></Styles> holds it.
    static std::vector<NamedStyle> readAll(const TfrxReport& report);
    // Replaces the sheet (removes it when empty); false when nothing changed.
    static bool writeAll(TfrxReport& report, const std::vector<NamedStyle>& styles);
    // The style of that name (case-insensitive), or null.
    static const NamedStyle* find(const std::vector<NamedStyle>& styles, const QString& name);

    // The style an object names, empty for none.
    static QString styleNameOf(const TfrxComponent* object);
    // Names the style on the object and copies its look there; an empty name only clears
    // the Style attribute.
    static void applyTo(TfrxComponent* object, const NamedStyle* style);
};

} // namespace report
