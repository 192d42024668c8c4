#pragma once

namespace canvas {

// A field or a table dragged from the data tree onto a page: UTF-8 "Table\nField", or
// "Table" for a whole table.
inline constexpr char kDataFieldMimeType[] = "application/x-orlinde-datafield";

} // namespace canvas
