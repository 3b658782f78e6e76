#pragma once
// Colours given as three components 0 to 255.
#include <array>

#include <nlohmann/json.hpp>

#include "engine/display.hpp"

namespace tf {

using Rgb = std::array<int, 3>;

class ColorUtils {
 public:
  // Fill of a rectangle, colour of a text, tint of an image or sprite; alpha untouched.
  void setRgbColor(eng::DisplayObject& obj, const Rgb& rgb) const;
  void setRgbColor(const eng::ObjectPtr& obj, const Rgb& rgb) const {
    if (obj) setRgbColor(*obj, rgb);
  }
  // From a JSON list [r, g, b]; anything else is logged and ignored.
  void setRgbColor(const eng::ObjectPtr& obj, const nlohmann::json& rgb) const;
  static eng::Color toColor(const Rgb& rgb);
};

ColorUtils& colorUtils();

}  // namespace tf
