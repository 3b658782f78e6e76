#pragma once
// A level run: its three question screens, the player's position in the saved record and
// the steps from one question, screen and level to the next.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/display.hpp"
#include "levelScreens/questionScreen.hpp"
#include "modules/app/eventManager.hpp"

namespace tf {

class CorrectAnimation;

struct Level {
  int levelId = 0;
  eng::GroupPtr target;
  std::vector<QuestionScreenPtr> screens;
  int currentScreenId = 1;
  std::shared_ptr<CorrectAnimation> correctAnimation;

  void showScreen();
  // Cleans the screens and the character and removes every handler; harmless twice.
  void clean();

  void onScreenCompleted(const Event& e);
  void onAnimCorrectCompleted(const Event& e);
  void onNextQuestion(const Event& e);
  void onLevelStartRequest(const Event& e);
  void onLevelCompleted(const Event& e);
  void onWrongAnswer(const Event& e);
  void onLevelAnimationCompleted(const Event& e);

  std::vector<std::pair<std::string, ListenerId>> listeners;
  bool cleaned = false;
  bool completed = false;  // "level_completed" came: the run of screens is over
};

using LevelPtr = std::shared_ptr<Level>;

class LevelGenerator {
 public:
  LevelPtr newLevel(int levelId, const eng::GroupPtr& target);
  void addScreens(Level& level);
  void addScreen(Level& level, const std::string& screenModuleName);
  void checkLevelVariables(int levelId);
  int getCurrentScreenId(int levelId);
  int getCurrentQuestionId(int levelId, int screenNumber);
};

LevelGenerator& levelGenerator();

}  // namespace tf
