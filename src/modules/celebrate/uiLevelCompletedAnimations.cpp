/*
 * Lays out a row of stars that already blink but are fully transparent, so that a later show()
 * only has to fade them in one after another.
 */
#include "modules/celebrate/uiLevelCompletedAnimations.hpp"

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "modules/celebrate/tweenParams.hpp"

#include <algorithm>

namespace tf {

void StarsGroup::show(double delay) {
  auto& sch = eng::engine().scheduler();
  // With delay 0 the first star starts fading at 100 ms and the third at 300 ms; at 500 ms a fade,
  // neighbours overlap.
  for (size_t i = 0; i < stars.size(); ++i)
    sch.tweenTo(stars[i], tweenParams(eng::Prop::Alpha, 1, 500, delay + static_cast<double>(i + 1) * 100, "levelCompletedAnim"));
}

void StarsGroup::clean() {
  for (auto& s : stars) {
    eng::engine().scheduler().cancelObject(s.get());
    s->removeSelf();
  }
  stars.clear();
}

StarsGroupPtr UiLevelCompletedAnimations::getStars(int count) {
  auto group = std::make_shared<StarsGroup>();
  if (count < 0 || count > 10) {
    eng::logError("uiLevelCompletedAnimations::getStars unusual count " + std::to_string(count));
    count = std::clamp(count, 0, 10);
  }
  auto sheet = eng::loadSpriteSheet("images/levels/spriteStar/sprite.json");
  for (int i = 1; i <= count; ++i) {
    auto star = eng::newSprite(group, sheet, {{"blink", 1, 2, 500, 15, "forward"}});
    star->setAnchor(0, 0);
    // A star 50 units wide puts the third one at 2 x (50 + 20) = 140.
    star->x = (i - 1) * (star->width() + StarsGroup::kStarGap);
    star->y = 0;
    star->alpha = 0;
    star->play();
    group->stars.push_back(star);
  }
  return group;
}

UiLevelCompletedAnimations& uiLevelCompletedAnimations() {
  static UiLevelCompletedAnimations m;
  return m;
}

}  // namespace tf
