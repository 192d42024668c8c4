#pragma once

// The canvas reads an object's look the way the render engine does.
#include "render/ObjectStyle.h"

namespace canvas {
using render::displayTextOf;
using render::enumOrdinal;
using render::fillOf;
using render::fontColorOf;
using render::fontOf;
using render::frameOf;
using render::FrameStyle;
using render::ObjectStyle;
using render::reportUsesArgb;
using render::styleOf;
} // namespace canvas
