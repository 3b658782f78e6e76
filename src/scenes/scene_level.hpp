#pragma once
// The scene where a level is played: background, fruits, the level's screens and
// character, the result screen, the header and the end-of-level bar.
#include <memory>
#include <vector>

#include "engine/scenes.hpp"
#include "engine/scheduler.hpp"
#include "modules/app/eventManager.hpp"
#include "modules/play/levelGenerator.hpp"
#include "modules/play/uiAnswerObject.hpp"
#include "modules/scenery/uiBackground.hpp"

namespace tf {

class ResultScreen;

struct SceneLevel {
  eng::GroupPtr backgroundLayer, playLayer, resultLayer, headerLayer;
  eng::GroupPtr header;
  SceneBackgroundPtr background;
  std::vector<std::shared_ptr<AnswerObject>> answerObjects;
  LevelPtr level;
  std::shared_ptr<ResultScreen> resultScreen;
  eng::TimerId resultTimer = 0;
  ListenerId completedListener = 0;
  int levelId = 1;

  void create(eng::Scene& s);
  void showWill(eng::Scene& s);
  void showDid(eng::Scene& s);
  void hideWill(eng::Scene& s);
  void hideDid(eng::Scene& s);
  // The level in play stops at once (a player switch): questions, fruits, character and
  // result screen go; the background stays for the fade.
  void stopPlay();
  // Picks the result screen from the completed level's scores and starts it.
  void onLevelCompleted(const Event& e);
  // Which result screen the scores ask for: "improved", "perfect", "good" or "needsWork".
  static std::string chooseResult(const nlohmann::json& scores);
};

SceneLevel& sceneLevel();
void makeSceneLevel(eng::Scene& scene);

}  // namespace tf
