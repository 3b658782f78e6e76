/*
 * Keeps the score of a level while it is played, driven by bus events. A level start picks the
 * level and reloads its counters, and each question sets a one-second clock going, at once or
 * after its voice-over. A right answer turns the seconds counted into a bonus, a wrong one takes
 * points off, and both save to the shared record before announcing the new score. The live score
 * is held only in that record, while the clock, first-try flag and counters are members.
 * Completion moves the finished result into the level's previous score, from which the totals and
 * the top table are worked out. init() must run before events have any effect.
 */
#include "modules/play/score.hpp"

#include <string>

#include "data/levelsData.hpp"
#include "engine/engine.hpp"
#include "modules/app/app.hpp"
#include "modules/app/events.hpp"
#include "modules/app/scenes.hpp"
#include "libs/record.hpp"
#include "libs/grownups.hpp"
#include "levelScreens/questionRepeat.hpp"

namespace tf {

namespace {

using nlohmann::json;

long long number(const json& rec, const char* field) {
  auto it = rec.find(field);
  if (it == rec.end() || !it->is_number()) return 0;
  return it->is_number_float() ? static_cast<long long>(it->get<double>()) : it->get<long long>();
}

// Fractions are cut towards zero, so 3.7 gives 3, and a value that is not a number gives 0.
long long numberOf(const json& v) {
  if (!v.is_number()) return 0;
  return v.is_number_float() ? static_cast<long long>(v.get<double>()) : v.get<long long>();
}

}  // namespace

void Score::init() {
  // Old listeners go first; otherwise a second init() would have each answer scored and counted
  // twice.
  for (auto& [name, id] : listeners_) eventManager().removeEventListener(name, id);
  listeners_.clear();
  // A fresh start: a timer id from an earlier engine means nothing now.
  timer_.reset();
  elapsed_ = 0;
  firstTry_ = true;
  waitingForVoice_ = false;
  currentLevel_ = 0;
  countCorrect_ = countWrong_ = 0;
  questionRepeat().init();
  questionRepeat().setOnHeard([this] { onQuestionHeard(); });

  // The handlers outlive this call and hold a bare `this`, so the Score must live as long as its
  // listeners do. The member pointer is copied for the same reason.
  auto add = [this](const std::string& name, void (Score::*fn)(const Event&)) {
    listeners_.emplace_back(name, eventManager().addEventListener(name, [this, fn](const Event& e) {
      (this->*fn)(e);
    }));
  };
  add(events::LEVEL_START, &Score::onLevelStart);
  add(events::LEVEL_COMPLETED, &Score::onLevelCompleted);
  add(events::QUESTION_SETVALUES, &Score::onQuestionStart);
  add(events::ANSWER_TAPPED, &Score::onFruitTapped);
  add(events::ANSWER_CORRECT, &Score::onAnswerCorrect);
  add(events::ANSWER_WRONG, &Score::onAnswerWrong);
  add(events::SCENE_CHANGE, &Score::onSceneChange);
  add(events::APPLICATION_RESUME, &Score::onAppResume);
  add(events::APPLICATION_SUSPEND, &Score::onAppSuspend);
  listeners_.emplace_back(events::SLIDEOUT_MENU_SHOW_START,
                          eventManager().addEventListener(events::SLIDEOUT_MENU_SHOW_START,
                                                          [this](const Event&) { pauseTimer(); }));
  listeners_.emplace_back(events::SLIDEOUT_MENU_HIDE_END,
                          eventManager().addEventListener(events::SLIDEOUT_MENU_HIDE_END,
                                                          [this](const Event&) { resumeTimer(); }));
}

// Upper bounds are inclusive and the clock counts finished seconds: an answer after 5 ticks earns
// 50, after 6 it earns 25, and from 21 on nothing.
int Score::calculateBonus(long long s) {
  if (s <= 2) return 100;
  if (s <= 5) return 50;
  if (s <= 10) return 25;
  if (s <= 20) return 10;
  return 0;
}

long long Score::getCurrentScore(std::optional<int> levelId) {
  auto rec = record().level(levelId ? *levelId : currentLevel_);
  return rec ? rec->scoreOr0() : 0;
}

// The given level counts with its live score, the others with their last completed result. With
// level 2 at 500 live and 300 before, and 1000 from the rest, asking for level 2 gives 1500 and
// asking without a level gives 1300.
long long Score::getScoreTotal(std::optional<int> levelId) {
  long long total = 0;
  for (int id = 1; id <= LevelsData::kLevelCount; ++id) {
    auto rec = record().level(id);
    if (!rec) continue;
    total += (levelId && *levelId == id) ? rec->scoreOr0() : rec->scorePreviousOr0();
  }
  return total;
}

long long Score::getScoreTotalPrevious() { return getScoreTotal(); }

// Must be taken before onLevelCompleted runs, which zeroes the live score and counters. That
// handler reads "score", "scoreTotal" and "scoreTotalPrevious" back from an object of this shape.
json Score::getLevelScores(int levelId) {
  LevelProgress r = record().level(levelId).value_or(LevelProgress{});
  return json{{"score", r.scoreOr0()},
              {"countCorrect", r.countCorrectOr0()},
              {"countWrong", r.countWrongOr0()},
              {"scorePrevious", r.scorePreviousOr0()},
              {"scoreTotal", getScoreTotal(levelId)},
              {"scoreTotalPrevious", getScoreTotalPrevious()}};
}

json Score::getTopScores() { return record().topScoresJson(); }

// Relies on the table having at least one row, with the lowest last.
long long Score::getLowestTopScore() { return record().topScores().back().value; }

// The comparison is strict, so a tie ranks below the row already there: with 500, 400, 300, 200,
// 100 a total of 300 gets position 4.
std::optional<int> Score::getPositionInTopScore(long long total) {
  const auto table = record().topScores();
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].value < total) return static_cast<int>(i) + 1;
  return std::nullopt;
}

