#include "modules/celebrate/screenGoodWork.hpp"

#include "modules/celebrate/particlesGoodWork.hpp"

namespace tf {

std::shared_ptr<CelebrationScreen> ScreenGoodWork::getScreen() {
  CelebrationSettings s;
  s.textPath = "images/levels/common/textGoodWork.png";
  s.textWidth = 421;
  s.textHeight = 65;
  s.stars = 2;
  s.sound = "goodScore";
  s.voiceOver = "good_work";
  s.finishMs = kFinishMs;
  s.particles = [](const eng::GroupPtr& layer) { return particlesGoodWork().getAnimation(layer); };
  return makeCelebrationScreen(std::move(s));
}

ScreenGoodWork& screenGoodWork() {
  static ScreenGoodWork m;
  return m;
}

}  // namespace tf
