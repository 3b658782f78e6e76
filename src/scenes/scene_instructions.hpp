#pragma once
// Before a level: its instructions picture over the level's ground (no tree), read aloud;
// a tap on the picture or the next button starts the level.
#include <memory>
#include <optional>

#include "engine/scenes.hpp"
#include "engine/scheduler.hpp"
#include "modules/scenery/uiBackground.hpp"
#include "modules/scenery/uiButtons.hpp"

namespace tf {

// The instructions picture with its touch listener.
class InstructionsPanel : public eng::Group {
 public:
  std::shared_ptr<eng::Image> picture;
  // Stops listening; safe to call more than once.
  void clean();
};

using InstructionsPanelPtr = std::shared_ptr<InstructionsPanel>;

struct SceneInstructions {
  struct PictureSize {
    double width, height;
  };
  // Level 1 to 8; anything else gives level 1's.
  static PictureSize pictureSize(int levelId);
  // Top of the picture in content units for a content height; never above `controlsBottom`
  // (the lowest edge of the next and menu buttons) where the screen has room below them.
  static double panelTop(double contentHeight, double pictureHeight, bool isTall, bool isIPadSized,
                         double controlsBottom = 0);
  static double nextButtonTop(bool isTall, bool isIPadSized);

  eng::GroupPtr backgroundLayer, panelLayer;
  ImageButtonPtr btnNext, btnMenu;
  SceneBackgroundPtr background;
  InstructionsPanelPtr panel;
  int levelId = 1;
  // The voice-over is said once more after this long without a tap.
  static constexpr double kRepeatAfterMs = 10000;
  std::optional<eng::TimerId> repeatTimer;
  bool repeated = false;
  unsigned showing = 0;

  void create(eng::Scene& s);
  void showWill(eng::Scene& s);
  void showDid(eng::Scene& s);
  void hideWill(eng::Scene& s);
  void hideDid(eng::Scene& s);
  InstructionsPanelPtr makePanel(int levelId);
  bool onPanelTouch(const eng::TouchEvent& e);
  void startLevel();
  void readInstructions();
  void waitToRepeat();
  void cancelRepeat();
};

SceneInstructions& sceneInstructions();
void makeSceneInstructions(eng::Scene& scene);

}  // namespace tf
