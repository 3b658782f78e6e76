#pragma once
// What the level scene holds of a result screen, and the shared pattern of the perfect-score
// and good-work screens: title, stars, particles, fruits back, praise, fade and finish.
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

struct CelebrationSettings {
  std::string textPath;
  double textWidth = 0, textHeight = 0;
  int stars = 3;
  std::string sound, voiceOver;
  double finishMs = 6000;  // the fade-out starts 1000 ms later and lasts 200 ms
  std::function<ParticleEffectPtr(const eng::GroupPtr& layer)> particles;
};

class CelebrationScreen : public ResultScreen {
 public:
  static constexpr double kTextInDelay = 2000;
  static constexpr double kStarsDelay = 2500;
  static constexpr double kFruitsAt = 3000;

  void play() override;
  void clean() override;

  CelebrationSettings settings;
  eng::GroupPtr particleLayer;
  std::shared_ptr<eng::Image> text;
  StarsGroupPtr stars;
  ParticleEffectPtr effect;
};

std::shared_ptr<CelebrationScreen> makeCelebrationScreen(CelebrationSettings settings);

// The end of a result screen: "levelendanimation_completed", or first whatever the level
// scene puts before it (a practice round), which calls the continuation when it is over.
// The hook returns false when it has nothing to do.
std::function<bool(std::function<void()>)>& beforeLevelEnd();
void dispatchLevelEndAnimationCompleted();

}  // namespace tf
