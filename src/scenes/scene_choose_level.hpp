#pragma once
// The level chooser: a big tree with the eight levels hanging in it as tiles; a tile leads
// to that level's instructions.
#include <memory>
#include <vector>

#include "data/levelsData.hpp"
#include "engine/scenes.hpp"
#include "modules/scenery/uiBackground.hpp"
#include "modules/scenery/uiButtons.hpp"

namespace tf {

// A level's picture and label; pressed, it sits 3 units right and 3 down.
class LevelTile : public eng::Group {
 public:
  int level = 0;
  std::shared_ptr<eng::Image> label, picture;
  // The best result so far, under the label: 0 (unplayed, no row) to 3 stars.
  int stars = 0;
  eng::GroupPtr starRow;
  bool isPressed() const { return x != 0 || y != 0; }
  void press();
  void release();
  // Whether a content point falls on the label or the picture.
  bool covers(double cx, double cy) const;
};

using LevelTilePtr = std::shared_ptr<LevelTile>;

struct TileLayout {
  int level;
  double labelWidth, labelHeight, labelX, labelY;
  double pictureWidth, pictureHeight, pictureX, pictureY;
};

struct SceneChooseLevel {
  static constexpr double kTreeTop = 300;  // design y
  static const TileLayout kLayout[LevelsData::kLevelCount];

  SceneBackgroundPtr background;
  ImageButtonPtr btnMenu;
  eng::GroupPtr treeGroup;
  std::vector<LevelTilePtr> tiles;

  void create(eng::Scene& s);
  void showWill(eng::Scene& s);
  // Each tile's stars as the player's record has them (drawn anew each time it is shown).
  void showStars();
  static constexpr double kStarSize = 32, kStarGap = 2;
  void destroy(eng::Scene& s);
  // The tile of a level 1 to 8 (tests, bots); nullptr otherwise.
  LevelTilePtr tile(int level) const;
  bool onTileTouch(LevelTile& tile, const eng::TouchEvent& e);
  // The tile under a content point, if any.
  LevelTilePtr tileAt(double cx, double cy) const;
  void chooseLevel(int level);
};

SceneChooseLevel& sceneChooseLevel();
void makeSceneChooseLevel(eng::Scene& scene);

}  // namespace tf
