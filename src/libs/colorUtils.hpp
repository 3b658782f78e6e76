#pragma once
// Colours given as three components 0 to 255.
#include <array>
#include <optional>

#include <nlohmann/json_fwd.hpp>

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
  // Relative luminance (0 black to 1 white) and the contrast ratio of two luminances, as
  // accessibility guidelines define them.
  static double luminance(const eng::Color& c);
  static double contrast(double l1, double l2);
  // Gives a text a rim in a darker tone of its own colour (or of `tone`, such as the colour
  // of the fruit it is written on), dark enough that the letters reach `minRatio` against it
  // wherever they stand (cloud, sky or sun); a fill too dark for that gets a pale rim.
  void outlineToRead(eng::Text& t, double minRatio, double widthUnits = 3,
                     const std::optional<eng::Color>& tone = std::nullopt) const;
};

ColorUtils& colorUtils();

}  // namespace tf