// Uses completed results only, so points of a level still being played do not count here.
std::optional<json> Score::isNewTop5() {
  long long total = getScoreTotal();
  if (getLowestTopScore() < total) {
    auto pos = getPositionInTopScore(total);
    if (pos) return json{{"value", total}, {"position", *pos}};
  }
  return std::nullopt;
}

json Score::getNewTopScores(int position, long long value, const std::string& name) {
  return topScoresToJson(newTopScores(position, value, name));
}

// Positions start at 1, and a smaller one would index before the table. With five rows and
// position 3, rows 1 and 2 stay, the new row goes in, old rows 3 and 4 move down one and old row 5
// drops out.
std::vector<TopScore> Score::newTopScores(int position, long long value, const std::string& name) {
  const auto old = record().topScores();
  std::vector<TopScore> rows;
  for (int i = 1; i <= Record::kTopScores; ++i) {
    if (i < position)
      rows.push_back(old[static_cast<size_t>(i - 1)]);
    else if (i == position)
      rows.push_back(TopScore{name, value});
    else
      rows.push_back(old[static_cast<size_t>(i - 2)]);
  }
  return rows;
}

void Score::saveNewTopScore(int position, long long value, const std::string& name) {
  if (position < 1 || position > 5) {
    eng::logError("score::saveNewTopScore position out of range: " + std::to_string(position));
    return;
  }
  record().setTopScores(newTopScores(position, value, name));
}

void Score::saveScore(long long points) {
  if (currentLevel_ < 1 || currentLevel_ > LevelsData::kLevelCount) {
    eng::logError("score::saveScore no current level");
    return;
  }
  record().changeLevel(currentLevel_, [&](LevelProgress& p) { p.score = points; });
}

// The score is read from the record, so callers save first and notify afterwards.
void Score::notify() {
  eventManager().dispatchEvent(events::SCORE_UPDATED, json{{"score", getCurrentScore()},
                                                     {"countCorrect", countCorrect_},
                                                     {"countWrong", countWrong_}});
}

bool Score::timerRunning() const {
  return timer_ && eng::engine().scheduler().timerActive(*timer_);
}

// Also withdraws the wait for the voice, so a late onQuestionHeard cannot start a clock for a
// question already dealt with. elapsed_ is left alone because onAnswerCorrect reads it after this
// call.
void Score::cancelScoreTimer() {
  waitingForVoice_ = false;
  if (!timer_) return;
  eng::engine().scheduler().cancelTimer(*timer_);
  timer_.reset();
}

// Does nothing while a question still waits for its voice, as there is no timer yet;
// onQuestionHeard therefore checks the menu itself.
void Score::pauseTimer() {
  if (timer_) eng::engine().scheduler().pauseTimer(*timer_);
}

void Score::resumeTimer() {
  if (timer_) eng::engine().scheduler().resumeTimer(*timer_);
}

