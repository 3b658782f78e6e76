/*
 * Animates the level's character after a right answer: it drops from the answer's position, jumps,
 * and walks off to the left. getAnimation builds the hidden sprite and subscribes it to the answer
 * events; onAnswerCorrect then starts the chain fall, jump, walk, finish. Each step starts a tween
 * for the movement and a timer of the same length that calls the next step, so the timers decide
 * the pace. Begin and end events frame the run, and a new answer cancels the steps in progress and
 * starts over.
 */
#include "modules/celebrate/uiAnimationCorrect.hpp"

#include "data/levelsData.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "libs/gameUtils.hpp"
#include "modules/app/events.hpp"
#include "modules/celebrate/tweenParams.hpp"
#include "modules/app/sound.hpp"

namespace tf {

namespace {
// cancelSteps cancels by this tag, so each tween of a step has to carry it.
const char* kTag = "correctAnim";

// The names must match those passed to setSequence in the steps below.
std::vector<eng::SpriteSequence> correctSequences() {
  return {
      {"jumping", 1, 3, 300, 3, "bounce"},
      {"static", 1, 1, 500, 1, "bounce"},
      {"walking", 6, 2, 500, 0, "bounce"},
  };
}
}  // namespace

// Level 3 gives "images/levels/spriteLevel3/sprite.json". An id outside 1 to kLevelCount is logged
// and gives the path of level 1.
std::string levelSpriteSheetPath(int levelId) {
  if (levelId < 1 || levelId > LevelsData::kLevelCount) {
    eng::logError("uiAnimationCorrect::levelSpriteSheetPath no level " + std::to_string(levelId));
    levelId = 1;
  }
  return "images/levels/spriteLevel" + std::to_string(levelId) + "/sprite.json";
}

CorrectAnimation::CorrectAnimation(eng::SheetPtr sheet, std::vector<eng::SpriteSequence> sequences,
                                   int level)
    : eng::Sprite(std::move(sheet), std::move(sequences)), levelId(level) {}

// A character dropped without clean leaves only an inert listener (it holds the sprite
// weakly); the bus may already be gone when the stage is torn down at exit.
CorrectAnimation::~CorrectAnimation() = default;

// Runs a member function later, provided the sprite still exists and is not cleaned. Ids of fired
// timers stay in the list until finish or cancelSteps empties it.
eng::TimerId CorrectAnimation::after(double ms, void (CorrectAnimation::*step)()) {
  std::weak_ptr<DisplayObject> weak = shared_from_this();
  auto id = eng::engine().scheduler().timer(
      ms,
      [weak, step] {
        if (auto self = std::static_pointer_cast<CorrectAnimation>(weak.lock()))
          if (!self->cleaned_) (self.get()->*step)();
      },
      1, shared_from_this());
  timers_.push_back(id);
  return id;
}

void CorrectAnimation::cancelSteps() {
  auto& sch = eng::engine().scheduler();
  for (auto id : timers_) sch.cancelTimer(id);
  timers_.clear();
  sch.cancelTag(kTag);
  stepTween_ = 0;
}

// Needs a payload with a "pos" object, else it is logged and ignored. A missing id counts as 1, an
// id such as 7 is logged and taken as 1, and a missing x or y counts as 0.
void CorrectAnimation::onAnswerCorrect(const Event& e) {
  if (cleaned_) return;
  const auto& d = e.data;
  if (!d.is_object() || !d.contains("pos") || !d["pos"].is_object()) {
    eng::logError("uiAnimationCorrect::onAnswerCorrect payload without pos");
    return;
  }
  int id = d.value("id", 1);
  if (id < 1 || id > 3) {
    eng::logError("uiAnimationCorrect::onAnswerCorrect position " + std::to_string(id) + " taken as 1");
    id = 1;
  }
  const auto& pos = d["pos"];
  double x = pos.value("x", 0.0), y = pos.value("y", 0.0);
  // A second correct answer restarts from the fall wherever the sprite was.
  cancelSteps();
  // Kept for walk(), which derives its duration from it.
  answerPosition = id;
  eventManager().dispatchEvent(events::ANIMATION_CORRECT_BEGIN);
  // A listener of the begin event may have cleaned the sprite, and a fall started after that would
  // leave a tween running.
  if (cleaned_) return;
  fall(x, y);
}

void CorrectAnimation::fall(double x, double designY) {
  const auto& sv = levelsData().level(levelId).sprite;
  phase_ = Phase::Falling;
  isVisible = true;
  setSequence("static");
  this->x = x;
  // The character's centre starts at the fruit's top edge.
  this->y = gameUtils().getY(designY) + sv.startYCorrection;
  sound().playSound("giggling");
  // Remembered so that jump() can set the exact landing height even if the tween stops a frame
  // short.
  stepEndY_ = gameUtils().getY(sv.bottomY);
  stepTween_ = eng::engine().scheduler().tweenTo(
      shared_from_this(), tweenParams(eng::Prop::Y, stepEndY_, kFallMs, 0, kTag));
  after(kFallMs, &CorrectAnimation::jump);
}

void CorrectAnimation::jump() {
  auto& sch = eng::engine().scheduler();
  // Steps change on the clock, not on frame-rounded tween ends: land exactly now.
  sch.cancelTween(stepTween_);
  y = stepEndY_;
  phase_ = Phase::Jumping;
  sound().stopSound(std::string("giggling"));
  setSequence("jumping");
  play();
  sound().playSound("soundSqueak", nullptr, 2);
  // A tween that changes nothing keeps the wait under the animation's tag.
  stepTween_ = sch.tweenTo(shared_from_this(), tweenParams(eng::Prop::Y, y, kJumpMs, 0, kTag));
  after(kJumpMs, &CorrectAnimation::walk);
}

// The walking pose has its own ground height, so y is set again once the sequence has changed.
void CorrectAnimation::walk() {
  auto& sch = eng::engine().scheduler();
  sch.cancelTween(stepTween_);
  phase_ = Phase::Walking;
  setSequence("walking");
  play();
  y = gameUtils().getY(levelsData().level(levelId).sprite.bottomYwalking);
  double ms = walkMs(answerPosition);
  // The anchor is the centre, so x = -width() puts the right edge half a width off screen: a
  // sprite 200 wide ends with that edge at -100.
  stepTween_ = sch.tweenTo(shared_from_this(), tweenParams(eng::Prop::X, -width(), ms, 0, kTag));
  after(ms, &CorrectAnimation::finish);
}

// State is put to rest before the end event goes out, so a listener may start a new run or clean
// the sprite at once. The sprite stays visible but out of view until the next fall moves it.
void CorrectAnimation::finish() {
  eng::engine().scheduler().cancelTween(stepTween_);
  stepTween_ = 0;
  x = -width();
  phase_ = Phase::Idle;
  timers_.clear();
  eventManager().dispatchEvent(events::ANIMATION_CORRECT_END);
}

// Both subscriptions are dropped if they were made; an id of 0 means there is none. The sprite is
// paused but stays in its parent.
void CorrectAnimation::clean() {
  if (cleaned_) return;
  cleaned_ = true;
  cancelSteps();
  if (listener_) eventManager().removeEventListener(events::ANSWER_CORRECT, listener_);
  if (practiceListener_) eventManager().removeEventListener(events::PRACTICE_ANSWER_CORRECT, practiceListener_);
  listener_ = practiceListener_ = 0;
  pause();
}

// The level id is corrected before it is stored, because fall() and walk() look up the level's
// data with it. The listeners hold the sprite weakly, so the caller has to keep it or insert it in
// a group for it to live on.
CorrectAnimationPtr UiAnimationCorrect::getAnimation(int levelId) {
  if (levelId < 1 || levelId > LevelsData::kLevelCount) {
    eng::logError("uiAnimationCorrect::getAnimation no level " + std::to_string(levelId) + ", using 1");
    levelId = 1;
  }
  auto sheet = eng::loadSpriteSheet(levelSpriteSheetPath(levelId));
  auto anim = std::make_shared<CorrectAnimation>(sheet, correctSequences(), levelId);
  anim->setSequence("static");
  anim->setAnchor(0.5, 0.5);
  anim->isVisible = false;
  std::weak_ptr<eng::DisplayObject> weak = anim;
  auto onCorrect = [weak](const Event& e) {
    if (auto self = std::static_pointer_cast<CorrectAnimation>(weak.lock())) self->onAnswerCorrect(e);
  };
  // The character walks for the practice round's right answers too.
  anim->listener_ = eventManager().addEventListener(events::ANSWER_CORRECT, onCorrect);
  anim->practiceListener_ = eventManager().addEventListener(events::PRACTICE_ANSWER_CORRECT, onCorrect);
  return anim;
}

UiAnimationCorrect& uiAnimationCorrect() {
  static UiAnimationCorrect m;
  return m;
}

}  // namespace tf
