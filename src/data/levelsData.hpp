#pragma once
// Fixed per-level layout: the fruit picture, where the three fruits hang, how the number
// sits on a fruit, where the correct-answer character falls and walks, the cloud band.
#include <array>
#include <optional>
#include <string>

#include "libs/colorUtils.hpp"
#include "libs/levelCount.hpp"

namespace tf {

struct CloudsOptions {
  double yMin = 500;
};

struct AnswerImage {
  std::string path;
  double width = 0, height = 0;
  Rgb textColor{255, 255, 255};
  Rgb tone{255, 255, 255};  // the fruit's own colour, darkened for the rims of its number and edge
};

struct AnswerPosition {
  double x = 0;  // content x of the fruit's left edge
  double y = 0;  // design y of its top edge
};

struct SpriteValues {
  double startYCorrection = 0;
  double bottomY = 0;         // design y the character falls to
  double bottomYwalking = 0;  // design y of its walk off the screen
};

struct LevelData {
  CloudsOptions cloudsOptions;
  AnswerImage answerImage;
  std::optional<AnswerImage> answerImageFull;
  std::array<AnswerPosition, 3> answerObjects;  // fruit 1, 2, 3
  double answerObjectTextCorrectionY = 0;
  SpriteValues sprite;
};

struct LevelsData {
  static constexpr int kLevelCount = tf::kLevelCount;
  // Indexed by level number 1 to kLevelCount; entry 0 is unused.
  std::array<LevelData, kLevelCount + 1> levels;
  // Level `id`; an id outside 1 to kLevelCount is logged and gives level 1.
  const LevelData& level(int id) const;
};

const LevelsData& levelsData();

}  // namespace tf
