#pragma once
// The score of the level being played: a time bonus per question, a penalty per wrong
// answer, the counters, each level's last completed result, totals and the top-five table.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/scheduler.hpp"
#include "modules/app/eventManager.hpp"

namespace tf {

struct TopScore;

class Score {
 public:
  // Registers the listeners on the bus (once at start-up; calling it again starts afresh).
  void init();

  nlohmann::json getLevelScores(int levelId);
  // Without a level: every level's previous result.
  long long getScoreTotal(std::optional<int> levelId = std::nullopt);
  long long getScoreTotalPrevious();
  long long getCurrentScore(std::optional<int> levelId = std::nullopt);
  static int calculateBonus(long long seconds);

  // {value, position} when the total belongs in the table, else nothing.
  std::optional<nlohmann::json> isNewTop5();
  nlohmann::json getTopScores();
  nlohmann::json getNewTopScores(int position, long long value, const std::string& name);
  std::vector<TopScore> newTopScores(int position, long long value, const std::string& name);
  void saveNewTopScore(int position, long long value, const std::string& name);
  long long getLowestTopScore();
  std::optional<int> getPositionInTopScore(long long total);

  void saveScore(long long score);
  void notify();
  void cancelScoreTimer();
  void pauseTimer();
  void resumeTimer();

  void onLevelStart(const Event& e);
  void onLevelCompleted(const Event& e);
  void onQuestionStart(const Event& e);
  void onAnswerCorrect(const Event& e);
  void onAnswerWrong(const Event& e);
  void onSceneChange(const Event& e);
  void onAppResume(const Event& e);
  void onAppSuspend(const Event& e);
  // Listen first: the question's voice-over has ended, so its time starts now.
  void onQuestionHeard();
  // A fruit was tapped ("answer_tapped"): with listen first the time stops here, so the
  // fruit's spoken number does not count.
  void onFruitTapped(const Event& e);

  int currentLevel() const { return currentLevel_; }
  long long elapsedSeconds() const { return elapsed_; }
  bool firstTry() const { return firstTry_; }
  bool timerRunning() const;
  // Listen first: the question waits for the end of its voice-over before its time runs.
  bool waitingForVoice() const { return waitingForVoice_; }
  int countCorrect() const { return countCorrect_; }
  int countWrong() const { return countWrong_; }

 private:
  int currentLevel_ = 0;
  bool firstTry_ = true;
  bool waitingForVoice_ = false;
  std::optional<eng::TimerId> timer_;
  long long elapsed_ = 0;
  int countCorrect_ = 0, countWrong_ = 0;
  std::vector<std::pair<std::string, ListenerId>> listeners_;
};

Score& score();

}  // namespace tf
