#pragma once

// The canvas decodes pictures the way the render engine does.
#include "render/PictureDecoder.h"

namespace canvas {
using render::DecodedPicture;
using render::decodePicturePropData;
using render::pictureOf;
} // namespace canvas
