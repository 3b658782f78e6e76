#include "modules/celebrate/screenPerfectScore.hpp"

#include "modules/celebrate/particlesPerfectScore.hpp"

namespace tf {

std::shared_ptr<CelebrationScreen> ScreenPerfectScore::getScreen() {
  CelebrationSettings s;
  s.textPath = "images/levels/common/textPerfectScore.png";
  s.textWidth = 511;
  s.textHeight = 61;
  s.stars = 3;
  s.sound = "perfectScore";
  s.voiceOver = "perfect_score";
  s.finishMs = kFinishMs;
  s.particles = [](const eng::GroupPtr& layer) { return particlesPerfectScore().getAnimation(layer); };
  return makeCelebrationScreen(std::move(s));
}

ScreenPerfectScore& screenPerfectScore() {
  static ScreenPerfectScore m;
  return m;
}

}  // namespace tf
