/*
 * Centres an object by placing its top-left corner half its size back from the middle of the
 * engine's content area; adding 0.5 before floor rounds to the nearest unit.
 */
#include "libs/positioning.hpp"

#include <cmath>

#include "engine/engine.hpp"

namespace tf {

void Positioning::centerGroup(const eng::ObjectPtr& obj, const std::string& mode) const {
  if (!obj || obj->width() <= 0) return;
  auto& e = eng::engine();
  bool h = mode != "V", v = mode != "H";
  if (h) obj->x = std::floor(e.contentWidth() / 2 - obj->width() / 2 + 0.5);
  if (v) obj->y = std::floor(e.contentHeight() / 2 - obj->height() / 2 + 0.5);
}

Positioning& positioning() {
  static Positioning p;
  return p;
}

}  // namespace tf
