#include "libs/colorUtils.hpp"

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
  setRgbColor(*obj, Rgb{rgb[0].get<int>(), rgb[1].get<int>(), rgb[2].get<int>()});
}

ColorUtils& colorUtils() {
  static ColorUtils c;
  return c;
}

}  // namespace tf
