#include "modules/play/levelGenerator.hpp"

#include "engine/log.hpp"
#include "levelScreens/levelScreens.hpp"
#include "libs/databox.hpp"
#include "modules/app/events.hpp"
#include "modules/app/scenes.hpp"
#include "modules/play/hintAids.hpp"
#include "modules/play/practiceRound.hpp"
#include "modules/play/score.hpp"
#include "modules/celebrate/uiAnimationCorrect.hpp"

namespace tf {

using nlohmann::json;

namespace {

// The level's subrecord under `levels`, made when missing (also when `levels` itself is
// not a record: a hand-edited file must not stop the level).
json& levelRecord(int levelId) {
  json& levels = databox().get("levels");
  if (!levels.is_object()) {
    databox().record()["levels"] = json::object();
  }
  json& lv = databox().get("levels")[std::to_string(levelId)];
  if (!lv.is_object()) lv = json::object();
  return lv;
}

const char* const kScreenLetters[] = {"A", "B", "C"};

}  // namespace

LevelGenerator& levelGenerator() {
  static LevelGenerator g;
  return g;
}

void LevelGenerator::checkLevelVariables(int levelId) {
  json& lv = levelRecord(levelId);
  if (!lv.contains("screens") || !lv["screens"].is_object()) lv["screens"] = json::object();
  if (!lv.contains("score") || !lv["score"].is_number()) {
    lv["score"] = 0;
    lv["scorePrevious"] = 0;
  }
  if (!lv.contains("countCorrect") || !lv["countCorrect"].is_number()) lv["countCorrect"] = 0;
  if (!lv.contains("countWrong") || !lv["countWrong"].is_number()) lv["countWrong"] = 0;
  if (!lv.contains("currentScreenId") || !lv["currentScreenId"].is_number_integer()) lv["currentScreenId"] = 1;
  databox().saveData();
}

int LevelGenerator::getCurrentScreenId(int levelId) {
  json& lv = levelRecord(levelId);
  if (!lv.contains("currentScreenId") || !lv["currentScreenId"].is_number_integer()) lv["currentScreenId"] = 1;
  return lv["currentScreenId"].get<int>();
}

int LevelGenerator::getCurrentQuestionId(int levelId, int screenNumber) {
  json& lv = levelRecord(levelId);
  if (!lv.contains("screens") || !lv["screens"].is_object()) lv["screens"] = json::object();
  json& screens = lv["screens"];
  std::string key = std::to_string(screenNumber);
  if (!screens.contains(key) || !screens[key].is_object()) {
    screens[key] = json{{"currentQuestionId", 1}};
    return 1;
  }
  json& s = screens[key];
  if (!s.contains("currentQuestionId") || !s["currentQuestionId"].is_number_integer()) s["currentQuestionId"] = 1;
  return s["currentQuestionId"].get<int>();
}

void LevelGenerator::addScreen(Level& level, const std::string& screenModuleName) {
  QuestionScreenPtr screen = levelScreen(screenModuleName);
  if (!screen) {
    eng::logError("levelGenerator::addScreen no screen named " + screenModuleName);
    return;
  }
  level.screens.push_back(screen);
  if (level.target) level.target->insert(screen);
}

void LevelGenerator::addScreens(Level& level) {
  if (level.levelId < 1 || level.levelId > 8) return;
  for (const char* letter : kScreenLetters)
    addScreen(level, "level" + std::to_string(level.levelId) + "Screen" + letter);
}

LevelPtr LevelGenerator::newLevel(int levelId, const eng::GroupPtr& target) {
  auto level = std::make_shared<Level>();
  level->levelId = levelId;
  level->target = target;
  checkLevelVariables(levelId);
  addScreens(*level);
  level->correctAnimation = uiAnimationCorrect().getAnimation(levelId);
  if (level->correctAnimation && target) target->insert(level->correctAnimation);
  auto& bus = eventManager();
  std::weak_ptr<Level> weak = level;
  auto on = [&](const char* name, void (Level::*handler)(const Event&)) {
    level->listeners.emplace_back(name, bus.addEventListener(name, [weak, handler](const Event& e) {
      if (auto l = weak.lock(); l && !l->cleaned) ((*l).*handler)(e);
    }));
  };
  on(events::SCREEN_COMPLETED, &Level::onScreenCompleted);
  on(events::ANIMATION_CORRECT_END, &Level::onAnimCorrectCompleted);
  on(events::QUESTION_NEXT, &Level::onNextQuestion);
  on(events::LEVEL_START, &Level::onLevelStartRequest);
  on(events::LEVEL_COMPLETED, &Level::onLevelCompleted);
  on(events::ANSWER_WRONG, &Level::onWrongAnswer);
  on(events::LEVELENDANIMATION_COMPLETED, &Level::onLevelAnimationCompleted);
  return level;
}

void Level::showScreen() {
  currentScreenId = levelGenerator().getCurrentScreenId(levelId);
  levelGenerator().getCurrentQuestionId(levelId, currentScreenId);
  if (currentScreenId >= 1 && currentScreenId <= static_cast<int>(screens.size())) {
    auto& s = screens[static_cast<size_t>(currentScreenId - 1)];
    s->create();
    s->showQuestion();
  } else {
    eng::logInfo("levelGenerator::showScreen no screen " + std::to_string(currentScreenId) + " in level " +
                 std::to_string(levelId));
  }
}

void Level::onScreenCompleted(const Event&) {
  int n = levelGenerator().getCurrentScreenId(levelId);
  int m = n + 1;
  if (n >= 1 && n <= static_cast<int>(screens.size())) screens[static_cast<size_t>(n - 1)]->clean();
  if (m <= static_cast<int>(screens.size())) {
    levelRecord(levelId)["currentScreenId"] = m;
    databox().saveData();
    showScreen();
  } else {
    json data{{"levelId", levelId}, {"scores", score().getLevelScores(levelId)}};
    eventManager().dispatchEvent(events::LEVEL_COMPLETED, data);
  }
}

void Level::onAnimCorrectCompleted(const Event&) {
  if (practiceRound().active()) return;  // the practice round moves on by itself
  eventManager().dispatchEvent(events::QUESTION_NEXT);
}

void Level::onNextQuestion(const Event&) {
  if (currentScreenId >= 1 && currentScreenId <= static_cast<int>(screens.size())) {
    // Keep this level alive: the chain below may run to the level's end.
    auto screen = screens[static_cast<size_t>(currentScreenId - 1)];
    screen->nextQuestion();
  }
  databox().saveData();
}

void Level::onLevelStartRequest(const Event&) { showScreen(); }

void Level::onLevelCompleted(const Event&) {
  levelRecord(levelId)["currentScreenId"] = 1;
  databox().saveData();
}

void Level::onWrongAnswer(const Event&) {
  if (practiceRound().active()) return;
  if (currentScreenId < 1 || currentScreenId > static_cast<int>(screens.size())) return;
  auto& screen = screens[static_cast<size_t>(currentScreenId - 1)];
  // With hints on the question stays, and a hint comes beside it.
  if (hints::keepQuestion()) screen->showHint();
  else screen->showQuestion();
}

void Level::onLevelAnimationCompleted(const Event&) {
  auto r = score().isNewTop5();
  if (!r) return;
  eventManager().dispatchEvent(events::SHOW_OVERLAY,
                               json{{"sceneName", scenes::SCENE_OVERLAY_VIEW_HIGH_SCORES}, {"params", {{"data", *r}}}});
}

void Level::clean() {
  if (cleaned) return;
  cleaned = true;
  for (auto& s : screens) {
    s->clean();
    s->removeSelf();
  }
  screens.clear();
  if (correctAnimation) {
    correctAnimation->clean();
    correctAnimation->removeSelf();
    correctAnimation.reset();
  }
  for (auto& [name, id] : listeners) eventManager().removeEventListener(name, id);
  listeners.clear();
}

}  // namespace tf
