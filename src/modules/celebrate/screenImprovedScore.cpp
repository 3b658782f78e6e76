/*
 * Builds and runs the screen for an improved score as one fixed timeline of 9500 ms. getScreen
 * assembles the layers, and the clouds, birds and small balloons are started there, before play().
 * play() then starts the walk and schedules board() at 1500, skyReached() at 6000, the title's
 * fade at 8500 and the end event at 9500. Tweens follow the scheduler's clock, while the small
 * balloons move by a fixed step per frame. Each stage cancels the tweens it takes over from and
 * sets exact positions, so frame rounding does not carry on.
 */
#include "modules/celebrate/screenImprovedScore.hpp"

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "libs/gameUtils.hpp"
#include "libs/tableUtils.hpp"
#include "modules/app/eventManager.hpp"
#include "modules/app/events.hpp"
#include "modules/app/sound.hpp"
#include "modules/celebrate/tweenParams.hpp"
#include "modules/celebrate/uiAnimationCorrect.hpp"

namespace tf {

namespace {
// Carried by every tween made here, the birds' included, so clean stops them with a single call.
const char* kTag = "improvedScoreTransitions";

std::vector<eng::SpriteSequence> characterSequences() {
  return {
      {"static", 1, 1, 500, 1, "bounce"},
      {"walking", 6, 2, 500, 0, "bounce"},
      {"waving", 8, 2, 500, 0, "bounce"},
  };
}
}  // namespace

// The steps are per frame, not per millisecond, so the speed follows the frame rate. Sixty frames
// lift a balloon 66 units and move it 18 to the right; after hide() the lift is 330.
void SmallBaloons::move() {
  for (auto& b : baloons) {
    b->y -= riseSpeed;
    b->x += kDriftSpeed;
  }
}

// The frame callback goes first, so move() is not called on balloons being removed.
void SmallBaloons::clean() {
  if (frame) eng::engine().scheduler().removeFrame(frame);
  frame = 0;
  for (auto& b : baloons) b->removeSelf();
  baloons.clear();
}

// Start positions are in the parent's coordinates, near the foot of the 1800-high picture. A null
// parent leaves the group unattached, owned by the returned pointer.
SmallBaloonsPtr ScreenImprovedScore::getSmallBaloons(const eng::GroupPtr& parent) {
  auto group = std::make_shared<SmallBaloons>();
  if (parent) parent->insert(group);
  auto sheet = eng::loadSpriteSheet("images/levels/spriteBaloonSmall/sprite.json");
  struct Row {
    int start;
    double x, y;
  };
  // Each balloon starts on a different frame of the sheet, so the three differ in look.
  for (Row r : {Row{1, 50, 1400}, Row{5, 250, 1200}, Row{3, 600, 1500}}) {
    auto b = eng::newSprite(group, sheet, {{"flying", r.start, 2, 500, 0, "forward"}});
    b->setAnchor(0, 0);
    b->x = r.x;
    b->y = r.y;
    b->play();
    group->baloons.push_back(b);
  }
  // Held weakly, so the frame callback does not keep the group alive.
  std::weak_ptr<eng::DisplayObject> weak = group;
  group->frame = eng::engine().scheduler().onFrame(
      [weak](double) {
        if (auto g = std::static_pointer_cast<SmallBaloons>(weak.lock())) g->move();
      },
      group);
  return group;
}

// Each bird gets its own slice of the height, which spreads them out despite the random offsets.
// For 1800 the band is 1600 and a slice about 178: bird 1 starts between 0 and 178, bird 9 between
// 1422 and 1600. Their flights start here, not in play().
std::vector<Bird> ScreenImprovedScore::addBirds(const eng::GroupPtr& parent, double pictureHeight) {
  std::vector<Bird> birds;
  auto sheet = eng::loadSpriteSheet("images/levels/spriteBird/sprite.json");
  auto& tu = tableUtils();
  const double band = pictureHeight - 200;
  const double cw = eng::engine().contentWidth();
  for (int i = 1; i <= 9; ++i) {
    Bird bird;
    auto s = eng::newSprite(parent, sheet, {{"flying", 1, 8, 500, 0, "forward"}});
    s->setAnchor(0, 0);
    s->play();
    const double birdW = s->width();
    s->y = tu.getRandom((i - 1) * band / 9, i * band / 9);
    bird.scale = tu.getRandom(0.5, 1);
    // The bird's width is part of the right-hand margin because a mirrored sprite with a left
    // anchor extends to the left of its x; without it the bird would start partly in view.
    double right = cw + birdW + tu.getRandom(30, 70);
    double left = -birdW - tu.getRandom(30, 70);
    // Odd birds come from the right, so five fly left and four fly right.
    bird.fromRight = i % 2 == 1;
    bird.startX = bird.fromRight ? right : left;
    bird.endX = bird.fromRight ? left : right;
    s->x = bird.startX;
    // The bird is drawn facing right: mirrored it flies left.
    s->xScale = bird.fromRight ? -bird.scale : bird.scale;
    s->yScale = bird.scale;
    // A flight of 2000 to 5000 ms after a wait of up to 4000 is over by 9000 ms at the latest,
    // ahead of the screen's end at 9500.
    bird.flightMs = 2000 + tu.getRandom(0, 3000, true);
    bird.delayMs = tu.getRandom(0, 4000);
    std::weak_ptr<eng::Sprite> weak = s;
    eng::engine().scheduler().tweenTo(s, tweenParams(eng::Prop::X, bird.endX, bird.flightMs, bird.delayMs, kTag, [weak] {
      if (auto b = weak.lock()) b->removeSelf();
    }));
    bird.sprite = s;
    birds.push_back(bird);
  }
  return birds;
}

// Layers are added from back to front: the picture with its scenery, the large balloon, the birds,
// the title. A caller gets a screen with the character and balloon waiting and the title at alpha
// 0.
std::shared_ptr<ImprovedScoreScreen> ScreenImprovedScore::getScreen(int levelId) {
  auto screen = std::make_shared<ImprovedScoreScreen>();
  screen->levelId = levelId;
  const double cw = eng::engine().contentWidth(), ch = eng::engine().contentHeight();
  const double H = ImprovedScoreScreen::kPictureHeight;

  // 1. The tall picture that scrolls, with its clouds, the character and small balloons.
  auto bg = eng::newGroup(screen);
  // Lines up the foot of the picture with the foot of the screen: with a content height of 1024, y
  // is -776. The scroll in board() brings it to 0, which shows the top.
  bg->y = ch - H;
  screen->background = bg;
  screen->picture = eng::newImage(bg, "images/levels/screenImprovedScore/Background.jpg", 768, H);
  screen->picture->setAnchor(0, 0);
  CloudOptions co;
  co.yMin = 450;
  co.yMax = H - 300;
  co.numClouds = 15;
  co.cloudImageData = CloudImageData{"images/levels/screenImprovedScore/cloud.png", 90, 48};
  co.tints = std::vector<Rgb>{{255, 255, 255}, {202, 235, 248}, {226, 244, 253}};
  screen->clouds = clouds().getClouds(co);
  if (screen->clouds) bg->insert(screen->clouds);

  auto sheet = eng::loadSpriteSheet(levelSpriteSheetPath(levelId));
  auto character = eng::newSprite(bg, sheet, characterSequences());
  character->setAnchor(0.5, 0);
  // The height is measured on the standing pose, before the walking sequence is set, so the feet
  // rest 40 above the picture's foot.
  character->setSequence("static");
  character->y = H - character->height() - 40;
  character->x = cw;
  character->setSequence("walking");
  character->play();
  screen->character = character;

  screen->smallBaloons = getSmallBaloons(bg);

  // 2. The large balloon, turning about its top centre.
  auto bal = eng::newGroup(screen);
  bal->x = cw / 2;
  // The balloon is 600 high, so its lower end hangs 30 above the foot of the screen.
  bal->y = ch - 630;
  screen->baloonGroup = bal;
  screen->baloon = eng::newImage(bal, "images/levels/screenImprovedScore/baloonLarge.png", 331, 600);
  screen->baloon->setAnchor(0.5, 0);

  // 3. Birds on a layer that stays where the picture started.
  auto birds = eng::newGroup(screen);
  birds->y = ch - H;
  screen->birdsGroup = birds;
  screen->birds = addBirds(birds, H);

  // 4. The title.
  auto text = eng::newImage(screen, "images/levels/common/textImprovedScore.png", 768, 216);
  text->setAnchor(0, 0);
  text->x = std::round((cw - 768) / 2);
  gameUtils().positionGroup(text, 250);
  text->alpha = 0;
  screen->text = text;
  return screen;
}

// The steps use absolute times from here rather than chaining on tween ends. The title's last fade
// waits 500 ms and takes 500, so it ends at 9500 together with kEndAt.
void ImprovedScoreScreen::play() {
  if (played_ || cleaned_) return;
  played_ = true;
  sound().playSound("improvedScore");
  eng::engine().scheduler().tweenTo(character, tweenParams(eng::Prop::X, eng::engine().contentWidth() / 2, kWalkMs, 0, kTag));
  after(kBoardAt, [this] { board(); });
  after(kSkyAt, [this] { skyReached(); });
  after(kBackAt, [this] {
    eng::engine().scheduler().tweenTo(text, tweenParams(eng::Prop::Alpha, 0, kTextMs, 500, kTag));
  });
  after(kEndAt, [this] {
    timers_.clear();
    dispatchLevelEndAnimationCompleted();
  });
}

// The walk is cancelled and its end position set by hand, because the tween may not have reached
// its last frame at this moment.
void ImprovedScoreScreen::board() {
  auto& sch = eng::engine().scheduler();
  sch.cancelObject(character.get());
  character->x = eng::engine().contentWidth() / 2;
  character->setSequence("waving");
  character->play();
  // Into the basket, behind the balloon picture.
  baloonGroup->insert(0, character);
  // Positions now count from the balloon group's origin, its top centre: x 0 is the middle, and
  // the feet stand 20 above the lower end of the 600-high picture.
  character->x = 0;
  character->y = 600 - character->height() - 20;
  // At -600 the balloon's whole height is above the screen. The picture scrolls down over the same
  // 4500 ms, so both finish at t = 6000.
  sch.tweenTo(baloonGroup, tweenParams(eng::Prop::Y, -600, kRiseMs, 0, kTag));
  sch.tweenTo(background, tweenParams(eng::Prop::Y, 0, kRiseMs, 0, kTag));
  rock();
}

void ImprovedScoreScreen::rock() {
  // -7, 7, -7 and back to 0 degrees, one second each; laid out on the clock at once so
  // the swing ends level at exactly t = 5500.
  auto& sch = eng::engine().scheduler();
  // The sign flips before each use, so the first swing goes to -7. The delays of 0, 1000, 2000 and
  // 3000 ms run the four tweens end to end.
  double angle = kRockAngle;
  for (int step = 1; step <= 4; ++step) {
    double to = 0;
    if (step < 4) {
      angle = -angle;
      to = angle;
    }
    sch.tweenTo(baloonGroup, tweenParams(eng::Prop::Rotation, to, 1000, (step - 1) * 1000.0, kTag));
  }
}

// The balloon left through the top and has to return from below, so it is moved under the lower
// edge while out of view and then floats up from 6500 to 8500 ms. The character is a child of its
// group and comes along.
void ImprovedScoreScreen::skyReached() {
  auto& sch = eng::engine().scheduler();
  sch.cancelObject(background.get());
  background->y = 0;
  if (smallBaloons) smallBaloons->hide();
  sch.cancelObject(baloonGroup.get());
  baloonGroup->rotation = 0;
  baloonGroup->y = eng::engine().contentHeight();
  sch.tweenTo(baloonGroup, tweenParams(eng::Prop::Y, gameUtils().getY(kReturnDesignY), kReturnMs, kReturnDelay, kTag));
  sch.tweenTo(text, tweenParams(eng::Prop::Alpha, 1, kTextMs, 0, kTag));
  sound().voiceOver("score_improved_way_to_go");
}

// One tag covers the walk, rise, swing, title and bird tweens. The small balloons run on a frame
// callback that the tag does not reach, so they need their own clean(). The character is removed
// by itself because its parent is the picture before board() and the balloon group after it.
void ImprovedScoreScreen::clean() {
  if (cleaned_) return;
  cleaned_ = true;
  cancelTimers();
  auto& sch = eng::engine().scheduler();
  sch.cancelTag(kTag);
  if (clouds) {
    clouds->clean();
    clouds->removeSelf();
  }
  if (character) character->removeSelf();
  for (auto& b : birds)
    if (b.sprite) b.sprite->removeSelf();
  if (birdsGroup) birdsGroup->removeSelf();
  if (smallBaloons) {
    smallBaloons->clean();
    smallBaloons->removeSelf();
  }
}

ScreenImprovedScore& screenImprovedScore() {
  static ScreenImprovedScore m;
  return m;
}

}  // namespace tf
