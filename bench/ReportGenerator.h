#pragma once

#include <QByteArray>
#include <cstdint>

// A large, realistic .fr3 template for the scanner's benchmarks, the same for the same seed:
// a root PropData data-set list, a data page with a definition memo, report pages with bound
// bands and many text objects holding [Table.&#34;Field&#34;] expressions and Croatian text,
// and, for PictureShare > 0, picture views whose hex data make up that share of the file.
QByteArray GenerateReport(std::int64_t TargetBytes, double PictureShare, std::uint32_t Seed);
