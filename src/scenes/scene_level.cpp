/*
 * Plays one level from fade-in to fade-out. The will-show step builds the background, answer
 * objects and level, and the did-show step starts listening for the level's completion. That
 * event's scores choose a result screen, which plays at once or after a short wait. Hiding first
 * cuts the listener and sound, then takes the objects down once the fade is over. A single shared
 * instance holds all this between the scene's callbacks.
 */
#include "scenes/scene_level.hpp"

#include "engine/engine.hpp"
#include "libs/record.hpp"
#include "data/levelsData.hpp"
#include "modules/app/events.hpp"
#include "modules/celebrate/replayNextScore.hpp"
#include "modules/celebrate/resultScreen.hpp"
#include "modules/celebrate/screenGoodWork.hpp"
#include "modules/celebrate/screenImprovedScore.hpp"
#include "modules/celebrate/screenNeedsWork.hpp"
#include "modules/celebrate/screenPerfectScore.hpp"
#include "modules/app/scenes.hpp"
#include "modules/app/sound.hpp"
#include "modules/play/practiceRound.hpp"
#include "levelScreens/questionRepeat.hpp"
#include "modules/play/uiLevels.hpp"
#include "modules/play/uiLevelsHeader.hpp"

namespace tf {

using nlohmann::json;

SceneLevel& sceneLevel() {
  static SceneLevel s;
  return s;
}

namespace {
// A missing key, a value that is not a number or a non-object all read as 0, so callers need no
// checks of their own.
long long num(const json& j, const char* k) {
  return j.is_object() && j.contains(k) && j[k].is_number() ? j[k].get<long long>() : 0;
}
}  // namespace

std::string SceneLevel::chooseResult(const json& scores) {
  long long totalPrev = num(scores, "scoreTotalPrevious"), total = num(scores, "scoreTotal");
  long long prev = num(scores, "scorePrevious"), wrong = num(scores, "countWrong");
  // Improvement is tested first and outranks mistakes: totals of 10 then 14 with a previous score
  // of 4 give "improved" even with 5 wrong. A previous total or score of 0 leaves nothing to
  // compare, so the wrong count decides: 0, 1 to 3, or more.
  if (totalPrev != 0 && total > totalPrev && prev != 0) return "improved";
  if (wrong == 0) return "perfect";
  if (wrong <= 3) return "good";
  return "needsWork";
}

void SceneLevel::create(eng::Scene& s) {
  // The layers are created back to front, so a result screen covers the play and the header stays
  // above both.
  backgroundLayer = eng::newGroup(s.view);
  playLayer = eng::newGroup(s.view);
  resultLayer = eng::newGroup(s.view);
  headerLayer = eng::newGroup(s.view);
  header = uiLevelsHeader().getHeader();
  headerLayer->insert(header);
  headerLayer->insert(replayNextScore().group());
}

void SceneLevel::showWill(eng::Scene&) {
  levelId = record().currentLevelId();
  // The id picks the level's data below, so one out of range falls back to 1.
  if (levelId < 1 || levelId > LevelsData::kLevelCount) levelId = 1;
  background = uiBackground().getSceneLevelBackground(scenes::SCENE_LEVEL,
                                                      CloudOptions(levelsData().level(levelId).cloudsOptions));
  backgroundLayer->insert(background);
  answerObjects = addAnswerObjects(levelId, playLayer);
  level = levelGenerator().newLevel(levelId, playLayer);
  replayNextScore().hide();
  // Sent last, when the level and its answer objects already exist for whoever listens.
  eventManager().dispatchEvent(events::LEVEL_START, json{{"levelId", levelId}});
}

void SceneLevel::showDid(eng::Scene&) {
  // A level with missed questions may end with a practice round before the end-of-level bar.
  beforeLevelEnd() = [this](std::function<void()> go) {
    return practiceRound().start(playLayer, answerObjects, std::move(go));
  };
  // Showing again without a hide between would otherwise leave two listeners, and one completion
  // would be handled twice.
  if (completedListener) eventManager().removeEventListener(events::LEVEL_COMPLETED, completedListener);
  completedListener =
      eventManager().addEventListener(events::LEVEL_COMPLETED, [this](const Event& e) { onLevelCompleted(e); });
}

void SceneLevel::onLevelCompleted(const Event& e) {
  json scores = e.data.is_object() && e.data.contains("scores") ? e.data["scores"] : json::object();
  std::string which = chooseResult(scores);
  if (resultScreen) {
    resultScreen->clean();
    resultScreen->removeSelf();
  }
  if (which == "improved") {
    resultScreen = screenImprovedScore().getScreen(levelId);
  } else {
    if (background) background->animateTreeTop();
    if (which == "perfect")
      resultScreen = screenPerfectScore().getScreen();
    else if (which == "good")
      resultScreen = screenGoodWork().getScreen();
    else
      resultScreen = screenNeedsWork().getScreen();
  }
  if (!resultScreen) return;
  resultLayer->insert(resultScreen);
  if (which == "improved") {
    resultScreen->play();
  } else {
    // The 1200 ms leave the treetop animation time to run. The weak pointer keeps the timer from
    // holding on to a screen that has been removed meanwhile; then nothing plays.
    std::weak_ptr<ResultScreen> weak = resultScreen;
    resultTimer = eng::engine().scheduler().timer(1200, [this, weak] {
      resultTimer = 0;
      if (auto r = weak.lock()) r->play();
    });
  }
}

void SceneLevel::hideWill(eng::Scene&) {
  questionRepeat().clear();
  // Removed before the fade, so a level completed during it opens no result screen.
  if (completedListener) {
    eventManager().removeEventListener(events::LEVEL_COMPLETED, completedListener);
    completedListener = 0;
  }
  sound().stopSound();
  replayNextScore().hide();
}

void SceneLevel::hideDid(eng::Scene&) {
  if (background) {
    background->clean();
    background->removeSelf();
    background.reset();
  }
  stopPlay();
}

void SceneLevel::stopPlay() {
  questionRepeat().clear();
  // The hook goes before the practice round stops, and the round stops before the answer objects
  // it was given are cleaned. Handles are zeroed or reset as they go, so a later hide can run this
  // again.
  beforeLevelEnd() = nullptr;
  practiceRound().stop();
  if (completedListener) {
    eventManager().removeEventListener(events::LEVEL_COMPLETED, completedListener);
    completedListener = 0;
  }
  if (level) {
    level->clean();
    level.reset();
  }
  if (resultScreen) {
    resultScreen->clean();
    resultScreen->removeSelf();
    resultScreen.reset();
  }
  for (auto& a : answerObjects) {
    a->clean();
    a->removeSelf();
  }
  answerObjects.clear();
  if (resultTimer) {
    eng::engine().scheduler().cancelTimer(resultTimer);
    resultTimer = 0;
  }
  replayNextScore().hide();
}

void makeSceneLevel(eng::Scene& scene) {
  scene.create = [](eng::Scene& s) { sceneLevel().create(s); };
  scene.show = [](eng::Scene& s, eng::Phase p) {
    if (p == eng::Phase::Will) sceneLevel().showWill(s); else sceneLevel().showDid(s);
  };
  scene.hide = [](eng::Scene& s, eng::Phase p) {
    if (p == eng::Phase::Will) sceneLevel().hideWill(s); else sceneLevel().hideDid(s);
  };
}

}  // namespace tf
