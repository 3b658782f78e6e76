#include "modules/celebrate/screenNeedsWork.hpp"

#include "engine/engine.hpp"
#include "modules/app/eventManager.hpp"
#include "modules/app/events.hpp"
#include "modules/celebrate/tweenParams.hpp"
#include "modules/celebrate/particlesNeedsWork.hpp"
#include "modules/app/sound.hpp"

namespace tf {

namespace {
const char* kBeeTag = "beeAnimation";
}

std::shared_ptr<ScreenNeedsWork> ScreenNeedsWorkModule::getScreen() {
  auto screen = std::make_shared<ScreenNeedsWork>();
  screen->particleLayer = eng::newGroup(screen);
  screen->beeGroup = eng::newGroup(screen);
  auto text = placeResultText(screen->beeGroup, "images/levels/common/textNeedsWork.png", 460, 65);
  // A clip the size of the title, shifted left by its whole width: nothing shows until the
  // bee slides it back.
  text->setMask(text->width(), text->height());
  text->maskX = -text->width();
  screen->text = text;
  screen->textLeft = text->x;
  screen->flightY = text->y + text->height() / 2 - 20;

  auto sheet = eng::loadSpriteSheet("images/levels/spriteBee/sprite.json");
  auto bee = eng::newSprite(screen->beeGroup, sheet, {{"flying", 1, 6, 600, 0, "bounce"}});
  bee->setAnchor(0.5, 0.5);
  bee->play();
  screen->beeStartX = eng::engine().contentWidth() + bee->width();
  bee->x = screen->beeStartX;
  bee->y = screen->flightY + bee->height();
  screen->bee = bee;

  screen->stars = placeResultStars(screen, 1);
  screen->effect = particlesNeedsWork().getAnimation(screen->particleLayer);
  return screen;
}

void ScreenNeedsWork::startBee() {
  auto& sch = eng::engine().scheduler();
  sch.tweenTo(bee, tweenParams(eng::Prop::X, textLeft, kBeeFlyMs, 0, kBeeTag));
  sch.tweenTo(bee, tweenParams(eng::Prop::Y, flightY, kBeeRiseMs, kBeeFlyMs, kBeeTag));
  std::weak_ptr<eng::Sprite> weakBee = bee;
  std::weak_ptr<eng::Image> weakText = text;
  sch.tweenTo(bee, tweenParams(eng::Prop::X, beeStartX, kBeeFlyMs, kBeeFlyMs + kBeeRiseMs, kBeeTag, nullptr,
                               [weakBee] {
                                 // Turn round to fly back out to the right.
                                 if (auto b = weakBee.lock()) b->xScale = -std::abs(b->xScale);
                               }));
  sch.tweenTo(text, tweenParams(eng::Prop::MaskX, 0, kMaskSlideMs, kBeeFlyMs + kBeeRiseMs, kBeeTag, [weakText] {
    if (auto t = weakText.lock()) t->clearMask();
  }));
}

void ScreenNeedsWork::play() {
  if (played_ || cleaned_) return;
  played_ = true;
  if (effect) effect->play();
  sound().playSound("needsWork");
  after(kBeeAt, [this] { startBee(); });
  after(kStarAt, [this] { stars->show(); });
  after(kFruitsAt, [this] {
    eventManager().dispatchEvent(events::SHOW_FRUITS);
    if (!cleaned_) sound().voiceOver("needs_work");
  });
  after(kFadeAt, [this] {
    auto& sch = eng::engine().scheduler();
    sch.tweenTo(beeGroup, tweenParams(eng::Prop::Alpha, 0, 200, 1000, "levelCompletedAnim"));
    sch.tweenTo(stars, tweenParams(eng::Prop::Alpha, 0, 200, 1000, "levelCompletedAnim"));
  });
  after(kFadeAt + 1200, [this] {
    timers_.clear();
    dispatchLevelEndAnimationCompleted();
  });
}

void ScreenNeedsWork::clean() {
  if (cleaned_) return;
  cleaned_ = true;
  cancelTimers();
  auto& sch = eng::engine().scheduler();
  sch.cancelTag(kBeeTag);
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

ScreenNeedsWorkModule& screenNeedsWork() {
  static ScreenNeedsWorkModule m;
  return m;
}

}  // namespace tf
