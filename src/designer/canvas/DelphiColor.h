#pragma once

// The canvas reads colours the way the render engine does.
#include "render/DelphiColor.h"

namespace canvas {
using render::colorFromDelphi;
using render::delphiFromColor;
using render::kClDefault;
using render::kClNone;
} // namespace canvas
