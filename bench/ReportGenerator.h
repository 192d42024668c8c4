#pragma once

#include <QByteArray>
#include <cstdint>

// A large, realistic .fr3 template for the scanner's benchmarks, the same for the same seed:
// a root PropData data-set list, a data page with a definition memo, report pages with bound
// bands and many text objects holding [Table.&#34;Field&#34;] expressions and Croatian text,
// and, for pictureShare > 0, picture views whose hex data make up that share of the file.
// Bands and texts draw on Tables datasets (at least 8; the first 8 are on the data-set list).
QByteArray GenerateReport(std::int64_t TargetBytes, double pictureShare, std::uint32_t Seed, int Tables = 12);
