/*
 * Turns the bus events of a level in play into the player's stored figures. LEVEL_START sets the
 * level; while it is out of range, questions and answers are ignored. QUESTION_SETVALUES notes the
 * question's screen, values, place and time, the tap notes a second time, and the answer combines
 * them into the stats, a fact result and, when wrong, a missed question. Practice events touch the
 * fact alone. The handlers share these fields, so they depend on question, tap and answer coming
 * in that order.
 */
#include "modules/play/playStatsRecorder.hpp"

#include "data/levelsData.hpp"
#include "engine/engine.hpp"
#include "libs/record.hpp"
#include "levelScreens/screenRows.hpp"
#include "libs/facts.hpp"
#include "modules/app/events.hpp"

namespace tf {

using nlohmann::json;

namespace {

// Read when a miss is stored, so it must still hold the text of the question being answered.
std::string shownText;

// Gives the fallback when the payload is no object, lacks the field or holds anything but a whole
// number; 2.0 and "2" both count as not whole.
int wholeField(const json& rec, const char* field, int fallback) {
  if (!rec.is_object()) return fallback;
  auto it = rec.find(field);
  return it != rec.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

}  // namespace

void setShownQuestionText(const std::string& text) { shownText = text; }

PlayStatsRecorder& playStatsRecorder() {
  static PlayStatsRecorder r;
  return r;
}

void PlayStatsRecorder::init() {
  // The old listeners go first: with two sets on the bus each answer would be counted twice.
  for (auto& [name, id] : listeners_) eventManager().removeEventListener(name, id);
  listeners_.clear();
  level_ = 0;
  missed_.clear();
  shownAt_.reset();
  tappedAt_.reset();
  auto add = [this](const char* name, std::function<void(const Event&)> fn) {
    listeners_.emplace_back(name, eventManager().addEventListener(name, std::move(fn)));
  };
  add(events::LEVEL_START, [this](const Event& e) { onLevelStart(e); });
  add(events::QUESTION_SETVALUES, [this](const Event& e) { onQuestion(e); });
  add(events::PRACTICE_QUESTION, [this](const Event& e) { onPracticeQuestion(e); });
  add(events::ANSWER_TAPPED, [this](const Event&) { onTapped(); });
  add(events::ANSWER_CORRECT, [this](const Event&) { onAnswer(true); });
  add(events::PRACTICE_ANSWER_CORRECT, [this](const Event&) { onPracticeAnswer(true); });
  add(events::ANSWER_WRONG, [this](const Event&) { onAnswer(false); });
  add(events::PRACTICE_ANSWER_WRONG, [this](const Event&) { onPracticeAnswer(false); });
  add(events::LEVEL_COMPLETED, [this](const Event& e) { onLevelCompleted(e); });
}

// Reads the player's position from the record, with 1 for a screen or question that has no stored
// value.
stats::Place PlayStatsRecorder::place() const {
  stats::Place p;
  p.level = level_;
  const auto lv = record().level(level_);
  p.screen = lv && lv->currentScreenId ? static_cast<int>(*lv->currentScreenId) : 1;
  const ScreenProgress* s = lv ? lv->findScreen(p.screen) : nullptr;
  p.question = s && s->currentQuestionId ? static_cast<int>(*s->currentQuestionId) : 1;
  return p;
}

void PlayStatsRecorder::onLevelStart(const Event& e) {
  level_ = e.data.is_object() ? wholeField(e.data, "levelId", 0) : 0;
  missed_.clear();
  shownAt_.reset();
  tappedAt_.reset();
}

void PlayStatsRecorder::onPracticeQuestion(const Event& e) {
  if (level_ < 1 || level_ > LevelsData::kLevelCount) return;
  // Practice is outside the level's figures, but each of its questions is a showing of a fact.
  factKey_ = facts::keyOf(e.data);
  factOpen_ = !factKey_.empty();
}

void PlayStatsRecorder::onQuestion(const Event& e) {
  if (level_ < 1 || level_ > LevelsData::kLevelCount) return;
  std::string key = facts::keyOf(e.data);
  screenName_ = e.data.is_object() && e.data.contains("target") && e.data["target"].is_string()
                    ? e.data["target"].get<std::string>()
                    : "";
  values_ = e.data;
  // Fixed now and reused by onAnswer, so the answer is booked where the question was shown even if
  // the record has moved on by then.
  place_ = place();
  shownAt_ = eng::engine().now();
  tappedAt_.reset();
  stats::questionShown(record().changeStats(), place_);
  // Each showing counts once, at its first tap (a question kept after a miss is not shown
  // again); a new draw at the same place, even of the same fact, is a new showing.
  factKey_ = key;
  factOpen_ = !key.empty();
}

void PlayStatsRecorder::recordFact(bool right) {
  if (!factOpen_) return;
  factOpen_ = false;
  facts::record(record().changeStats(), factKey_, level_, right, facts::today());
}

void PlayStatsRecorder::onPracticeAnswer(bool right) {
  if (level_ < 1 || level_ > LevelsData::kLevelCount || !factOpen_) return;
  if (stats::repair(record().changeStats()))
    eng::logError("playStats::onAnswer the stats of this player were not a record; started afresh");
  recordFact(right);
}

void PlayStatsRecorder::onAnswer(bool right) {
  if (level_ < 1 || level_ > LevelsData::kLevelCount) return;
  if (screenName_.empty()) return;
  // The time is the child's: from the question on screen to the tap, not to the end of the
  // spoken number and the pop that come before the answer counts.
  std::optional<double> ms;
  // Shown at 1000 and tapped at 3400 gives 2400. Without a tap, or with one older than the
  // showing, ms stays empty and the answer goes in without a time. The tap is then cleared so that
  // it cannot time a later answer.
  if (shownAt_ && tappedAt_ && *tappedAt_ >= *shownAt_) ms = *tappedAt_ - *shownAt_;
  tappedAt_.reset();
  json& s = record().changeStats();
  if (stats::repair(s)) eng::logError("playStats::onAnswer the stats of this player were not a record; started afresh");
  std::string kind = rules::kindOf(screenName_, place_.question);
  // When stats::answered returns false the fact stays open, so a later answer can still record it.
  if (stats::answered(s, place_, kind, right, ms)) recordFact(right);
  if (!right) {
    bool known = false;
    // A question missed twice with the same screen and values is kept once, so it cannot fill two
    // places in the practice round.
    for (const auto& m : missed_)
      if (m.screenName == screenName_ && m.values == values_) known = true;
    if (!known) missed_.push_back({screenName_, place_.question, values_, shownText});
  }
}

void PlayStatsRecorder::onTapped() {
  if (!shownAt_) return;
  tappedAt_ = eng::engine().now();
}

void PlayStatsRecorder::onLevelCompleted(const Event& e) {
  int level = e.data.is_object() ? wholeField(e.data, "levelId", level_) : level_;
  if (level < 1 || level > LevelsData::kLevelCount) return;
  json& s = record().changeStats();
  stats::levelCompleted(s, level);
  // The best result so far, for the level chooser's stars.
  const json scores = e.data.is_object() && e.data.contains("scores") ? e.data["scores"] : json();
  // A payload without a numeric countWrong is rated as 0 wrong answers.
  long long wrong = scores.is_object() && scores.contains("countWrong") && scores["countWrong"].is_number()
                        ? scores["countWrong"].get<long long>()
                        : 0;
  stats::recordStars(s, level, stats::starsFor(wrong));
}

}  // namespace tf
