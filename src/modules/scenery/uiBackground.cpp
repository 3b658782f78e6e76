/*
 * Assembles the picture behind a scene in layers: a SceneBackground gets its gradient first, then
 * its clouds, then a SceneryGroup that buildScenery makes from one table row. UiBackground chooses
 * the gradient by scene name and takes the level from the saved record. The groups keep pointers
 * to the parts they later animate or stop, and a pointer stays null when its part was not built,
 * so the animateTreeTop and clean methods test before use. Cleaning a SceneBackground cleans its
 * clouds and scenery before the group itself is emptied.
 */
#include "modules/scenery/uiBackground.hpp"

#include <algorithm>
#include <array>

#include "data/levelsData.hpp"
#include "engine/engine.hpp"
#include "libs/record.hpp"
#include "libs/gameUtils.hpp"
#include "libs/positioning.hpp"
#include "modules/app/scenes.hpp"

namespace tf {

namespace {

constexpr double kGradientWidth = 768, kGradientHeight = 1366;
constexpr char kStartGradient[] = "images/sceneStart/backgroundGradient.png";
constexpr char kTreeAnimTag[] = "treeAnim";
// The start screen: room kept round the corner balloon, and where the title's letters begin
// inside its picture.
constexpr double kStartMargin = 4;
// Offsets from the header picture's top-left corner. The start screen adds them to the header's
// position to find how far the balloon may reach.
constexpr double kTitleInkLeft = 73, kTitleInkTop = 3;

// The design top goes through positionGroup instead of straight into y, so the y read back
// afterwards can differ from designTop. The start screen relies on this when it tests where the
// balloon landed.
std::shared_ptr<eng::Image> placeImage(const eng::GroupPtr& group, const std::string& path, double w,
                                       double h, double x, double designTop, double anchorX = 0,
                                       double anchorY = 0) {
  auto img = eng::newImage(group, path, w, h);
  img->setAnchor(anchorX, anchorY);
  img->x = x;
  gameUtils().positionGroup(img, designTop);
  return img;
}

}  // namespace

// ---- scenery ----

SceneryGroupPtr buildScenery(const SceneryRow& row, bool withTree) {
  auto group = std::make_shared<SceneryGroup>();
  group->glowSecondStep = row.glowSecondStep;
  for (const SceneryLayer& layer : row.layers) {
    // Skipped tree layers leave treeTop and glow null, which is how hasTree and animateTreeTop
    // know there is no tree.
    if (layer.tree != TreeRole::None && !withTree) continue;
    // A flower goes to the flowers list so that clean can stop it. This branch ends the turn, so a
    // tree role on a flower layer is not recorded.
    if (layer.flower) {
      group->flowers.push_back(addFlower(
          group, FlowerRecord{layer.path, layer.width, layer.height, layer.x, layer.top}));
      continue;
    }
    auto img = placeImage(group, layer.path, layer.width, layer.height, layer.x, layer.top,
                          layer.anchorX, layer.anchorY);
    if (layer.tree == TreeRole::Top) group->treeTop = img;
    if (layer.tree == TreeRole::Glow) {
      // The glow waits unseen until animateTreeTop swaps it with the plain top.
      img->isVisible = false;
      group->glow = img;
    }
  }
  return group;
}

void SceneryGroup::animateTreeTop() {
  if (!glow) return;
  auto& sched = eng::engine().scheduler();
  // A second call during a pulse would otherwise leave the old tweens running against the new
  // ones. The scale goes back to 1 below for the same reason: each pulse starts from the same
  // size.
  sched.cancelObject(glow.get());
  if (treeTop) treeTop->isVisible = false;
  glow->isVisible = true;
  glow->xScale = glow->yScale = 1;
  // Absolute start times keep the pulse exact however the frames fall.
  struct Step {
    double start, time, sx, sy;
  };
  // Each step is start, duration, x scale, y scale. The glow swells until 400 ms, goes to the
  // row's own second step by 800, swells most by 1200, rests for 100 ms, then settles to its
  // normal size from 1300 to 2100. It stays visible afterwards, in place of the plain top.
  const std::array<Step, 4> steps{{{0, 400, 1.2, 1.15},
                                   {400, 400, glowSecondStep.x, glowSecondStep.y},
                                   {800, 400, 1.35, 1.22},
                                   {1300, 800, 1, 1}}};
  for (const Step& s : steps) {
    eng::TweenParams p;
    p.to = {{eng::Prop::XScale, s.sx}, {eng::Prop::YScale, s.sy}};
    p.time = s.time;
    p.delay = s.start;
    p.tag = kTreeAnimTag;
    sched.tweenTo(glow, std::move(p));
  }
}

void SceneryGroup::clean() {
  // Only this scenery's own tweens: other objects may share the tag.
  if (glow) eng::engine().scheduler().cancelObject(glow.get());
  // The flowers and the glow are stopped while their pointers are still held; the resets below
  // make a second call find nothing to stop.
  for (auto& f : flowers)
    if (f) f->clean();
  flowers.clear();
  treeTop.reset();
  glow.reset();
  removeAll();
  removeSelf();
}

SceneryGroupPtr UiLevel::getBackground(const std::string& sceneName) const {
  return buildScenery(sceneryRow(levelId), sceneName == scenes::SCENE_LEVEL);
}

const UiLevel& uiLevel(int levelId) {
  // The list must match kLevelCount: UiLevel has no default constructor, so a larger count does
  // not compile until the missing levels are added. The array lives until the program ends, which
  // keeps the returned references valid.
  static const std::array<UiLevel, LevelsData::kLevelCount> levels{UiLevel(1), UiLevel(2), UiLevel(3), UiLevel(4),
                                             UiLevel(5), UiLevel(6), UiLevel(7), UiLevel(8)};
  if (levelId < 1 || levelId > LevelsData::kLevelCount) {
    eng::logError("uiBackground::uiLevel no level " + std::to_string(levelId) + ", using level 1");
    levelId = 1;
  }
  // Ids count from 1 and the array from 0: level 8 is at index 7.
  return levels[static_cast<size_t>(levelId - 1)];
}

SceneryGroupPtr UiScreenStart::getBackground() const { return buildScenery(startSceneryRow(), false); }

UiScreenStart& uiScreenStart() {
  static UiScreenStart m;
  return m;
}

// ---- backgrounds ----

void SceneBackground::clean() {
  if (clouds) clouds->clean();
  if (scenery) scenery->clean();
  clouds.reset();
  scenery.reset();
  gradient.reset();
  removeAll();
  removeSelf();
}

void SceneBackground::animateTreeTop() {
  if (scenery) scenery->animateTreeTop();
}

// The raw document is checked for an integer before the record's own getter is used, so a missing
// key or a text value such as "3" ends in the fallback, as does a number such as 9. The record is
// not changed; the fallback is only returned.
int UiBackground::currentLevelId() const {
  const nlohmann::json& doc = record().document();
  const auto it = doc.find("currentLevelId");
  if (it != doc.end() && it->is_number_integer())
    if (int v = record().currentLevelId(); v >= 1 && v <= LevelsData::kLevelCount) return v;
  eng::logError("uiBackground::currentLevelId unusable currentLevelId " +
                (it != doc.end() ? it->dump() : std::string("null")) + ", using level 1");
  return 1;
}

std::shared_ptr<eng::Image> UiBackground::addGradientImage(const eng::GroupPtr& group,
                                                           const std::string& sceneName) {
  std::string path = kStartGradient;
  if (sceneName == scenes::SCENE_LEVEL || sceneName == scenes::SCENE_INSTRUCTIONS)
    path = "images/levels/level" + std::to_string(currentLevelId()) + "/background.png";
  auto img = eng::newImage(group, path, kGradientWidth, kGradientHeight);
  img->setAnchor(0, 0);
  positioning().centerGroup(img);
  return img;
}

// The scene name decides the gradient and whether the tree is built, while the scenery itself
// follows the saved level whatever the name.
SceneBackgroundPtr UiBackground::getSceneLevelBackground(const std::string& sceneName,
                                                         const CloudOptions& options) {
  auto bg = std::make_shared<SceneBackground>();
  bg->gradient = addGradientImage(bg, sceneName);
  bg->clouds = clouds().getClouds(options);
  bg->insert(bg->clouds);
  bg->scenery = uiLevel(currentLevelId()).getBackground(sceneName);
  bg->insert(bg->scenery);
  return bg;
}

SceneBackgroundPtr UiBackground::getSceneStartBackground() {
  auto bg = std::make_shared<SceneBackground>();
  bg->gradient = addGradientImage(bg, scenes::SCENE_START);
  CloudOptions o;
  o.yMin = 0;
  o.yMax = 1100;
  o.numClouds = 15;
  bg->clouds = clouds().getClouds(o);
  bg->insert(bg->clouds);
  // Added before the scenery, so the balloon and the title come earlier in the group than the
  // ground.
  auto balloon = placeImage(bg, "images/sceneStart/baloonTop.png", 237, 262, 22, 0);
  auto header = placeImage(bg, "images/sceneStart/header.png", 638, 185, 0, 240);
  positioning().centerGroup(header, "H");
  if (balloon->y < kStartMargin) {
    // A screen shorter than the design (3:4 and the like) would cut the balloon off at the
    // top: it flies whole, smaller, above the title or beside it, wherever it can be larger.
    const double titleLeft = header->x + kTitleInkLeft, titleTop = header->y + kTitleInkTop;
    const double titleFoot = header->y + header->height();
    const double w = balloon->width(), h = balloon->height();
    // The largest scale at which the balloon fits between the top margin and the title's letters,
    // never above full size.
    const double above = std::min(1.0, (titleTop - kStartMargin) / h);
    // Beside the title both the width left of the letters and the height down to the header's foot
    // limit the scale. With the header at x 65, y 140, the letters start at 138 and 143: above
    // gives 139 / 262 = 0.53, beside gives 134 / 237 = 0.57, so the balloon goes beside and its
    // right edge just meets the letters.
    const double beside = std::min({1.0, (titleLeft - kStartMargin) / w, (titleFoot - kStartMargin) / h});
    balloon->xScale = balloon->yScale = std::max(above, beside);
    // Above the title the balloon keeps its design x. Beside it, the width was worked out from the
    // margin, so it has to start there.
    if (beside > above) balloon->x = kStartMargin;
    balloon->y = kStartMargin;
  }
  bg->scenery = uiScreenStart().getBackground();
  bg->insert(bg->scenery);
  auto footer = eng::newImage(bg, "images/sceneStart/footer.png", 392, 16);
  footer->setAnchor(0, 0);
  positioning().centerGroup(footer, "H");
  // Measured from the bottom of the content area: the footer is 16 high, which leaves 34 below it.
  footer->y = eng::engine().contentHeight() - 50;
  return bg;
}

// The scenery pointer stays null here, so animateTreeTop does nothing on this background.
SceneBackgroundPtr UiBackground::getSceneBackgroundChooseLevel() {
  auto bg = std::make_shared<SceneBackground>();
  bg->gradient = addGradientImage(bg, scenes::SCENE_CHOOSE_LEVEL);
  CloudOptions o;
  o.yMin = 200;
  bg->clouds = clouds().getClouds(o);
  bg->insert(bg->clouds);
  return bg;
}

std::shared_ptr<eng::Rect> UiBackground::getWholeScreenRect(const eng::GroupPtr& group,
                                                            const WholeScreenRectOptions& options) {
  auto& e = eng::engine();
  auto rect = eng::newRect(group, 0, 0, e.contentWidth(), e.contentHeight());
  rect->setAnchor(0, 0);
  rect->x = 0;
  rect->y = 0;
  // Only an absent option takes the default; an alpha given as 0 is kept.
  colorUtils().setRgbColor(rect, options.color.value_or(Rgb{0, 0, 0}));
  rect->alpha = options.alpha.value_or(0.8);
  return rect;
}

UiBackground& uiBackground() {
  static UiBackground m;
  return m;
}

}  // namespace tf
