#pragma once
// The title screen: start scenery, start / high-score / more-games buttons, the menu
// button and two level characters that jump now and then while the start tune loops.
#include <map>
#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "engine/scenes.hpp"
#include "engine/scheduler.hpp"
#include "modules/scenery/uiBackground.hpp"
#include "modules/scenery/uiButtons.hpp"

namespace tf {

struct SceneStart {
  static constexpr double kJumpBaseMs = 3000;
  static constexpr double kJumpSpreadMs = 2000;

  SceneBackgroundPtr background;
  ImageButtonPtr btnMenu, buttonStart, buttonScore, buttonMore;
  // Level id -> its start-screen character, made once and kept while the scene lives.
  std::map<int, std::shared_ptr<eng::Sprite>> characters;
  eng::TimerId jumpTimer = 0;

  void create(eng::Scene& s);
  void showWill(eng::Scene& s);
  void showDid(eng::Scene& s);
  void hideWill(eng::Scene& s);
  void destroy(eng::Scene& s);

  std::shared_ptr<eng::Sprite> character(int levelId);
  void placeCharacters(eng::Scene& s);
  // Squeak, both characters jump, and the next cycle in 3 to 5 seconds.
  void jumpCycle();
  void cancelJump();
  void onButton(const std::string& id);
  // The start button's choice: the reset prompt when a game is in progress.
  void startDecision();
  // Whether any level of the saved `levels` record has progress worth keeping.
  static bool isGameInProgress(const nlohmann::json& levels);
};

SceneStart& sceneStart();
void makeSceneStart(eng::Scene& scene);

}  // namespace tf
