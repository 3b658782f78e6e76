#pragma once
// Which way a window draws: OpenGL on a real GPU, or the engine's own software frame.
#include <string_view>

namespace eng {

// An OpenGL renderer string (GL_RENDERER) that names a rasteriser running on the CPU, such as
// Mesa's llvmpipe. Such a "GPU" redraws and sends the whole window for every frame and costs
// several times what the engine's own software frame does, which touches only what changed.
bool drawnByCpu(std::string_view glRenderer);

}  // namespace eng
