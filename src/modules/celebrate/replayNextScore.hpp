#pragma once
// The end-of-level bar: the total score with a replay and a next button. One group for
// the whole run, hidden until a result screen has finished.
#include <memory>

#include "engine/display.hpp"
#include "modules/app/eventManager.hpp"
#include "modules/scenery/uiButtons.hpp"

namespace tf {

class ReplayNextScore {
 public:
  // The two buttons' row: "play again" (273 wide), a gap, "next" (218 wide).
  static constexpr double kRowWidth = 273 + 30 + 218;
  ReplayNextScore();
  eng::GroupPtr group() const { return group_; }
  void hide();
  void onLevelCompleted(const Event& e);
  void onLevelEndAnimationCompleted(const Event& e);
  void onReplay();
  void onNext();

  std::shared_ptr<eng::Text> totalText;
  ImageButtonPtr replayButton, nextButton;

 private:
  void centreTotal();
  eng::GroupPtr group_;
};

ReplayNextScore& replayNextScore();

}  // namespace tf
