#include "modules/celebrate/resultScreen.hpp"

#include "engine/engine.hpp"
#include "libs/device.hpp"
#include "libs/gameUtils.hpp"
#include "modules/app/eventManager.hpp"
#include "modules/app/events.hpp"
#include "modules/celebrate/tweenParams.hpp"
#include "modules/app/sound.hpp"

namespace tf {

void ResultScreen::after(double ms, std::function<void()> fn) {
  std::weak_ptr<DisplayObject> weak = shared_from_this();
  timers_.push_back(eng::engine().scheduler().timer(
      ms,
      [weak, fn = std::move(fn)] {
        auto self = std::static_pointer_cast<ResultScreen>(weak.lock());
        if (self && !self->cleaned_) fn();
      },
      1, shared_from_this()));
}

void ResultScreen::cancelTimers() {
  for (auto id : timers_) eng::engine().scheduler().cancelTimer(id);
  timers_.clear();
}

double resultTextDesignY() { return device().isTall ? 200 : 300; }

std::shared_ptr<eng::Image> placeResultText(const eng::GroupPtr& parent, const std::string& path,
                                            double w, double h) {
  auto img = eng::newImage(parent, path, w, h);
  img->setAnchor(0, 0);
  img->x = std::round((eng::engine().contentWidth() - w) / 2);
  gameUtils().positionGroup(img, resultTextDesignY());
  return img;
}

StarsGroupPtr placeResultStars(const eng::GroupPtr& parent, int count) {
  auto stars = uiLevelCompletedAnimations().getStars(count);
  parent->insert(stars);
  double starW = stars->stars.empty() ? 0 : stars->stars.front()->width();
  double rowW = count * starW + std::max(0, count - 1) * StarsGroup::kStarGap;
  stars->x = std::round((eng::engine().contentWidth() - rowW) / 2);
  stars->y = gameUtils().getY(resultTextDesignY() + kStarsBelowText);
  return stars;
}

std::shared_ptr<CelebrationScreen> makeCelebrationScreen(CelebrationSettings settings) {
  auto screen = std::make_shared<CelebrationScreen>();
  screen->settings = std::move(settings);
  const auto& s = screen->settings;
  // Particles fly behind the title and the stars.
  screen->particleLayer = eng::newGroup(screen);
  screen->text = placeResultText(screen, s.textPath, s.textWidth, s.textHeight);
  screen->text->alpha = 0;
  screen->stars = placeResultStars(screen, s.stars);
  if (s.particles) screen->effect = s.particles(screen->particleLayer);
  return screen;
}

void CelebrationScreen::play() {
  if (played_ || cleaned_) return;
  played_ = true;
  auto& sch = eng::engine().scheduler();
  if (effect) effect->play();
  sound().playSound(settings.sound);
  sch.tweenTo(text, tweenParams(eng::Prop::Alpha, 1, 500, kTextInDelay, "levelCompletedAnim"));
  stars->show(kStarsDelay);
  after(kFruitsAt, [this] {
    eventManager().dispatchEvent(events::SHOW_FRUITS);
    if (!cleaned_) sound().voiceOver(settings.voiceOver);
  });
  after(settings.finishMs, [this] {
    auto& sc = eng::engine().scheduler();
    sc.tweenTo(text, tweenParams(eng::Prop::Alpha, 0, 200, 1000, "levelCompletedAnim"));
    sc.tweenTo(stars, tweenParams(eng::Prop::Alpha, 0, 200, 1000, "levelCompletedAnim"));
  });
  // The end of the stars' fade, kept on the clock rather than on a frame-rounded tween end.
  after(settings.finishMs + 1200, [this] {
    timers_.clear();
    dispatchLevelEndAnimationCompleted();
  });
}

void CelebrationScreen::clean() {
  if (cleaned_) return;
  cleaned_ = true;
  cancelTimers();
  auto& sch = eng::engine().scheduler();
  if (text) sch.cancelObject(text.get());
  if (stars) sch.cancelObject(stars.get());
  if (effect) effect->clean();
  effect.reset();
  if (stars) {
    stars->clean();
    stars->removeSelf();
  }
  if (text) text->removeSelf();
  if (particleLayer) particleLayer->removeSelf();
}

std::function<bool(std::function<void()>)>& beforeLevelEnd() {
  static std::function<bool(std::function<void()>)> hook;
  return hook;
}

void dispatchLevelEndAnimationCompleted() {
  auto go = [] { eventManager().dispatchEvent(events::LEVELENDANIMATION_COMPLETED); };
  if (beforeLevelEnd() && beforeLevelEnd()(go)) return;
  go();
}

}  // namespace tf
