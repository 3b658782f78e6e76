#pragma once
// Which way a window draws: OpenGL on a real GPU, or the engine's own software frame; and how
// many threads draw a software frame.
#include <string>
#include <string_view>

namespace eng {

// An OpenGL renderer string (GL_RENDERER) that names a rasteriser running on the CPU, such as
// Mesa's llvmpipe. Such a "GPU" redraws and sends the whole window for every frame and costs
// several times what the engine's own software frame does, which touches only what changed.
bool drawnByCpu(std::string_view glRenderer);

// The OpenGL renderer's name, asked in a short-lived child process: started before the video
// system opens the display, read (waiting at most 3 s) when the window is made. OpenGL's
// libraries (tens of megabytes with an emulated card) are then loaded in the game only when it
// draws with them. finishGlProbe gives "" without OpenGL or without a probe started, and reaps
// the child whatever follows. (Desktop builds only.)
void startGlProbe();
std::string finishGlProbe();

// How many threads may draw a software frame: the cores this process may run on (its CPU
// affinity, which `taskset` or a container narrows), at most `cap`; the machine's count where
// the affinity cannot be read. One core gives 1: drawing stays on the calling thread.
int drawingThreads(int cap = 16);

}  // namespace eng
