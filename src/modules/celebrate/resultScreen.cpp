/*
 * Builds and runs the result screens that share one table. A row supplies art, sounds, particles
 * and step times; makeCelebrationScreen places the parts hidden, and play() starts the sound and
 * the particles and puts the remaining steps on the scheduler's clock. The last step calls
 * dispatchLevelEndAnimationCompleted, which lets a hook run before the closing event goes out.
 * Steps share the timers_ list and the cleaned_ flag of ResultScreen, so clean() can stop the
 * timeline at any point. A screen must be owned by a shared_ptr before play(), since its timers
 * are made with shared_from_this().
 */
#include "modules/celebrate/resultScreen.hpp"

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "libs/device.hpp"
#include "libs/gameUtils.hpp"
#include "modules/app/eventManager.hpp"
#include "modules/app/events.hpp"
#include "modules/app/sound.hpp"
#include "modules/celebrate/particlesGoodWork.hpp"
#include "modules/celebrate/particlesNeedsWork.hpp"
#include "modules/celebrate/particlesPerfectScore.hpp"
#include "modules/celebrate/tweenParams.hpp"

namespace tf {

namespace {

// Marks the four tweens of startBee, so that clean can cancel them together.
const char* kBeeTag = "beeAnimation";

}  // namespace

// The timer holds the screen weakly and runs fn only while the screen exists and is not cleaned.
// That is why callers can capture a bare this in their steps.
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

// With kStarsBelowText added, the stars sit at design y 380, or 280 on a tall device.
double resultTextDesignY() { return device().isTall ? 200 : 300; }

// The top-left anchor makes x the left edge, so centring is half of the spare width: on a content
// width of 768, a title 460 wide starts at 154.
std::shared_ptr<eng::Image> placeResultText(const eng::GroupPtr& parent, const std::string& path,
                                            double w, double h) {
  auto img = eng::newImage(parent, path, w, h);
  img->setAnchor(0, 0);
  img->x = std::round((eng::engine().contentWidth() - w) / 2);
  gameUtils().positionGroup(img, resultTextDesignY());
  return img;
}

// The row width is the stars plus the gaps between them: three stars give three widths and two
// gaps, one star gives no gap. The width of the first star stands for all, and max() keeps the gap
// count from going negative when count is 0.
StarsGroupPtr placeResultStars(const eng::GroupPtr& parent, int count) {
  auto stars = uiLevelCompletedAnimations().getStars(count);
  parent->insert(stars);
  double starW = stars->stars.empty() ? 0 : stars->stars.front()->width();
  double rowW = count * starW + std::max(0, count - 1) * StarsGroup::kStarGap;
  stars->x = std::round((eng::engine().contentWidth() - rowW) / 2);
  stars->y = gameUtils().getY(resultTextDesignY() + kStarsBelowText);
  return stars;
}

// Built once, on the first call, and constant after that, so references and pointers to rows stay
// valid. The particle lambdas run only when a screen is made. The three times in a row must rise
// in order, because the end step at fadeAt + 1200 is taken to be the last: perfectScore ends at
// 7200 ms, goodWork at 6200, needsWork at 7000.
const std::vector<CelebrationRow>& celebrationRows() {
  static const std::vector<CelebrationRow> rows = {
      {"perfectScore", "images/levels/common/textPerfectScore.png", 511, 61, 3, "perfectScore", "perfect_score",
       TitleEntrance::FadeIn, 2500, 3000, 6000,
       [](const eng::GroupPtr& layer) { return particlesPerfectScore().getAnimation(layer); }},
      {"goodWork", "images/levels/common/textGoodWork.png", 421, 65, 2, "goodScore", "good_work",
       TitleEntrance::FadeIn, 2500, 3000, 5000,
       [](const eng::GroupPtr& layer) { return particlesGoodWork().getAnimation(layer); }},
      {"needsWork", "images/levels/common/textNeedsWork.png", 460, 65, 1, "needsWork", "needs_work",
       TitleEntrance::Bee, 3800, 4000, 5800,
       [](const eng::GroupPtr& layer) { return particlesNeedsWork().getAnimation(layer); }},
  };
  return rows;
}

const CelebrationRow* findCelebrationRow(const std::string& name) {
  for (const auto& r : celebrationRows())
    if (r.name == name) return &r;
  return nullptr;
}

std::shared_ptr<CelebrationScreen> makeCelebrationScreen(const std::string& name) {
  const CelebrationRow* row = findCelebrationRow(name);
  if (!row) {
    eng::logError("resultScreen::makeCelebrationScreen no screen named " + name);
    row = &celebrationRows().front();
  }
  return makeCelebrationScreen(*row);
}

// The order of creation sets the layers: particles first, then the title, then the stars. The row
// is copied into the screen, so the caller's row need not outlive the call.
std::shared_ptr<CelebrationScreen> makeCelebrationScreen(const CelebrationRow& row) {
  auto screen = std::make_shared<CelebrationScreen>();
  screen->row = row;
  // Particles fly behind the title and the stars.
  screen->particleLayer = eng::newGroup(screen);
  if (row.entrance == TitleEntrance::Bee) {
    screen->beeGroup = eng::newGroup(screen);
    auto text = placeResultText(screen->beeGroup, row.textPath, row.textWidth, row.textHeight);
    // A clip the size of the title, shifted left by its whole width: nothing shows until the
    // bee slides it back.
    text->setMask(text->width(), text->height());
    text->maskX = -text->width();
    screen->text = text;
    // Read after the title is placed, since this is where the bee's first flight ends.
    screen->textLeft = text->x;
    screen->flightY = text->y + text->height() / 2 - 20;
    auto sheet = eng::loadSpriteSheet("images/levels/spriteBee/sprite.json");
    auto bee = eng::newSprite(screen->beeGroup, sheet, {{"flying", 1, 6, 600, 0, "bounce"}});
    bee->setAnchor(0.5, 0.5);
    bee->play();
    // The bee is anchored at its centre, so a full width past the right edge leaves half a width
    // of clearance.
    screen->beeStartX = eng::engine().contentWidth() + bee->width();
    bee->x = screen->beeStartX;
    // One bee height below the flight line; the rise in startBee brings it up to flightY.
    bee->y = screen->flightY + bee->height();
    screen->bee = bee;
  } else {
    screen->text = placeResultText(screen, row.textPath, row.textWidth, row.textHeight);
    screen->text->alpha = 0;
  }
  screen->stars = placeResultStars(screen, row.stars);
  if (row.particles) screen->effect = row.particles(screen->particleLayer);
  return screen;
}

// All four tweens are queued at once and follow each other through their delays. With kBeeAt at
// 1500, the bee flies in until 3500 ms after play(), rises until 4000 and is back out at 6000. The
// title's clip slides from 4000 to 5350, uncovering it from the left as the bee flies right. The
// callbacks hold the sprites weakly, so a queued tween does not keep them alive through its
// callback.
void CelebrationScreen::startBee() {
  auto& sch = eng::engine().scheduler();
  sch.tweenTo(bee, tweenParams(eng::Prop::X, textLeft, kBeeFlyMs, 0, kBeeTag));
  sch.tweenTo(bee, tweenParams(eng::Prop::Y, flightY, kBeeRiseMs, kBeeFlyMs, kBeeTag));
  std::weak_ptr<eng::Sprite> weakBee = bee;
  std::weak_ptr<eng::Image> weakText = text;
  // The null is the completion callback; the turn is the start callback, so the bee flips when the
  // outward flight begins and not when it is queued.
  sch.tweenTo(bee, tweenParams(eng::Prop::X, beeStartX, kBeeFlyMs, kBeeFlyMs + kBeeRiseMs, kBeeTag, nullptr,
                               [weakBee] {
                                 // Turn round to fly back out to the right.
                                 if (auto b = weakBee.lock()) b->xScale = -std::abs(b->xScale);
                               }));
  sch.tweenTo(text, tweenParams(eng::Prop::MaskX, 0, kMaskSlideMs, kBeeFlyMs + kBeeRiseMs, kBeeTag, [weakText] {
    // Once the slide is over the whole title shows and the clip has no more use.
    if (auto t = weakText.lock()) t->clearMask();
  }));
}

void CelebrationScreen::play() {
  if (played_ || cleaned_) return;
  played_ = true;
  auto& sch = eng::engine().scheduler();
  if (effect) effect->play();
  sound().playSound(row.sound);
  if (row.entrance == TitleEntrance::Bee) {
    after(kBeeAt, [this] { startBee(); });
    after(row.starsAt, [this] { stars->show(); });
  } else {
    // The title fades in from 2000 to 2500 ms, which is when the stars of both fading rows begin.
    sch.tweenTo(text, tweenParams(eng::Prop::Alpha, 1, 500, kTextInDelay, "levelCompletedAnim"));
    stars->show(row.starsAt);
  }
  after(row.fruitsAt, [this] {
    eventManager().dispatchEvent(events::SHOW_FRUITS);
    // A listener of the event just sent may have cleaned this screen, so the flag is read again
    // before the voice starts.
    if (!cleaned_) sound().voiceOver(row.voiceOver);
  });
  after(row.fadeAt, [this] {
    auto& sc = eng::engine().scheduler();
    // The bee's title fades with the bee.
    eng::ObjectPtr title = beeGroup ? eng::ObjectPtr(beeGroup) : eng::ObjectPtr(text);
    sc.tweenTo(title, tweenParams(eng::Prop::Alpha, 0, 200, 1000, "levelCompletedAnim"));
    sc.tweenTo(stars, tweenParams(eng::Prop::Alpha, 0, 200, 1000, "levelCompletedAnim"));
  });
  // The end of the stars' fade, kept on the clock rather than on a frame-rounded tween end.
  after(row.fadeAt + 1200, [this] {
    // Every step has fired by now. The ids are dropped before the dispatch, so a listener that
    // calls clean() finds none left to cancel.
    timers_.clear();
    dispatchLevelEndAnimationCompleted();
  });
}

// The flag is set first, so a repeated call returns at once and no late step runs. Timers and
// tweens are stopped before their targets are removed. The fade tweens are cancelled through their
// target objects, and the null checks cover rows without a bee. The screen itself stays in its
// parent.
void CelebrationScreen::clean() {
  if (cleaned_) return;
  cleaned_ = true;
  cancelTimers();
  auto& sch = eng::engine().scheduler();
  if (bee) sch.cancelTag(kBeeTag);
  for (eng::ObjectPtr o : {eng::ObjectPtr(text), eng::ObjectPtr(bee), eng::ObjectPtr(beeGroup), eng::ObjectPtr(stars)})
    if (o) sch.cancelObject(o.get());
  if (effect) effect->clean();
  effect.reset();
  if (stars) {
    stars->clean();
    stars->removeSelf();
  }
  if (bee) bee->removeSelf();
  if (text) text->removeSelf();
  if (beeGroup) beeGroup->removeSelf();
  if (particleLayer) particleLayer->removeSelf();
}

// Returned by reference so that the level scene can assign the hook; it is empty until then, and
// an empty hook is skipped.
std::function<bool(std::function<void()>)>& beforeLevelEnd() {
  static std::function<bool(std::function<void()>)> hook;
  return hook;
}

// A hook that returns true takes over the duty to call go later. One that called go and still
// returned false would make the event go out twice.
void dispatchLevelEndAnimationCompleted() {
  auto go = [] { eventManager().dispatchEvent(events::LEVELENDANIMATION_COMPLETED); };
  if (beforeLevelEnd() && beforeLevelEnd()(go)) return;
  go();
}

}  // namespace tf
