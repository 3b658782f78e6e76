#pragma once
// Idle characters of the start screen, which the start scene makes jump now and then.
#include <memory>

#include "engine/display.hpp"

namespace tf {

struct StartAnimationOptions {
  int levelId = 1;
};

class UiAnimationsStart {
 public:
  // The character of the level, hidden, centre-anchored, showing frame 1 of its sheet,
  // with the "jumping" sequence ready to play.
  std::shared_ptr<eng::Sprite> getAnimation(const StartAnimationOptions& options);
  std::shared_ptr<eng::Sprite> getAnimation(int levelId) { return getAnimation(StartAnimationOptions{levelId}); }
};

UiAnimationsStart& uiAnimationsStart();

}  // namespace tf