void Score::onLevelStart(const Event& e) {
  if (e.data.is_object() && e.data.contains("levelId")) currentLevel_ = static_cast<int>(numberOf(e.data["levelId"]));
  auto rec = record().level(currentLevel_);
  // Counters continue from the record, so a level left halfway goes on with its earlier counts.
  countCorrect_ = rec ? static_cast<int>(rec->countCorrectOr0()) : 0;
  countWrong_ = rec ? static_cast<int>(rec->countWrongOr0()) : 0;
  cancelScoreTimer();
}

void Score::onQuestionStart(const Event&) {
  // Has to come before the choice below, since it clears waitingForVoice_ as well as the previous
  // question's timer.
  cancelScoreTimer();
  firstTry_ = true;
  elapsed_ = 0;
  // Listen first: a child who hears the question out loses no bonus for it. (A question
  // read at once, with sound off, has been heard already.)
  if (grownupSetting("listenFirst") && !questionRepeat().heard()) waitingForVoice_ = true;
  else timer_ = eng::engine().scheduler().timer(1000, [this] { ++elapsed_; }, 0);
  notify();
}

void Score::onQuestionHeard() {
  // The flag is already down if the child tapped before the voice ended. The clock then never
  // starts, elapsed_ stays 0 and a right first try earns the full 100.
  if (!waitingForVoice_) return;
  waitingForVoice_ = false;
  elapsed_ = 0;
  timer_ = eng::engine().scheduler().timer(1000, [this] { ++elapsed_; }, 0);
  // The menu may stand open while the question is read to its end.
  if (hooks().menuIsShown && hooks().menuIsShown()) pauseTimer();
}

// After a wrong tap the clock stays stopped for the rest of the question, which changes no bonus
// because firstTry_ is false by then.
void Score::onFruitTapped(const Event&) {
  if (!grownupSetting("listenFirst")) return;
  // The seconds counted so far stay for the bonus.
  cancelScoreTimer();
}

void Score::onAnswerCorrect(const Event&) {
  cancelScoreTimer();
  // Relaxed play: every right answer is worth the full 100, however long it took.
  int bonus = grownupSetting("relaxed") ? 100 : firstTry_ ? calculateBonus(elapsed_) : 0;
  // Read before saving, as the record holds the only copy of the running score.
  long long next = getCurrentScore() + bonus;
  ++countCorrect_;
  if (record().level(currentLevel_))
    record().changeLevel(currentLevel_, [&](LevelProgress& p) { p.countCorrect = countCorrect_; });
  saveScore(next);
  notify();
}

void Score::onAnswerWrong(const Event&) {
  firstTry_ = false;
  ++countWrong_;
  if (record().level(currentLevel_))
    record().changeLevel(currentLevel_, [&](LevelProgress& p) { p.countWrong = countWrong_; });
  long long next = grownupSetting("relaxed") ? getCurrentScore() : getCurrentScore() - 100;
  // The score never drops below zero: a wrong answer at 60 gives -40, which is saved as 0.
  saveScore(next < 0 ? 0 : next);
  notify();
}

void Score::onLevelCompleted(const Event& e) {
  if (e.data.is_object() && e.data.contains("levelId")) currentLevel_ = static_cast<int>(numberOf(e.data["levelId"]));
  if (!record().level(currentLevel_)) return;
  // Without a usable "scores" object the fields below read as 0, and 0 is stored as the level's
  // previous result and as both totals.
  json scores = (e.data.is_object() && e.data.contains("scores") && e.data["scores"].is_object())
                    ? e.data["scores"]
                    : json::object();
  // The result comes from the payload because the live score is cleared in this same change. The
  // member counters keep their values until the next onLevelStart reloads them.
  record().changeLevel(currentLevel_, [&](LevelProgress& p) {
    p.score = 0;
    p.countCorrect = 0;
    p.countWrong = 0;
    p.scorePrevious = number(scores, "score");
  });
  record().setScoreTotals(number(scores, "scoreTotal"), number(scores, "scoreTotalPrevious"));
  cancelScoreTimer();
}

void Score::onSceneChange(const Event& e) {
  std::string target;
  if (e.data.is_object() && e.data.contains("sceneName") && e.data["sceneName"].is_string())
    target = e.data["sceneName"].get<std::string>();
  // Only a change to the level scene itself leaves the clock and the wait for the voice untouched.
  if (target != scenes::SCENE_LEVEL) cancelScoreTimer();
}

void Score::onAppResume(const Event&) { resumeTimer(); }
void Score::onAppSuspend(const Event&) { pauseTimer(); }

// Built on the first call and kept until the program ends, which the listeners' bare `this`
// depends on.
Score& score() {
  static Score s;
  return s;
}

}  // namespace tf
