/*
 * Recognises CPU-drawn OpenGL by searching the lowercased renderer name for known software
 * rasterisers, so an empty or unlisted name gives false.
 */
#include "engine/rasteriser.hpp"

#include <algorithm>
#include <cctype>
#include <string>

namespace eng {

bool drawnByCpu(std::string_view glRenderer) {
  std::string s(glRenderer);
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* name : {"llvmpipe", "softpipe", "software rasterizer", "swrast", "swiftshader"})
    if (s.find(name) != std::string::npos) return true;
  return false;
}

}  // namespace eng
