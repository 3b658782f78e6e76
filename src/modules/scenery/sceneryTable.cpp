/*
 * Holds the scenery as plain data. Small helpers turn a picture name, size and position into a
 * layer with the anchors its kind needs, and makeLevelRows lists the layers of each level. The
 * order within a row decides what covers what, so moving an entry changes the picture. Both
 * lookups build their table on first use and return references to static data, which stay valid
 * while the program runs.
 */
#include "modules/scenery/sceneryTable.hpp"

#include <array>

#include "data/levelsData.hpp"
#include "engine/log.hpp"

namespace tf {

namespace {

// The folder need not be the level's own number: row 6 passes 4 for its ground and 6 for its tree.
std::string file(int folderLevel, const std::string& name) {
  return "images/levels/level" + std::to_string(folderLevel) + "/" + name;
}

SceneryLayer image(int folder, const std::string& name, double w, double h, double x, double top) {
  return {file(folder, name), w, h, x, top, 0, 0, false, TreeRole::None};
}

// The anchors equal those addFlower sets. The top is still the upper edge, not the pivot: height
// 75 at top 1003 puts the pivot at 1070.5.
SceneryLayer flower(int folder, const std::string& name, double w, double h, double centreX, double top) {
  return {file(folder, name), w, h, centreX, top, 0.5, 0.9, true, TreeRole::None};
}

// Anchored in its middle, so scaling works evenly about the centre: height 434 at top 550 has its
// middle at 767.
SceneryLayer treeTop(int folder, double w, double h, double centreX, double top) {
  return {file(folder, "treeTop.png"), w, h, centreX, top, 0.5, 0.5, false, TreeRole::Top};
}

// Each row gives the glow the same centre line and top as its tree top, so the two pictures lie
// over each other.
SceneryLayer glow(int folder, double w, double h, double centreX, double top) {
  return {file(folder, "treeTopGlow.png"), w, h, centreX, top, 0.5, 0.5, false, TreeRole::Glow};
}

// The anchor is at the upper edge unless a row says otherwise. Level 1 passes 1, which anchors its
// trunk at the foot, 810 + 384 = 1194.
SceneryLayer trunk(int folder, double w, double h, double centreX, double top, double anchorY = 0) {
  return {file(folder, "treeTrunk.png"), w, h, centreX, top, 0.5, anchorY, false, TreeRole::Trunk};
}

// Nine entries let a level id serve directly as the index; entry 0 stays empty and sceneryRow does
// not hand it out.
std::array<SceneryRow, 9> makeLevelRows() {
  std::array<SceneryRow, 9> rows;
  rows[1].layers = {
      image(1, "base.png", 768, 283, 0, 1085),
      flower(1, "flower1.png", 64, 75, 70, 1003),
      flower(1, "flower2.png", 54, 82, 620, 1032),
      image(1, "inFrontFlowers.png", 606, 71, 50, 1064),
      treeTop(1, 502, 434, 387, 550),
      glow(1, 502, 434, 387, 550),
      trunk(1, 202, 384, 387, 810, 1),
      image(1, "frontGrass.png", 405, 53, 190, 1149),
  };
  rows[2].layers = {
      image(2, "base.png", 768, 221, 0, 986),
      flower(2, "flower1.png", 86, 93, 93, 1080),
      flower(2, "flower2.png", 70, 84, 608, 1085),
      treeTop(2, 508, 441, 380, 552),
      glow(2, 508, 440, 380, 552),
      trunk(2, 128, 431, 401, 763),
      image(2, "frontGrass.png", 768, 226, 0, 1140),
  };
  // Here and in level 8 the trunk comes before the tree top, so the crown covers its upper end. In
  // the other levels the trunk is drawn over the crown.
  rows[3].layers = {
      image(3, "base.png", 768, 149, 0, 1050),
      flower(3, "flower1.png", 28, 73, 270, 1110),
      trunk(3, 244, 332, 401, 850),
      treeTop(3, 511, 403, 380, 545),
      glow(3, 511, 403, 380, 545),
      image(3, "frontGrass.png", 768, 259, 0, 1110),
  };
  rows[4].layers = {
      image(4, "base.png", 768, 340, 0, 1025),
      treeTop(4, 503, 426, 380, 552),
      glow(4, 503, 426, 380, 552),
      trunk(4, 314, 469, 380, 713),
      image(4, "frontGrass.png", 426, 79, 170, 1120),
  };
  // Ground, flower and front grass have the sizes and places of level 3, with pictures from folder
  // 5.
  rows[5].layers = {
      image(5, "base.png", 768, 149, 0, 1050),
      flower(5, "flower1.png", 28, 73, 270, 1110),
      treeTop(5, 490, 457, 380, 545),
      glow(5, 490, 457, 380, 545),
      trunk(5, 137, 445, 401, 745),
      image(5, "frontGrass.png", 768, 259, 0, 1110),
  };
  // Level 6 stands on level 4's ground with a tree of its own.
  rows[6].layers = {
      image(4, "base.png", 768, 340, 0, 1025),
      treeTop(6, 586, 483, 390, 532),
      glow(6, 586, 483, 390, 532),
      trunk(6, 100, 448, 390, 733),
      image(4, "frontGrass.png", 426, 79, 170, 1120),
  };
  // Level 7 stands on level 2's ground and flowers with a tree of its own.
  rows[7].layers = {
      image(2, "base.png", 768, 221, 0, 986),
      flower(2, "flower1.png", 86, 93, 93, 1080),
      flower(2, "flower2.png", 70, 84, 608, 1085),
      treeTop(7, 479, 451, 380, 552),
      glow(7, 479, 451, 380, 552),
      trunk(7, 108, 414, 401, 783),
      image(2, "frontGrass.png", 768, 226, 0, 1140),
  };
  // Ground, flowers and grass repeat the sizes and places of level 1, with pictures from folder 8.
  rows[8].layers = {
      image(8, "base.png", 768, 283, 0, 1085),
      flower(8, "flower1.png", 64, 75, 70, 1003),
      flower(8, "flower2.png", 54, 82, 620, 1032),
      image(8, "inFrontFlowers.png", 606, 71, 50, 1064),
      trunk(8, 195, 254, 397, 930),
      treeTop(8, 496, 420, 387, 540),
      glow(8, 496, 420, 387, 540),
      image(8, "frontGrass.png", 405, 53, 190, 1149),
  };
  // Level 8's pulse does not dip below its resting size.
  rows[8].glowSecondStep = {1, 1};
  return rows;
}

}  // namespace

const SceneryRow& sceneryRow(int levelId) {
  static const std::array<SceneryRow, 9> rows = makeLevelRows();
  // The rows end at 8, so raising kLevelCount needs a new row and a larger array first.
  if (levelId < 1 || levelId > LevelsData::kLevelCount) {
    eng::logError("sceneryTable::sceneryRow no level " + std::to_string(levelId) + ", using level 1");
    levelId = 1;
  }
  return rows[static_cast<size_t>(levelId)];
}

const SceneryRow& startSceneryRow() {
  // The helpers build paths under images/levels, so the tree and lawn of the start screen are
  // written out in full. The tree has the role None and is therefore treated like ground.
  static const SceneryRow row{{
      image(2, "base.png", 768, 221, 0, 950),
      flower(2, "flower2.png", 70, 84, 280, 1030),
      flower(2, "flower1.png", 86, 93, 650, 1045),
      {"images/sceneStart/tree.png", 606, 771, 380, 440, 0.5, 0, false, TreeRole::None},
      {"images/sceneStart/lawn.png", 768, 275, 0, 1096, 0, 0, false, TreeRole::None},
  }};
  return row;
}

}  // namespace tf
