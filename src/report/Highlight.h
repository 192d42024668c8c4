#pragma once

#include "Look.h"

#include <QString>
#include <vector>

class TfrxComponent;

namespace report {

// A text object's conditional look: while condition holds for the record being printed,
// the object takes the font, fill or frame given here, or is hidden.
struct Highlight {
    QString condition;
    bool applyFont = true;
    bool applyFill = true;
    bool applyFrame = false;
    bool visible = true;
    Look look = defaultLook();

    static Look defaultLook(); // red text, as a new highlight shows
    bool operator==(const Highlight&) const = default;

    // The object's highlights in order. Templates keep one as Highlight.* attributes or
    // several as <Highlights><item .../></Highlights>.
    static std::vector<Highlight> readAll(const TfrxComponent* object);
    // Writes the list: a single one as attributes where the object has them or the report
    // is older than 5.0, otherwise as items.
    static void writeAll(TfrxComponent* object, const std::vector<Highlight>& highlights);
};

} // namespace report
