/*
 * Connects scene names with the functions that build them, and gives the app module its ways into
 * the scenes and menus. registerScenes hands the entries of sceneTable to the engine's scene
 * manager, together with the two asset functions. installHooks fills the Hooks object with
 * callbacks that look up their target when called, so installing them starts none of those
 * modules.
 */
#include "scenes/scene_registry.hpp"

#include "engine/engine.hpp"
#include "engine/particles.hpp"
#include "modules/app/app.hpp"
#include "modules/menu/rating.hpp"
#include "modules/app/scenes.hpp"
#include "modules/menu/sharing.hpp"
#include "scenes/scene_level.hpp"
#include "scenes/scene_assets.hpp"
#include "modules/menu/slideout_menu.hpp"
#include "scenes/scene_choose_level.hpp"
#include "scenes/scene_instructions.hpp"
#include "scenes/scene_overlay_grownups.hpp"
#include "scenes/scene_overlay_parental.hpp"
#include "scenes/scene_overlay_players.hpp"
#include "scenes/scene_overlay_rating.hpp"
#include "scenes/scene_overlay_reset.hpp"
#include "scenes/scene_overlay_scores.hpp"
#include "scenes/scene_proxy.hpp"
#include "scenes/scene_start.hpp"
#include "modules/play/playStatsRecorder.hpp"
#include "modules/play/score.hpp"
#include "modules/play/uiAnswerObject.hpp"

namespace tf {

const std::vector<std::pair<std::string, eng::SceneFactory>>& sceneTable() {
  // Built on the first call and kept, so the returned reference stays valid. A scene has to be
  // listed here for registerScenes to make it known.
  static const std::vector<std::pair<std::string, eng::SceneFactory>> table = {
      {scenes::SCENE_START, makeSceneStart},
      {scenes::SCENE_CHOOSE_LEVEL, makeSceneChooseLevel},
      {scenes::SCENE_INSTRUCTIONS, makeSceneInstructions},
      {scenes::SCENE_LEVEL, makeSceneLevel},
      {scenes::SCENE_PROXY, makeSceneProxy},
      {scenes::SCENE_OVERLAY_VIEW_HIGH_SCORES, makeSceneOverlayScores},
      {scenes::SCENE_OVERLAY_PARENTAL, makeSceneOverlayParental},
      {scenes::SCENE_OVERLAY_RESET, makeSceneOverlayReset},
      {scenes::SCENE_OVERLAY_RATE, makeSceneOverlayRating},
      {scenes::SCENE_OVERLAY_PLAYERS, makeSceneOverlayPlayers},
      {scenes::SCENE_OVERLAY_GROWNUPS, makeSceneOverlayGrownups},
  };
  return table;
}

void registerScenes() {
  auto& sm = eng::engine().scenes();
  for (const auto& [name, factory] : sceneTable()) sm.registerScene(name, factory);
  // These belong to the current engine's manager, as the registrations do, so a fresh engine needs
  // registerScenes again.
  sm.assetsOf = sceneAssets;
  sm.assetsAhead = assetsAfter;
}

void installHooks() {
  Hooks& h = hooks();
  h.scoreInit = [] {
    score().init();
    playStatsRecorder().init();
  };
  h.stopPlay = [] { sceneLevel().stopPlay(); };
  h.menuInitialize = [] { slideoutMenu().initialize(); };
  h.menuIsShown = [] { return slideoutMenu().isShown(); };
  h.answerInFlight = [] { return answerInFlight(); };
  h.menuHide = [] { slideoutMenu().hide(); };
  // These two work as a pair: reopening does nothing unless an entry was kept before.
  h.keepPendingEntry = [] { sceneOverlayScores().keepPendingEntry(); };
  h.reopenPendingEntry = [] { sceneOverlayScores().reopenPendingEntry(); };
  h.sharingInit = [] { sharing().init(); };
  h.onShareEmail = [] { sharing().onShareEmail(); };
  h.ratingInit = [] { rating().init(); };
  // The particle-effects facility: quiet, and seeded like everything else in a fixed run.
  h.loadParticles = [] {
    auto& p = eng::particles();
    p.clearAll();
    // The generator is seeded only when a start seed was given; a seed of 0 counts as given.
    if (const auto& seed = app().startOptions.seed) p.seed(*seed);
  };
}

}  // namespace tf
