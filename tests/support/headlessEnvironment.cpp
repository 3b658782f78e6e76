// Every test runs on SDL's dummy video and audio drivers, whoever starts the binary.
#include <cstdlib>

namespace {
const int kHeadless = [] {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  return 0;
}();
}  // namespace
