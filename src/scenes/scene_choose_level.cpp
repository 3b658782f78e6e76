#include "scenes/scene_choose_level.hpp"

#include "engine/engine.hpp"
#include "libs/record.hpp"
#include "libs/gameUtils.hpp"
#include "libs/playStats.hpp"
#include "modules/app/eventManager.hpp"
#include "modules/app/events.hpp"
#include "modules/app/scenes.hpp"
#include "modules/scenery/uiAppControls.hpp"

namespace tf {

const TileLayout SceneChooseLevel::kLayout[LevelsData::kLevelCount] = {
    {1, 120, 89, 128, 92, 100, 150, 261, 36},  {2, 78, 65, 522, 101, 85, 119, 409, 61},
    {3, 91, 65, 583, 242, 102, 141, 461, 201}, {4, 113, 65, 583, 387, 89, 123, 471, 372},
    {5, 112, 65, 322, 549, 88, 117, 329, 414}, {6, 123, 89, 52, 387, 117, 125, 182, 366},
    {7, 122, 89, 52, 239, 90, 115, 195, 217},  {8, 94, 70, 331, 336, 108, 116, 319, 197},
};

SceneChooseLevel& sceneChooseLevel() {
  static SceneChooseLevel s;
  return s;
}

void LevelTile::press() {
  x = 3;
  y = 3;
}

void LevelTile::release() {
  x = 0;
  y = 0;
}

bool LevelTile::covers(double cx, double cy) const {
  auto on = [cx, cy](const eng::DisplayObject& o) {
    auto p = o.contentToLocal(cx, cy);
    return p && p->x >= 0 && p->y >= 0 && p->x <= o.width() && p->y <= o.height();
  };
  for (const auto& img : {label, picture})
    if (img && on(*img)) return true;
  // The stars under the label are part of the tile too.
  if (starRow)
    for (size_t i = 0; i < starRow->numChildren(); ++i)
      if (on(*starRow->child(i))) return true;
  return false;
}

namespace {

std::shared_ptr<eng::Image> tileImage(const LevelTilePtr& tile, const std::string& path, double w, double h,
                                      double x, double y) {
  auto img = eng::newImage(tile, path, w, h);
  img->setAnchor(0, 0);
  img->x = x;
  img->y = y;
  return img;
}

}  // namespace

void SceneChooseLevel::create(eng::Scene& s) {
  tiles.clear();
  background = uiBackground().getSceneBackgroundChooseLevel();
  s.view->insert(background);

  btnMenu = uiAppControls().getBtnHamburger();
  s.view->insert(btnMenu);

  treeGroup = eng::newGroup(s.view);
  auto tree = eng::newImage(treeGroup, "images/sceneChooseLevel/treeAndGround.png", 768, 1100);
  tree->setAnchor(0, 0);
  tree->x = 0;
  tree->y = 0;
  for (const TileLayout& l : kLayout) {
    auto tile = std::make_shared<LevelTile>();
    tile->level = l.level;
    tile->name = "tile" + std::to_string(l.level);
    std::string base = "images/sceneChooseLevel/level" + std::to_string(l.level);
    tile->label = tileImage(tile, base + "text.png", l.labelWidth, l.labelHeight, l.labelX, l.labelY);
    tile->picture = tileImage(tile, base + "image.png", l.pictureWidth, l.pictureHeight, l.pictureX, l.pictureY);
    std::weak_ptr<LevelTile> weak = tile;
    tile->addTouchListener([weak](const eng::TouchEvent& e) {
      auto self = weak.lock();
      return self ? sceneChooseLevel().onTileTouch(*self, e) : false;
    });
    treeGroup->insert(tile);
    tiles.push_back(tile);
  }
  // The tree image starts at the group's origin, so the group's top is the tree's top.
  gameUtils().positionGroup(treeGroup, kTreeTop);
}

void SceneChooseLevel::showWill(eng::Scene&) {
  for (auto& t : tiles) t->release();
  showStars();
}

void SceneChooseLevel::showStars() {
  auto sheet = eng::loadSpriteSheet("images/levels/spriteStar/sprite.json");
  for (auto& t : tiles) {
    if (t->starRow) t->starRow->removeSelf();
    t->starRow.reset();
    t->stars = stats::bestStars(record().document(), t->level);
    if (t->stars == 0 || !sheet || !t->label) continue;
    // Three places under the label, the earned ones in gold and the rest as pale hollows, so
    // two stars read as two of three.
    t->starRow = eng::newGroup(t);
    // Level 8's label has the peach right under it: its stars go to the label's right, a
    // little smaller, between the orange above and the lemon below.
    const bool right = t->level == 8;
    const double size = right ? kStarSize - 6 : kStarSize;
    const double rowWidth = 3 * size + 2 * kStarGap;
    t->starRow->x = right ? t->label->x + t->label->width() + 4 : t->label->x + (t->label->width() - rowWidth) / 2;
    t->starRow->y = right ? t->label->y + 8 : t->label->y + t->label->height() + 2;
    for (int i = 0; i < 3; ++i) {
      auto star = eng::newSprite(t->starRow, sheet, {{"still", 1, 1, 0, 1, "forward"}});
      star->setAnchor(0, 0);
      double scale = size / std::max(1.0, std::max(star->width(), star->height()));
      star->xScale = star->yScale = scale;
      star->x = i * (size + kStarGap);
      star->y = 0;
      star->name = i < t->stars ? "starEarned" : "starOpen";
      if (i >= t->stars) {
        star->tint = eng::Color{0.22f, 0.38f, 0.16f, 1};
        star->alpha = 0.5;
      }
    }
  }
}

void SceneChooseLevel::destroy(eng::Scene&) {
  if (background) {
    background->clean();
    background.reset();
  }
}

LevelTilePtr SceneChooseLevel::tile(int level) const {
  for (auto& t : tiles)
    if (t->level == level) return t;
  return nullptr;
}

LevelTilePtr SceneChooseLevel::tileAt(double cx, double cy) const {
  // Front to back, as the tiles are drawn.
  for (auto it = tiles.rbegin(); it != tiles.rend(); ++it)
    if ((*it)->covers(cx, cy)) return *it;
  return nullptr;
}

bool SceneChooseLevel::onTileTouch(LevelTile& tile, const eng::TouchEvent& e) {
  auto& input = eng::engine().input();
  switch (e.phase) {
    case eng::TouchPhase::Began:
      tile.press();
      // The tile hears the rest of this touch, so it is released wherever the finger lifts.
      input.setFocus(tile.shared_from_this(), e.id);
      return true;
    case eng::TouchPhase::Moved:
      return true;
    case eng::TouchPhase::Cancelled:
      tile.release();
      input.setFocus(nullptr, e.id);
      return true;
    case eng::TouchPhase::Ended: {
      tile.release();
      input.setFocus(nullptr, e.id);
      // The touch may have begun on another tile or anywhere else: the tile where it ends
      // is the one chosen.
      LevelTilePtr target = tileAt(e.x, e.y);
      if (!target) return false;  // ended beside the tiles: left to the app-level stream
      target->release();
      chooseLevel(target->level);
      return true;
    }
  }
  return true;
}

void SceneChooseLevel::chooseLevel(int level) {
  eventManager().dispatchEvent(events::SCENE_CHANGE, {{"sceneName", scenes::SCENE_INSTRUCTIONS}, {"level", level}});
}

void makeSceneChooseLevel(eng::Scene& scene) {
  scene.create = [](eng::Scene& s) { sceneChooseLevel().create(s); };
  scene.show = [](eng::Scene& s, eng::Phase p) {
    if (p == eng::Phase::Will) sceneChooseLevel().showWill(s);
  };
  scene.destroy = [](eng::Scene& s) { sceneChooseLevel().destroy(s); };
}

}  // namespace tf
