#pragma once
// The blinking stars of the result screens.
#include <memory>
#include <vector>

#include "engine/display.hpp"

namespace tf {

class StarsGroup : public eng::Group {
 public:
  static constexpr double kStarGap = 20;
  // Fades star i in after delay + i x 100 ms, over 500 ms.
  void show(double delay = 0);
  // Removes the stars; harmless twice.
  void clean();

  std::vector<std::shared_ptr<eng::Sprite>> stars;
};

using StarsGroupPtr = std::shared_ptr<StarsGroup>;

class UiLevelCompletedAnimations {
 public:
  // `count` stars in a row, blinking from now on, at alpha 0.
  StarsGroupPtr getStars(int count);
};

UiLevelCompletedAnimations& uiLevelCompletedAnimations();

}  // namespace tf
