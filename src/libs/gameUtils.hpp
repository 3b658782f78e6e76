#pragma once
// Layout in design coordinates (design height 1366, centred vertically) and score text.
#include <string>

#include "engine/display.hpp"

namespace tf {

class GameUtils {
 public:
  static constexpr double kDesignHeight = 1366;
  // (content height - 1366) / 2: negative on content areas shorter than the design.
  double offset() const;
  double getY(double designY) const { return designY + offset(); }
  // Put the object's top edge at designY whatever its vertical anchor.
  void positionGroup(eng::DisplayObject& obj, double designY) const;
  void positionGroup(const eng::ObjectPtr& obj, double designY) const {
    if (obj) positionGroup(*obj, designY);
  }
  std::string formatScore(long long n) const;
  std::string formatScore(const std::string& digits) const;
};

GameUtils& gameUtils();

}  // namespace tf
