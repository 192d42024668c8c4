#pragma once

#include "BandLayout.h"

namespace render {

// Splits a band instance that may be split (AllowSplit) where a page ends: objects above the
// cut stay, objects below it go on, and a text that crosses the cut is broken between two of
// its lines. Other objects that cross it go on whole, unless they are taller than a page
// could hold (fullHeight), in which case they are cut.
struct SplitBand {
    BandInstance top;  // the part for this page: height == at (or less when nothing crosses)
    BandInstance rest; // the remainder, moved up so that it starts at 0
};

SplitBand splitBandInstance(BandInstance&& instance, double at, double fullHeight);

} // namespace render
