#pragma once
// Feeds the grown-ups' figures ("stats" of the player's record) from the answers of the
// level in play, and remembers this play's missed questions for a practice round.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "libs/playStats.hpp"
#include "modules/app/eventManager.hpp"

namespace tf {

// A question answered wrong in this play: where it stood and what it showed.
struct MissedQuestion {
  std::string screenName;
  int questionId = 1;
  nlohmann::json values;  // the "question_setvalues" payload (answers, correctValue)
  std::string text;       // what the screen showed, for the practice round
};

class PlayStatsRecorder {
 public:
  // Listens on the bus (after the score module; a second call starts afresh).
  void init();
  const std::vector<MissedQuestion>& missed() const { return missed_; }
  void clearMissed() { missed_.clear(); }
  int level() const { return level_; }

 private:
  void onLevelStart(const Event& e);
  void onQuestion(const Event& e);
  void onAnswer(bool right);
  // The practice round's questions and answers: facts only, no figures of the level.
  void onPracticeQuestion(const Event& e);
  void onPracticeAnswer(bool right);
  void onTapped();
  void onLevelCompleted(const Event& e);
  stats::Place place() const;
  void recordFact(bool right);

  int level_ = 0;
  std::string screenName_;
  nlohmann::json values_;
  std::optional<double> shownAt_;  // when the question came on screen
  std::optional<double> tappedAt_; // when a fruit took the tap now being answered
  stats::Place place_;
  std::vector<MissedQuestion> missed_;
  // The fact on show: counted once, at its first tap.
  std::string factKey_;
  bool factOpen_ = false;
  std::vector<std::pair<std::string, ListenerId>> listeners_;
};

PlayStatsRecorder& playStatsRecorder();

// The text a screen shows for its current question (set by the screens as they draw).
void setShownQuestionText(const std::string& text);

}  // namespace tf
