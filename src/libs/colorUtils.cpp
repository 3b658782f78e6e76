/*
 * Paints display objects from 0 to 255 components and picks text outlines by contrast. The
 * setRgbColor forms end in one switch on the object's kind, and outlineToRead searches for a rim
 * by running candidate colours through luminance and contrast.
 */
#include "libs/colorUtils.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/log.hpp"

namespace tf {

eng::Color ColorUtils::toColor(const Rgb& rgb) {
  return eng::Color{static_cast<float>(rgb[0] / 255.0), static_cast<float>(rgb[1] / 255.0),
                    static_cast<float>(rgb[2] / 255.0), 1.0f};
}

void ColorUtils::setRgbColor(eng::DisplayObject& obj, const Rgb& rgb) const {
  eng::Color c = toColor(rgb);
  switch (obj.kind()) {
    case eng::ObjectKind::Rect: {
      auto& r = static_cast<eng::Rect&>(obj);
      r.setFillColor(c.r, c.g, c.b);
      break;
    }
    case eng::ObjectKind::Text: {
      auto& t = static_cast<eng::Text&>(obj);
      t.setFillColor(c.r, c.g, c.b);
      break;
    }
    default:
      obj.tint.r = c.r;
      obj.tint.g = c.g;
      obj.tint.b = c.b;
      break;
  }
}

void ColorUtils::setRgbColor(const eng::ObjectPtr& obj, const nlohmann::json& rgb) const {
  if (!obj) return;
  if (!rgb.is_array() || rgb.size() != 3 || !rgb[0].is_number() || !rgb[1].is_number() ||
      !rgb[2].is_number()) {
    eng::logError("colorUtils::setRgbColor not a colour: " + rgb.dump());
    return;
  }
  // Fractional components pass the check above and are truncated here, so 127.9 becomes 127.
  setRgbColor(*obj, Rgb{rgb[0].get<int>(), rgb[1].get<int>(), rgb[2].get<int>()});
}

double ColorUtils::luminance(const eng::Color& c) {
  auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

// Taking max and min makes the argument order irrelevant: black and white give 1.05 / 0.05 = 21,
// equal luminances give 1.
double ColorUtils::contrast(double l1, double l2) {
  return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

// The rim is worked out from the fill the text has at the call, so its colour must be set first.
void ColorUtils::outlineToRead(eng::Text& t, double minRatio, double widthUnits,
                               const std::optional<eng::Color>& tone) const {
  const eng::Color fill = t.color;
  const eng::Color base = tone ? *tone : fill;
  const double lf = luminance(fill);
  // The smallest darkening that reaches the ratio, with a little room for the screen's
  // rounding; a colour too dark to be outlined darker gets a pale rim instead.
  const double target = minRatio * 1.08;
  eng::Color rim{0.1f, 0.1f, 0.1f, 1};
  bool found = false;
  // Starts at 60% of the base tone and stops at the first match. White text with minRatio 4.5 has
  // a target of 4.86 and stops near k = 0.44, at a ratio of about 4.9.
  for (double k = 0.6; k >= 0.02; k -= 0.02) {
    eng::Color c{static_cast<float>(base.r * k), static_cast<float>(base.g * k), static_cast<float>(base.b * k), 1};
    if (contrast(lf, luminance(c)) >= target) {
      rim = c;
      found = true;
      break;
    }
  }
  if (!found) {
    // Black scaled down stays black, so a black fill without a tone comes here at minRatio 4.5;
    // the mix towards white starts 40% of the way.
    for (double k = 0.4; k <= 1.0; k += 0.02) {
      eng::Color c{static_cast<float>(base.r + (1 - base.r) * k), static_cast<float>(base.g + (1 - base.g) * k),
                   static_cast<float>(base.b + (1 - base.b) * k), 1};
      if (contrast(lf, luminance(c)) >= target || k >= 0.99) {
        rim = c;
        break;
      }
    }
  }
  t.setOutline(widthUnits, rim);
}

ColorUtils& colorUtils() {
  static ColorUtils c;
  return c;
}

}  // namespace tf
