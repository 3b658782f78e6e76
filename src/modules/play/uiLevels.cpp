/*
 * Builds a level's answer objects from its table row, numbering them from 1 in table order and
 * also inserting each into the target when there is one; an id outside 1 to kLevelCount is logged
 * and gives an empty vector.
 */
#include "modules/play/uiLevels.hpp"

#include "engine/engine.hpp"
#include "data/levelsData.hpp"
#include "modules/play/uiAnswerObject.hpp"

namespace tf {

std::vector<AnswerObjectPtr> addAnswerObjects(int levelId, const eng::GroupPtr& target) {
  std::vector<AnswerObjectPtr> out;
  if (levelId < 1 || levelId > LevelsData::kLevelCount) {
    eng::logError("uiLevels::addAnswerObjects no level " + std::to_string(levelId));
    return out;
  }
  const LevelData& level = levelsData().level(levelId);
  int index = 1;
  for (const AnswerPosition& pos : level.answerObjects) {
    auto fruit = generateAnswerObject(level.answerImage, level.answerImageFull, pos, index++,
                                      level.answerObjectTextCorrectionY);
    if (target) target->insert(fruit);
    out.push_back(fruit);
  }
  return out;
}

}  // namespace tf
