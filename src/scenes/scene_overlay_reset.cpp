/*
 * Offers two ways on from the start button and turns the choice into an event: SCENE_CHANGE to the
 * level chooser, or RESET_GAME with an empty object. Both handlers hide the overlay before they
 * dispatch. No progress is cleared here; that is left to whoever handles RESET_GAME.
 */
#include "scenes/scene_overlay_reset.hpp"
#include "scenes/scene_overlay_frame.hpp"

#include "engine/engine.hpp"
#include "modules/app/eventManager.hpp"
#include "modules/app/events.hpp"
#include "modules/app/scenes.hpp"
#include "modules/app/sound.hpp"

namespace tf {

using nlohmann::json;

SceneOverlayReset& sceneOverlayReset() {
  static SceneOverlayReset s;
  return s;
}

void SceneOverlayReset::create(eng::Scene& s) {
  // A tap beside the panel leaves the question open.
  auto frame = makeOverlayFrame(s, "images/sceneReset/image.png", kPanelWidth, kPanelHeight, nullptr, false);
  dim = frame.dim;
  panel = frame.panel;

  btnResume = uiButtons().get("images/sceneReset/resume", [] { sceneOverlayReset().onResume(); });
  panel->insert(btnResume);
  // Centred for a button 243 wide: (684 - 243) / 2 = 220.5. The width is not read from the button,
  // so another picture needs a new number.
  btnResume->x = (kPanelWidth - 243) / 2;
  btnResume->y = kResumeTop;

  btnStartNewGame = uiButtons().get("images/sceneReset/startNewGame", [] { sceneOverlayReset().onStartNewGame(); });
  panel->insert(btnStartNewGame);
  btnStartNewGame->x = (kPanelWidth - 383) / 2;
  // Below the resume button, taken as 73 high: 360 + 73 + 20 = 453.
  btnStartNewGame->y = kResumeTop + 73 + kButtonGap;
}

void SceneOverlayReset::showDid(eng::Scene&) {
  // Stopping comes first; the other way round it could cut off the question just started.
  sound().stopSound();
  sound().voiceOver("start_will_reset_scores");
}

void SceneOverlayReset::onResume() {
  eng::engine().scenes().hideOverlay();
  eventManager().dispatchEvent(events::SCENE_CHANGE, {{"sceneName", scenes::SCENE_CHOOSE_LEVEL}});
}

void SceneOverlayReset::onStartNewGame() {
  eng::engine().scenes().hideOverlay();
  eventManager().dispatchEvent(events::RESET_GAME, json::object());
}

void makeSceneOverlayReset(eng::Scene& scene) {
  scene.create = [](eng::Scene& s) { sceneOverlayReset().create(s); };
  scene.show = [](eng::Scene& s, eng::Phase p) {
    if (p == eng::Phase::Did) sceneOverlayReset().showDid(s);
  };
}

}  // namespace tf
