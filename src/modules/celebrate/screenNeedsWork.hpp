#pragma once
// The result screen of a level with more than three wrong answers: a bee flies in and
// uncovers the title behind it.
#include "modules/celebrate/resultScreen.hpp"

namespace tf {

class ScreenNeedsWork : public ResultScreen {
 public:
  static constexpr double kBeeAt = 1500;
  static constexpr double kStarAt = 3800;
  static constexpr double kFruitsAt = 4000;
  static constexpr double kFadeAt = 5800;  // completion at 7000 ms
  static constexpr double kBeeFlyMs = 2000, kBeeRiseMs = 500, kMaskSlideMs = 1350;

  void play() override;
  void clean() override;
  // Flies the bee in, up, and back out while the title is uncovered.
  void startBee();

  eng::GroupPtr particleLayer, beeGroup;
  std::shared_ptr<eng::Image> text;
  std::shared_ptr<eng::Sprite> bee;
  StarsGroupPtr stars;
  ParticleEffectPtr effect;
  double beeStartX = 0, flightY = 0, textLeft = 0;
};

class ScreenNeedsWorkModule {
 public:
  std::shared_ptr<ScreenNeedsWork> getScreen();
};

ScreenNeedsWorkModule& screenNeedsWork();

}  // namespace tf
