#include "data/levelsData.hpp"

#include "engine/log.hpp"

namespace tf {

namespace {

struct Row {
  int level;
  const char* path;
  double w, h;
  Rgb textColor;
  Rgb tone;
  const char* fullPath;  // nullptr: no whole-fruit picture
  AnswerPosition fruits[3];
  double textShift, bottomY, bottomYwalking;
};

// One row per level: fruit picture, size, number colour and the fruit's own colour, the
// three fruits (content x of the left edge, design y of the top edge), the number's vertical
// shift, and where the correct-answer character lands and walks.
const Row kRows[] = {
    {1, "images/levels/level1/fruit.png", 101, 149, {255, 255, 255}, {214, 36, 56}, nullptr, {{200, 720}, {330, 600}, {480, 690}}, 12, 1040, 1090},
    {2, "images/levels/level2/fruit.png", 85, 118, {137, 93, 58}, {196, 214, 84}, nullptr, {{227, 735}, {327, 637}, {461, 684}}, 0, 1030, 1090},
    {3, "images/levels/level3/fruit.png", 102, 139, {255, 255, 255}, {247, 150, 30}, "images/levels/level3/fruit_full.png", {{207, 735}, {337, 607}, {461, 714}}, 15, 1030, 1100},
    {4, "images/levels/level4/fruit.png", 89, 122, {255, 255, 255}, {252, 214, 52}, nullptr, {{187, 685}, {317, 587}, {481, 664}}, -5, 1030, 1100},
    {5, "images/levels/level5/fruit.png", 88, 130, {255, 255, 255}, {252, 170, 120}, "images/levels/level5/fruit_full.png", {{227, 705}, {367, 587}, {481, 744}}, 8, 1030, 1100},
    {6, "images/levels/level6/fruit.png", 117, 124, {255, 255, 255}, {128, 72, 156}, nullptr, {{197, 755}, {286, 557}, {445, 720}}, 8, 1030, 1100},
    {7, "images/levels/level7/fruit.png", 90, 114, {255, 255, 255}, {72, 104, 196}, nullptr, {{222, 725}, {326, 587}, {455, 680}}, 0, 1030, 1110},
    {8, "images/levels/level8/fruit.png", 108, 114, {255, 255, 255}, {150, 204, 56}, nullptr, {{232, 735}, {326, 617}, {455, 710}}, 0, 1030, 1100},
};

LevelsData build() {
  LevelsData d;
  for (const Row& r : kRows) {
    LevelData& l = d.levels[r.level];
    l.cloudsOptions.yMin = 500;
    l.answerImage = AnswerImage{r.path, r.w, r.h, r.textColor, r.tone};
    if (r.fullPath) l.answerImageFull = AnswerImage{r.fullPath, r.w, r.h, {255, 255, 255}, r.tone};
    for (int i = 0; i < 3; ++i) l.answerObjects[i] = r.fruits[i];
    l.answerObjectTextCorrectionY = r.textShift;
    l.sprite = SpriteValues{0, r.bottomY, r.bottomYwalking};
  }
  d.levels[0] = d.levels[1];
  return d;
}

}  // namespace

const LevelData& LevelsData::level(int id) const {
  if (id < 1 || id > kLevelCount) {
    eng::logError("levelsData::level no level " + std::to_string(id) + ", using level 1");
    return levels[1];
  }
  return levels[id];
}

const LevelsData& levelsData() {
  static const LevelsData d = build();
  return d;
}

}  // namespace tf
