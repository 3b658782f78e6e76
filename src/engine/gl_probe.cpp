#include "engine/gl_probe.hpp"

#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>
#include <cctype>
#include <string>
#include <thread>

namespace eng {

bool drawnByCpu(std::string_view glRenderer) {
  std::string s(glRenderer);
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* name : {"llvmpipe", "softpipe", "software rasterizer", "swrast", "swiftshader"})
    if (s.find(name) != std::string::npos) return true;
  return false;
}

int drawingThreads(int cap) {
  int n = 0;
#if defined(__linux__)
  // hardware_concurrency counts every core of the machine, also those the affinity rules out:
  // threads beyond the usable cores only take turns on them.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) n = CPU_COUNT(&set);
#endif
  if (n <= 0) n = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(n, 1, std::max(1, cap));
}

}  // namespace eng
