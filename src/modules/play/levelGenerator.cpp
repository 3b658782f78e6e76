/*
 * Runs a level as a row of question screens, driven by bus events, with the player's position kept
 * in the saved record. newLevel fills gaps in the record, builds the screens and subscribes the
 * handlers; showScreen, called directly or through LEVEL_START, then creates the screen the record
 * points at. The end of a right answer's animation asks for the next question, a completed screen
 * moves the stored position on, and the last one sends LEVEL_COMPLETED. Screen ids count from 1
 * and the vector from 0, so the range is checked before indexing.
 */
#include "modules/play/levelGenerator.hpp"

#include "engine/log.hpp"
#include "levelScreens/levelScreens.hpp"
#include "levelScreens/screenRows.hpp"
#include "libs/record.hpp"
#include "modules/app/events.hpp"
#include "modules/app/scenes.hpp"
#include "levelScreens/hintAids.hpp"
#include "modules/play/score.hpp"
#include "modules/celebrate/uiAnimationCorrect.hpp"

namespace tf {

using nlohmann::json;

LevelGenerator& levelGenerator() {
  static LevelGenerator g;
  return g;
}

// Fills in just what is missing, so a level left halfway resumes with its counts and position.
// scorePrevious is set to 0 here only along with a missing score.
void LevelGenerator::checkLevelVariables(int levelId) {
  record().changeLevel(levelId, [](LevelProgress& lv) {
    if (!lv.screens) lv.screens.emplace();
    if (!lv.score) {
      lv.score = 0;
      lv.scorePrevious = 0;
    }
    if (!lv.countCorrect) lv.countCorrect = 0;
    if (!lv.countWrong) lv.countWrong = 0;
    if (!lv.currentScreenId) lv.currentScreenId = 1;
  });
}

// Both start a level or screen where it stands, so the entry they read is made when missing.
int LevelGenerator::getCurrentScreenId(int levelId) {
  long long id = 1;
  record().changeLevel(levelId, [&](LevelProgress& lv) {
    if (!lv.currentScreenId) lv.currentScreenId = 1;
    id = *lv.currentScreenId;
  });
  return static_cast<int>(id);
}

int LevelGenerator::getCurrentQuestionId(int levelId, int screenNumber) {
  long long id = 1;
  record().changeLevel(levelId, [&](LevelProgress& lv) {
    ScreenProgress& s = lv.screen(screenNumber);
    if (!s.currentQuestionId) s.currentQuestionId = 1;
    id = *s.currentQuestionId;
  });
  return static_cast<int>(id);
}

// A name levelScreen does not know is logged and left out, and the screens after it then get ids
// one lower. Without a target the screen is still kept in the level, but put in no group.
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
  for (const rules::ScreenRow* row : rules::levelRows(level.levelId)) addScreen(level, row->name());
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
  // The bus holds the level weakly, so a forgotten listener cannot keep it alive. The locked
  // pointer holds it while a handler runs, and the cleaned check drops an event that still arrives
  // after clean.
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
  // Called for its effect on the record: it stores question 1 for this screen when nothing is
  // there yet, before the screen is created.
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
  // With three screens, finishing screen 1 stores 2 and shows it; finishing screen 3 gives 4, past
  // the end, so the level is completed instead. The position must be stored before showScreen,
  // which reads it back from the record.
  int m = n + 1;
  if (n >= 1 && n <= static_cast<int>(screens.size())) screens[static_cast<size_t>(n - 1)]->clean();
  if (m <= static_cast<int>(screens.size())) {
    record().changeLevel(levelId, [&](LevelProgress& lv) { lv.currentScreenId = m; });
    showScreen();
  } else {
    json data{{"levelId", levelId}, {"scores", score().getLevelScores(levelId)}};
    eventManager().dispatchEvent(events::LEVEL_COMPLETED, data);
  }
}

void Level::onAnimCorrectCompleted(const Event&) {
  // A completed level asks nothing more (the practice round after it moves on by itself).
  if (completed) return;
  eventManager().dispatchEvent(events::QUESTION_NEXT);
}

void Level::onNextQuestion(const Event&) {
  if (currentScreenId >= 1 && currentScreenId <= static_cast<int>(screens.size())) {
    // Keep this level alive: the chain below may run to the level's end.
    auto screen = screens[static_cast<size_t>(currentScreenId - 1)];
    screen->nextQuestion();
  }
}

void Level::onLevelStartRequest(const Event&) {
  completed = false;
  showScreen();
}

void Level::onLevelCompleted(const Event&) {
  completed = true;
  // The record goes back to screen 1, so the next LEVEL_START begins the level anew; the
  // currentScreenId member keeps its value until showScreen runs again.
  record().changeLevel(levelId, [](LevelProgress& lv) { lv.currentScreenId = 1; });
}

void Level::onWrongAnswer(const Event&) {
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
  // Set before anything is torn down, so a call that comes back here from a screen's own clean
  // returns at once.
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
