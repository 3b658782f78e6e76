#pragma once
// The correct-answer character: the tapped fruit comes alive, drops to the ground, jumps and
// walks off the left edge; the level goes on when it has gone.
#include <memory>
#include <string>
#include <vector>

#include "engine/display.hpp"
#include "engine/scheduler.hpp"
#include "modules/app/eventManager.hpp"

namespace tf {

class CorrectAnimation : public eng::Sprite {
 public:
  CorrectAnimation(eng::SheetPtr sheet, std::vector<eng::SpriteSequence> sequences, int levelId);
  ~CorrectAnimation() override;

  static constexpr double kFallMs = 800;
  static constexpr double kJumpMs = 1500;
  static double walkMs(int position) { return 1300 + (position - 1) * 350; }

  // Stops every step where it is and unsubscribes; no end event follows. Harmless twice.
  void clean();

  int levelId = 1;
  int answerPosition = 1;  // 1 to 3, the fruit being animated
  enum class Phase { Idle, Falling, Jumping, Walking };
  Phase phase() const { return phase_; }

 private:
  friend class UiAnimationCorrect;
  void onAnswerCorrect(const Event& e);
  void fall(double x, double designY);
  void jump();
  void walk();
  void finish();
  void cancelSteps();
  eng::TimerId after(double ms, void (CorrectAnimation::*step)());

  ListenerId listener_ = 0, practiceListener_ = 0;
  bool cleaned_ = false;
  Phase phase_ = Phase::Idle;
  std::vector<eng::TimerId> timers_;
  eng::TweenId stepTween_ = 0;
  double stepEndY_ = 0;
};

using CorrectAnimationPtr = std::shared_ptr<CorrectAnimation>;

class UiAnimationCorrect {
 public:
  // The character of level `levelId` (1 to 8), hidden and listening for "answer_correct" and
  // "practice_answer_correct".
  CorrectAnimationPtr getAnimation(int levelId);
};

UiAnimationCorrect& uiAnimationCorrect();

// The character sheet of a level ("images/levels/spriteLevelN/sprite.json").
std::string levelSpriteSheetPath(int levelId);

}  // namespace tf
