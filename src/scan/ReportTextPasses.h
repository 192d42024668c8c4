#pragma once

#include "ScanPatterns.h"

#include <cstddef>
#include <string_view>

namespace scan {

// The scanner's two text passes over a report's bytes: the data-set pass, then the field pass,
// with the results of running them over scan::ReportText::decode(Bytes) as a whole. The bytes are
// decoded piece by piece, cut after a line feed (no match spans one), so that each piece is
// matched while it is still in cache and a large report touches little new memory. Each
// distinct data-set name and each distinct table and field pair is reported once, where it
// first occurs: a repeat would change nothing. OnDataSet may throw, which ends the passes.
class ReportTextPasses {
public:
    static constexpr std::size_t kDefaultPieceSize = 256 * 1024;

    static void run(std::string_view Bytes, const scan::ScanPatterns::DataSetMatch& OnDataSet,
                    const scan::ScanPatterns::FieldMatch& OnField, std::size_t PieceSize = kDefaultPieceSize);
};

} // namespace scan
