#pragma once
// Asked when start is pressed while a level is in progress: resume, or start a new game
// (which clears all progress and scores).
#include <memory>

#include "engine/scenes.hpp"
#include "modules/scenery/uiButtons.hpp"

namespace tf {

struct SceneOverlayReset {
  static constexpr double kPanelWidth = 684, kPanelHeight = 661;
  static constexpr double kResumeTop = 360, kButtonGap = 20;

  eng::GroupPtr panel;
  std::shared_ptr<eng::Rect> dim;
  ImageButtonPtr btnResume, btnStartNewGame;

  void create(eng::Scene& s);
  void showDid(eng::Scene& s);
  void onResume();
  void onStartNewGame();
};

SceneOverlayReset& sceneOverlayReset();
void makeSceneOverlayReset(eng::Scene& scene);

}  // namespace tf
