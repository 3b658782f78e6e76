#pragma once
// Which way a window draws: OpenGL on a real GPU, or the engine's own software frame.
#include <string_view>

namespace eng {

// An OpenGL renderer string (GL_RENDERER) that names a rasteriser running on the CPU, such as
// Mesa's llvmpipe. Such a "GPU" redraws and sends the whole window for every frame and costs
// several times what the engine's own software frame does, which touches only what changed.
bool drawnByCpu(std::string_view glRenderer);

// How many threads may draw a software frame: the cores this process may run on (its CPU
// affinity, which `taskset` or a container narrows), at most `cap`; the machine's count where
// the affinity cannot be read. One core gives 1: drawing stays on the calling thread.
int drawingThreads(int cap = 16);

}  // namespace eng
