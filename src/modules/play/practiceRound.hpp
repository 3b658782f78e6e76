#pragma once
// Practise what was missed: after the result screen of a level, the weakest facts that are
// due (five at most: this play's misses and facts of earlier days, of the kinds the level
// teaches) are asked on the same tree with the same fruits and voice, for no score and
// outside the level's figures; then the level ends as usual. A miss of this play comes back
// as it was shown; a fact of an earlier day is drawn again from its words.
#include <functional>
#include <string>
#include <memory>
#include <utility>
#include <vector>

#include "engine/display.hpp"
#include "modules/app/eventManager.hpp"
#include "modules/play/playStatsRecorder.hpp"

namespace tf {

class AnswerObject;

class PracticeRound {
 public:
  static constexpr size_t kMaxQuestions = 5;
  // Starts when the player's "practise" setting is on and there is something to practise;
  // `done` runs after the last one. False (and `done` not kept) when there is nothing to do.
  bool start(const eng::GroupPtr& layer, std::vector<std::shared_ptr<AnswerObject>> fruits,
             std::function<void()> done);
  // Ends at once without `done` (the level scene is left).
  void stop();
  bool active() const { return active_; }
  size_t asked() const { return index_; }

 private:
  void ask();
  void finish();
  void clearView();

  bool active_ = false;
  std::vector<MissedQuestion> queue_;
  size_t index_ = 0;
  eng::GroupPtr layer_, view_;
  std::vector<std::shared_ptr<AnswerObject>> fruits_;
  std::function<void()> done_;
  std::vector<std::pair<std::string, ListenerId>> listeners_;
};

PracticeRound& practiceRound();

// The kinds of fact a level teaches (facts::kindOf's names).
const std::vector<std::string>& kindsTaught(int level);
// A fact asked again: the "question_setvalues" payload of `key` with three fruits, the
// right one among them, and how it is shown and said; null when the key cannot be asked.
nlohmann::json factQuestion(const std::string& key);

}  // namespace tf
