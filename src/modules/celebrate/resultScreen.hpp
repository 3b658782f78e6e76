#pragma once
// What the level scene holds of a result screen, and the three screens of a level's end
// (perfect score, good work, needs work) as one table: each row says its title and how the
// title comes in, its stars, sound, voice and particles, and when each step comes.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display.hpp"
#include "engine/scheduler.hpp"
#include "modules/celebrate/particleEffects.hpp"
#include "modules/celebrate/uiLevelCompletedAnimations.hpp"

namespace tf {

class ResultScreen : public eng::Group {
 public:
  // Starts the timeline; a second call does nothing.
  virtual void play() = 0;
  // Stops every pending step and releases the parts; no event follows. Harmless twice.
  virtual void clean() = 0;
  bool played() const { return played_; }
  bool cleaned() const { return cleaned_; }

 protected:
  // A one-shot step on the clock, dropped by clean.
  void after(double ms, std::function<void()> fn);
  void cancelTimers();
  std::vector<eng::TimerId> timers_;
  bool played_ = false, cleaned_ = false;
};

using ResultScreenPtr = std::shared_ptr<ResultScreen>;

// Design y of the result title's top edge: 300, or 200 on a tall device; stars 80 below.
double resultTextDesignY();
constexpr double kStarsBelowText = 80;
// A title image centred horizontally at the result row.
std::shared_ptr<eng::Image> placeResultText(const eng::GroupPtr& parent, const std::string& path,
                                            double w, double h);
// The stars row, centred as a whole.
StarsGroupPtr placeResultStars(const eng::GroupPtr& parent, int count);

// How a result title comes on: fading in, or uncovered by a bee that flies in over it.
enum class TitleEntrance { FadeIn, Bee };

struct CelebrationRow {
  std::string name;  // "perfectScore", "goodWork", "needsWork"
  std::string textPath;
  double textWidth = 0, textHeight = 0;
  int stars = 3;
  std::string sound, voiceOver;
  TitleEntrance entrance = TitleEntrance::FadeIn;
  // Game times from play(): the stars' fade-in (with a fading title a delay of the stars'
  // own tweens, with the bee a step on the clock), "show_fruits" and the voice, and the
  // fade-out of the title and the stars (1000 ms later, over 200 ms; the end 1200 ms after).
  double starsAt = 0, fruitsAt = 0, fadeAt = 0;
  std::function<ParticleEffectPtr(const eng::GroupPtr& layer)> particles;
};

// The rows, and one by name (nullptr for another name).
const std::vector<CelebrationRow>& celebrationRows();
const CelebrationRow* findCelebrationRow(const std::string& name);

class CelebrationScreen : public ResultScreen {
 public:
  static constexpr double kTextInDelay = 2000;  // a fading title
  static constexpr double kBeeAt = 1500;        // the bee sets off
  static constexpr double kBeeFlyMs = 2000, kBeeRiseMs = 500, kMaskSlideMs = 1350;

  void play() override;
  void clean() override;
  // Flies the bee in, up, and back out while the title is uncovered.
  void startBee();

  CelebrationRow row;
  eng::GroupPtr particleLayer;
  eng::GroupPtr beeGroup;  // the bee's title and the bee (a bee's row only)
  std::shared_ptr<eng::Image> text;
  std::shared_ptr<eng::Sprite> bee;
  StarsGroupPtr stars;
  ParticleEffectPtr effect;
  double beeStartX = 0, flightY = 0, textLeft = 0;
};

// The screen of a row: hidden parts at alpha 0 (or masked), the particles made but not started.
std::shared_ptr<CelebrationScreen> makeCelebrationScreen(const CelebrationRow& row);
// The screen of the row named `name`; a name of no row is logged and gives the first row's.
std::shared_ptr<CelebrationScreen> makeCelebrationScreen(const std::string& name);

// The end of a result screen: "levelendanimation_completed", or first whatever the level
// scene puts before it (a practice round), which calls the continuation when it is over.
// The hook returns false when it has nothing to do.
std::function<bool(std::function<void()>)>& beforeLevelEnd();
void dispatchLevelEndAnimationCompleted();

}  // namespace tf
