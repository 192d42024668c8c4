#pragma once

// The canvas decodes pictures the way the render engine does.
#include "render/PictureDecoder.h"

namespace canvas {
using render::decodePicturePropData;
using render::DecodedPicture;
using render::pictureOf;
} // namespace canvas
