#pragma once
// Practise what was missed: after the result screen of a level with wrong answers, the
// missed questions (five at most) are asked again on the same tree with the same fruits and
// voice, for no score and no figures; then the level ends as usual.
#include <functional>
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
  // Starts when the player's "practise" setting is on and this play missed questions;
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

}  // namespace tf
