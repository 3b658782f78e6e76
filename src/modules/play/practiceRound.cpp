/*
 * Runs a short practice round from the questions missed in this play and the facts due for
 * repetition. start ranks them into a queue and subscribes to the bus, ask draws, speaks and
 * announces the current question, and the practice events either ask it again or move index_ on
 * until finish hands control back through done_. stop puts everything away and is also the first
 * step of start, so one round runs at a time. The second half turns a fact's key, such as "3 + ? =
 * 8", back into a full question with its answers.
 */
#include "modules/play/practiceRound.hpp"
#include "data/levelsData.hpp"
#include "engine/locale.hpp"

#include <algorithm>

#include "engine/engine.hpp"
#include "libs/appValues.hpp"
#include "libs/gameUtils.hpp"
#include "libs/record.hpp"
#include "libs/facts.hpp"
#include "libs/grownups.hpp"
#include "levelScreens/questionRules.hpp"
#include "modules/app/events.hpp"
#include "modules/app/sound.hpp"
#include "levelScreens/questionRepeat.hpp"
#include "modules/play/uiAnswerObject.hpp"
#include <cmath>

namespace tf {

using nlohmann::json;

PracticeRound& practiceRound() {
  static PracticeRound p;
  return p;
}

// On true a round has begun, and done runs after its last question unless the round is stopped
// before. On false done is not called, so the caller must go on by itself. A round still running
// is stopped first, and its own done is dropped.
bool PracticeRound::start(const eng::GroupPtr& layer, std::vector<std::shared_ptr<AnswerObject>> fruits,
                          std::function<void()> done) {
  stop();
  if (!grownupSetting("practise") || !layer) return false;
  queue_.clear();
  // The candidates: this play's misses and the facts due by today, weakest first.
  const json& statsValue = record().stats();
  const int level = playStatsRecorder().level();
  std::vector<facts::Fact> candidates;
  std::vector<MissedQuestion> unknown;  // misses that are no fact keep their place first
  for (const auto& m : playStatsRecorder().missed()) {
    if (!m.values.is_object() || !m.values.contains("answers") || !m.values.contains("correctValue")) continue;
    // A miss whose fact has stored figures is ranked with the due facts; one without a key or
    // without figures goes to unknown, which fills the queue first.
    std::string key = facts::keyOf(m.values);
    if (auto f = key.empty() ? std::nullopt : facts::find(statsValue, key)) candidates.push_back(*f);
    else unknown.push_back(m);
  }
  if (level >= 1 && level <= LevelsData::kLevelCount)
    for (auto& f : facts::due(statsValue, kindsTaught(level), level, facts::today())) {
      // A row with its step belongs to level 1's fill-in screen only.
      if (level != 1 && f.kind == "missing number" && f.key.find(',') != std::string::npos) continue;
      candidates.push_back(std::move(f));
    }
  // Stable, so among equally weak facts this play's misses, put in first, stay ahead of the due
  // ones.
  std::stable_sort(candidates.begin(), candidates.end(), facts::weaker);
  for (const auto& m : unknown)
    if (queue_.size() < kMaxQuestions) queue_.push_back(m);
  std::vector<std::string> taken;
  for (const auto& f : candidates) {
    if (queue_.size() >= kMaxQuestions) break;
    if (std::find(taken.begin(), taken.end(), f.key) != taken.end()) continue;
    const MissedQuestion* missed = nullptr;
    for (const auto& m : playStatsRecorder().missed())
      if (facts::keyOf(m.values) == f.key) missed = &m;
    MissedQuestion q;
    // A missed fact comes back as the question seen in play, with its own answers. One that is
    // merely due is built from its key, and a key factQuestion cannot read is skipped without
    // using up a place.
    if (missed) {
      q = *missed;
    } else {
      json values = factQuestion(f.key);
      if (values.is_null()) continue;
      q.screenName = "practice";
      q.values = std::move(values);
    }
    q.values["fact"] = f.key;
    taken.push_back(f.key);
    queue_.push_back(std::move(q));
  }
  if (queue_.empty()) return false;
  active_ = true;
  index_ = 0;
  layer_ = layer;
  fruits_ = std::move(fruits);
  done_ = std::move(done);
  auto add = [this](const char* name, std::function<void(const Event&)> fn) {
    listeners_.emplace_back(name, eventManager().addEventListener(name, std::move(fn)));
  };
  // A wrong fruit: the same question again. A right one: the character's walk, then the next.
  add(events::PRACTICE_ANSWER_WRONG, [this](const Event&) {
    if (active_) ask();
  });
  add(events::ANIMATION_CORRECT_END, [this](const Event&) {
    if (!active_) return;
    // With 3 questions index_ runs 0, 1, 2; the third walk makes it 3 and ends the round. Level
    // ignores this same event once it is completed, so the two do not both move on.
    ++index_;
    if (index_ < queue_.size()) ask();
    else finish();
  });
  eng::logInfo("practiceRound::start " + std::to_string(queue_.size()) + " questions");
  ask();
  return true;
}

void PracticeRound::clearView() {
  if (view_) view_->removeSelf();
  view_.reset();
}

// Also called again for the same index after a wrong fruit, so the old view is cleared first.
void PracticeRound::ask() {
  clearView();
  const MissedQuestion& q = queue_[index_];
  // The conditional yields a copy, which the reference keeps alive for the whole method. A
  // question without a practice part gives an empty object, so the checks below fail and the title
  // is drawn alone.
  const json& p = q.values.contains("practice") && q.values["practice"].is_object() ? q.values["practice"] : json::object();
  auto& e = eng::engine();
  view_ = eng::newGroup(layer_);
  double top = gameUtils().getY(230);
  // Under the question, over the tree: what this round is.
  auto title = eng::newText(view_, eng::tr("practice.title"), 0, 0, "Gothm Rounded Medium", 44);
  title->setAnchor(0.5, 0.5);
  title->x = e.contentWidth() / 2;
  title->y = top + 262;
  title->setFillColor(1, 1, 1);
  title->setOutline(2.5, eng::Color{0.08f, 0.24f, 0.43f, 1});
  if (p.contains("instruction") && p["instruction"].is_string()) {
    double w = 600, h = 45;
    if (p.contains("instructionSize") && p["instructionSize"].is_array() && p["instructionSize"].size() == 2) {
      w = p["instructionSize"][0].get<double>();
      h = p["instructionSize"][1].get<double>();
    }
    auto ins = eng::newImage(view_, p["instruction"].get<std::string>(), w, h);
    ins->setAnchor(0.5, 0);
    ins->x = e.contentWidth() / 2;
    ins->y = top;
  }
  if (p.contains("picture") && p["picture"].is_string() && p.contains("count") && p["count"].is_number_integer()) {
    // Counting: the pictures again, in rows of ten.
    int n = std::clamp(p["count"].get<int>(), 0, 30);
    const double size = 60, gap = 10;
    // Ten pictures with their gaps are 690 wide, so a content width of 768 would give 39 here. For
    // i = 12 the column is 2 and the row 1: x is left + 140 and y is top + 90.
    double left = (e.contentWidth() - (10 * size + 9 * gap)) / 2;
    for (int i = 0; i < n; ++i) {
      auto img = eng::newImage(view_, p["picture"].get<std::string>(), size, size);
      img->setAnchor(0, 0);
      img->x = left + (i % 10) * (size + gap);
      img->y = top + 20 + (i / 10) * 70;
    }
  } else if (p.contains("text") && p["text"].is_string()) {
    auto cloud = eng::newImage(view_, "images/levels/level1/screenCCloud.png", 620, 156);
    cloud->setAnchor(0.5, 0.5);
    cloud->x = e.contentWidth() / 2;
    cloud->y = top + 140;
    auto t = eng::newText(view_, p["text"].get<std::string>(), 0, 0, "Chalkboard", 64);
    t->setAnchor(0.5, 0.5);
    t->x = cloud->x;
    t->y = cloud->y;
    t->setFillColor(246 / 255.0f, 146 / 255.0f, 30 / 255.0f);
    t->setOutline(2, eng::Color{0.45f, 0.22f, 0.02f, 1});
    // One factor for both directions keeps the letters' shape: a text 700 wide is scaled by 0.8 to
    // fit the cloud.
    if (t->width() > 560) t->xScale = t->yScale = 560 / t->width();
  }
  // Said as the screen said it.
  sound().stopSound();
  std::string cloudText = p.value("cloud", std::string());
  std::vector<std::string> words;
  if (p.contains("sentence") && p["sentence"].is_array())
    for (const auto& w : p["sentence"])
      if (w.is_string()) words.push_back(w.get<std::string>());
  std::string voice = p.contains("voiceOver") && p["voiceOver"].is_string() ? p["voiceOver"].get<std::string>() : "";
  // The voice-over comes first, then the sentence, or the cloud's text when there is no sentence.
  // With neither, done is called directly so that the asking still ends. The strings are captured
  // by copy, so the closure does not depend on the queue or on p.
  questionRepeat().ask("practice", [cloudText, words, voice](bool, std::function<void()> done) {
    auto after = [cloudText, words, done] {
      if (!words.empty()) sound().voiceOverSentence(words, done);
      else if (!cloudText.empty()) sound().voiceOverCloudContent(cloudText, done);
      else if (done) done();
    };
    if (!voice.empty()) sound().voiceOver(voice, after);
    else after();
  });
  // A tap on the question says it again.
  view_->addTouchListener([](const eng::TouchEvent& t) {
    if (t.phase == eng::TouchPhase::Ended && std::abs(t.x - t.xStart) < appValues().swipeDistanceThreshold &&
        std::abs(t.y - t.yStart) < appValues().swipeDistanceThreshold)
      questionRepeat().repeat("tap");
    return false;
  });
  // Sent last, when the view stands. The payload leaves out the practice part, which serves the
  // drawing and speaking here.
  json values = {{"target", "practice"}, {"answers", q.values["answers"]}, {"correctValue", q.values["correctValue"]}};
  if (q.values.contains("fact")) values["fact"] = q.values["fact"];
  eventManager().dispatchEvent(events::PRACTICE_QUESTION, values);
}

void PracticeRound::finish() {
  // Moved out first because stop clears done_, and called last, when the round is fully put away,
  // so it may start another.
  auto done = std::move(done_);
  stop();
  if (done) done();
}

void PracticeRound::stop() {
  for (auto& [name, id] : listeners_) eventManager().removeEventListener(name, id);
  listeners_.clear();
  clearView();
  if (active_) {
    // The fruits go as they do at a level's end.
    for (auto& f : fruits_) {
      if (!f || f->isRemoved()) continue;
      f->touchEnabled = false;
      f->isVisible = false;
    }
  }
  fruits_.clear();
  active_ = false;
  done_ = nullptr;
  layer_.reset();
}

// Row 0 is level 1, so level 3 reads row 2: addition and missing number. The table needs a row for
// each level up to kLevelCount; a level outside that range gets the empty list.
const std::vector<std::string>& kindsTaught(int level) {
  static const std::vector<std::string> none;
  static const std::vector<std::vector<std::string>> table = {
      {"counting", "number before", "number after", "missing number"},
      {"addition"},
      {"addition", "missing number"},
      {"subtraction"},
      {"subtraction", "missing number"},
      {"addition", "subtraction"},
      {"addition", "subtraction", "mixed", "missing number"},
      {"addition", "subtraction", "missing number"},
  };
  return level >= 1 && level <= LevelsData::kLevelCount ? table[static_cast<size_t>(level - 1)] : none;
}

namespace {

// Splits at spaces and skips runs of them: "3 + ? = 8" gives five words, and factQuestion tells
// its forms apart by that count.
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    if (end > at) out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// Takes one to four digits and nothing else, so std::stoi can neither fail nor overflow; a signed
// word gives nullopt.
std::optional<int> number(const std::string& w) {
  if (w.empty() || w.size() > 4) return std::nullopt;
  for (char c : w)
    if (c < '0' || c > '9') return std::nullopt;
  return std::stoi(w);
}

// Three fruits: the right number and two others near it, never below zero.
std::vector<int> fruitsAround(int correct, int lo, int hi) {
  // For a right number of 2 asked with -3 to 7, the low end becomes 0. The high end is raised to
  // at least lo + 3, so a narrow range still leaves numbers to draw from.
  lo = std::max(0, lo);
  hi = std::max(hi, lo + 3);
  auto answers = rules::distractorsWithCorrect(lo, hi, correct, false, false);
  if (grownupSetting("nearChoices")) answers = rules::nearChoices(answers, correct);
  return answers;
}

json fillIn(const rules::DrawnQuestion& q) {
  auto said = rules::spokenSentence(q);
  return {{"text", rules::writtenSentence(said)}, {"sentence", said}};
}

}  // namespace

// Works the right number out from the key and adds the fruits and what ask needs to draw and speak
// it. The result is null for an unknown form or a right number below zero, and start passes over
// such a fact.
json factQuestion(const std::string& key) {
  const std::string kind = facts::kindOf(key);
  if (kind.empty()) return nullptr;
  json practice;
  int correct = 0;
  std::vector<int> answers;
  if (kind == "counting") {
    correct = std::stoi(key.substr(6));
    if (correct < 1 || correct > 30) return nullptr;
    practice = {{"picture", "images/levels/level1/bee.png"}, {"count", correct}, {"voiceOver", "level1_bees"}};
    answers = fruitsAround(correct, 2, 30);
  } else if (kind == "number before" || kind == "number after") {
    bool after = kind == "number after";
    // The number starts after six characters for "number after" and after seven for "number
    // before". The number before 0 would be -1, which gives null.
    std::string shown = key.substr(after ? 6 : 7);
    int n = std::stoi(shown);
    correct = after ? n + 1 : n - 1;
    if (correct < 0) return nullptr;
    practice = {{"text", shown},
                {"cloud", shown},
                {"voiceOver", after ? "level1_whatnumberafter" : "level1_whatnumberbefore"},
                {"instruction", after ? "images/levels/level1/textNumberAfter.png" : "images/levels/level1/textNumberBefore.png"},
                {"instructionSize", after ? json{606, 45} : json{634, 45}}};
    answers = fruitsAround(correct, correct - 5, correct + 5);
  } else if (kind == "missing number") {
    std::vector<std::string> w = words(key);
    if (key.find(',') != std::string::npos) {
      // "5, ?, 9, 11, 13": the row from its first number with its step.
      std::vector<std::string> parts;
      for (auto& x : w) parts.push_back(x.back() == ',' ? x.substr(0, x.size() - 1) : x);
      if (parts.size() != 5 || parts[1] != "?") return nullptr;
      auto s = number(parts[0]), third = number(parts[2]);
      // In the example s is 5 and the third number 9, so d is 2 and the right number 7. The
      // difference must be positive and even, as it spans two whole steps. The loop then refuses a
      // row whose later numbers do not follow that step.
      if (!s || !third || *third <= *s || (*third - *s) % 2) return nullptr;
      int d = (*third - *s) / 2;
      for (size_t i = 2; i < 5; ++i)
        if (number(parts[i]) != *s + static_cast<int>(i) * d) return nullptr;
      correct = *s + d;
      auto q = rules::sequenceQuestion(*s, d, fruitsAround(correct, *s, *s + 2 * d));
      practice = fillIn(q);
      answers = q.answers;
    } else if (w.size() == 5 && w[2] == "?" && w[3] == "=" && (w[1] == "+" || w[1] == "-")) {
      auto a = number(w[0]), c = number(w[4]);
      if (!a || !c) return nullptr;
      // "3 + ? = 8" gives 8 - 3 = 5, and "9 - ? = 4" gives 9 - 4 = 5.
      correct = w[1] == "+" ? *c - *a : *a - *c;
      if (correct < 0) return nullptr;
      auto q = w[1] == "+" ? rules::missingAddendQuestion(*a, *c, correct, fruitsAround(correct, correct - 5, correct + 5))
                           : rules::missingSubtrahendQuestion(*a, *c, correct, fruitsAround(correct, correct - 5, correct + 5));
      practice = fillIn(q);
      answers = q.answers;
    } else if (w.size() == 7 && w[2] == "?" && w[5] == "=" && (w[1] == "+" || w[1] == "-") && (w[3] == "+" || w[3] == "-")) {
      auto a = number(w[0]), c = number(w[4]), t = number(w[6]);
      if (!a || !c || !t) return nullptr;
      // t = a op1 b op2 c, so b = op1 (t - a - op2 c).
      int rest = *t - *a - (w[3] == "+" ? *c : -*c);
      // "4 + ? - 2 = 9" gives a rest of 9 - 4 + 2 = 7. "9 - ? + 2 = 5" gives 5 - 9 - 2 = -6, and
      // the minus before the gap turns it into 6.
      correct = w[1] == "+" ? rest : -rest;
      if (correct < 0) return nullptr;
      auto q = rules::missingMiddleQuestion(*a, w[1][0], correct, w[3][0], *c, *t,
                                            fruitsAround(correct, correct - 5, correct + 5));
      practice = fillIn(q);
      answers = q.answers;
    } else {
      return nullptr;
    }
  } else {
    // A sum as the clouds write it.
    std::vector<int> operands;
    std::vector<char> ops;
    std::string n;
    // Each sign closes the number gathered before it, and the last number is added after the loop:
    // "12+7-5" gives the operands 12, 7 and 5 with the signs + and -, so 14.
    for (char c : key) {
      if (c == '+' || c == '-') {
        operands.push_back(std::stoi(n));
        ops.push_back(c);
        n.clear();
      } else {
        n += c;
      }
    }
    operands.push_back(std::stoi(n));
    correct = rules::evaluate(operands, ops);
    if (correct < 0) return nullptr;
    practice = {{"text", key}, {"cloud", key}};
    answers = fruitsAround(correct, correct - 5, correct + 5);
  }
  return {{"target", "practice"}, {"answers", answers}, {"correctValue", correct}, {"practice", practice}, {"fact", key}};
}

}  // namespace tf
