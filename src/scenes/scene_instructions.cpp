#include "scenes/scene_instructions.hpp"

#include <algorithm>
#include <cmath>

#include "data/levelsData.hpp"
#include "engine/engine.hpp"
#include "libs/appValues.hpp"
#include "libs/device.hpp"
#include "modules/app/app.hpp"
#include "modules/app/eventManager.hpp"
#include "modules/app/events.hpp"
#include "modules/app/scenes.hpp"
#include "modules/app/sound.hpp"
#include "modules/scenery/uiAppControls.hpp"

namespace tf {

namespace {
// Room between the top buttons and the panel's frame.
constexpr double kPanelGap = 12;
}  // namespace

SceneInstructions& sceneInstructions() {
  static SceneInstructions s;
  return s;
}

void InstructionsPanel::clean() {
  removeTouchListener();
  removeAll();
  picture.reset();
}

SceneInstructions::PictureSize SceneInstructions::pictureSize(int levelId) {
  static const PictureSize kSizes[LevelsData::kLevelCount] = {{675, 803}, {675, 750}, {707, 786}, {680, 741},
                                        {680, 767}, {680, 772}, {675, 739}, {675, 749}};
  if (levelId < 1 || levelId > LevelsData::kLevelCount) levelId = 1;
  return kSizes[levelId - 1];
}

double SceneInstructions::panelTop(double contentHeight, double pictureHeight, bool isTall, bool isIPadSized,
                                   double controlsBottom) {
  double lift = isTall ? 0 : (isIPadSized ? 75 : 30);
  double top = (contentHeight - pictureHeight) * 0.5 * 2 / 3 - lift;
  // On squarer screens the lift would put the panel's frame under the buttons (or above
  // the screen's top): it goes down below them, as far as the screen's foot allows.
  const double clear = controlsBottom + kPanelGap;
  if (top < clear) top = std::min(clear, std::max(0.0, contentHeight - pictureHeight));
  return top;
}

double SceneInstructions::nextButtonTop(bool isTall, bool isIPadSized) {
  if (isTall) return 40;
  if (isIPadSized) return 20;
  return 23;
}

void SceneInstructions::create(eng::Scene& s) {
  auto& e = eng::engine();
  backgroundLayer = eng::newGroup(s.view);
  panelLayer = eng::newGroup(s.view);
  background.reset();
  panel.reset();
  repeatTimer.reset();  // an id from an earlier engine means nothing now

  btnNext = uiButtons().get("images/uiButtons/btnNextInstructions", [] { sceneInstructions().startLevel(); });
  btnNext->x = e.contentWidth() - 260;
  btnNext->y = nextButtonTop(device().isTall, device().is_iPad_sized);
  s.view->insert(btnNext);

  btnMenu = uiAppControls().getBtnHamburger();
  s.view->insert(btnMenu);
}

InstructionsPanelPtr SceneInstructions::makePanel(int level) {
  auto& e = eng::engine();
  PictureSize size = pictureSize(level);
  auto p = std::make_shared<InstructionsPanel>();
  p->name = "instructionsPanel";
  p->picture = eng::newImage(p, "images/levels/level" + std::to_string(level) + "/instructions.png", size.width,
                             size.height);
  p->picture->setAnchor(0, 0);
  p->picture->x = 0;
  p->picture->y = 0;
  p->x = (e.contentWidth() - size.width) / 2;
  double controls = 0;
  for (const auto& b : {btnNext, btnMenu})
    if (b) controls = std::max(controls, b->contentBounds().yMax);
  p->y = panelTop(e.contentHeight(), size.height, device().isTall, device().is_iPad_sized, controls);
  p->addTouchListener([](const eng::TouchEvent& t) { return sceneInstructions().onPanelTouch(t); });
  return p;
}

void SceneInstructions::showWill(eng::Scene&) {
  levelId = uiBackground().currentLevelId();
  CloudOptions clouds;
  clouds.numClouds = 10;
  clouds.yMin = 420;
  clouds.yMax = 1100;
  background = uiBackground().getSceneLevelBackground(scenes::SCENE_INSTRUCTIONS, clouds);
  backgroundLayer->insert(background);
  panel = makePanel(levelId);
  panelLayer->insert(panel);
}

void SceneInstructions::showDid(eng::Scene&) {
  ++showing;
  repeated = false;
  readInstructions();
}

void SceneInstructions::readInstructions() {
  unsigned now = showing;
  // The wait counts from the end of the voice-over (or from its start, should it be cut).
  waitToRepeat();
  sound().voiceOver("level" + std::to_string(levelId) + "_instructions", [this, now] {
    if (now == showing) waitToRepeat();
  });
}

void SceneInstructions::waitToRepeat() {
  cancelRepeat();
  if (repeated) return;
  unsigned now = showing;
  repeatTimer = eng::engine().scheduler().timer(kRepeatAfterMs, [this, now] {
    repeatTimer.reset();
    if (now != showing || repeated) return;
    auto& e = eng::engine();
    // The menu or an overlay is open: the child is busy elsewhere; wait again.
    if (!e.scenes().overlayName().empty() || e.scenes().isTransitioning() ||
        (hooks().menuIsShown && hooks().menuIsShown())) {
      waitToRepeat();
      return;
    }
    repeated = true;
    eventManager().dispatchEvent(events::QUESTION_REPEAT, {{"cause", "wait"}, {"target", "instructions"}});
    sound().stopSound();
    readInstructions();
  });
}

void SceneInstructions::cancelRepeat() {
  if (repeatTimer) eng::engine().scheduler().cancelTimer(*repeatTimer);
  repeatTimer.reset();
}

// The voice-over stops; a button's click sounds to its end over the fade.
void SceneInstructions::hideWill(eng::Scene&) {
  ++showing;
  cancelRepeat();
  sound().stopAllExcept("soundButtonClick");
}

void SceneInstructions::hideDid(eng::Scene&) {
  if (background) {
    background->clean();
    background->removeSelf();
    background.reset();
  }
  if (panel) {
    panel->clean();
    panel->removeSelf();
    panel.reset();
  }
}

bool SceneInstructions::onPanelTouch(const eng::TouchEvent& e) {
  // A horizontal swipe is the swipe detector's; everything shorter (and any vertical
  // travel) is a tap. The touch goes on to the app-level stream either way.
  if (e.phase == eng::TouchPhase::Ended &&
      std::abs(e.x - e.xStart) < appValues().swipeDistanceThreshold) {
    sound().playSound("soundButtonClick");
    startLevel();
  }
  return false;
}

void SceneInstructions::startLevel() {
  eventManager().dispatchEvent(events::SCENE_CHANGE, {{"sceneName", scenes::SCENE_LEVEL}});
}

void makeSceneInstructions(eng::Scene& scene) {
  scene.create = [](eng::Scene& s) { sceneInstructions().create(s); };
  scene.show = [](eng::Scene& s, eng::Phase p) {
    if (p == eng::Phase::Will) sceneInstructions().showWill(s);
    else sceneInstructions().showDid(s);
  };
  scene.hide = [](eng::Scene& s, eng::Phase p) {
    if (p == eng::Phase::Will) sceneInstructions().hideWill(s);
    else sceneInstructions().hideDid(s);
  };
}

}  // namespace tf
