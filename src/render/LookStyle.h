#pragma once

#include "ObjectStyle.h"
#include "report/Look.h"

class TfrxComponent;

namespace render {

// Applies named styles and highlights to an object's look.
class LookStyle {
public:
    struct Parts {
        bool font = true, fill = true, frame = true;
    };
    // A stored look over a drawn one: the parts asked for. An unset fill leaves the fill.
    static void apply(ObjectStyle& style, const report::Look& look, Parts parts, bool argb);
    // The report's named style the object names, if the sheet has it.
    static void applyNamedStyle(ObjectStyle& style, const TfrxComponent* object);
};

} // namespace render
