/*
 * Builds a hidden, centre-anchored sprite from the same level sheet that the correct-answer
 * character uses; placing it, showing it and playing "jumping" are left to the caller.
 */
#include "modules/celebrate/uiAnimationsStart.hpp"

#include "modules/celebrate/uiAnimationCorrect.hpp"

namespace tf {

std::shared_ptr<eng::Sprite> UiAnimationsStart::getAnimation(const StartAnimationOptions& options) {
  auto sheet = eng::loadSpriteSheet(levelSpriteSheetPath(options.levelId));
  auto sprite = eng::newSprite(nullptr, sheet, {{"jumping", 1, 3, 300, 3, "bounce"}});
  sprite->setAnchor(0.5, 0.5);
  sprite->isVisible = false;
  return sprite;
}

UiAnimationsStart& uiAnimationsStart() {
  static UiAnimationsStart m;
  return m;
}

}  // namespace tf
