#pragma once
// Facts remembered across days, per player, in the record's "stats" key beside the level
// figures. Every question asked is a fact: "7+5", "13-4", "3+4-2", "before 13" (the number
// before 13), "after 12", "count 7", "12 + ? = 30", and a row with its step
// "5, ?, 9, 11, 13". Pure record logic; the game feeds it from the questions it shows.
//
//   "stats": {"facts": {"7+5": {"level": 2, "box": 2, "due": "2026-12-28",
//                               "tries": [["2026-12-26", true], ["2026-12-27", false]],
//                               "older": [4, 3]}},
//             "foldedFacts": {"addition": [40, 31]}}
//
// "tries" are the latest showings, each with its day and whether the first tap was right;
// older showings are folded into "older" (shown, right first time). Beyond kMaxFacts the
// facts shown longest ago are folded into "foldedFacts", per kind.
//
// Strength is a Leitner box from 1 to 4. A new fact starts in box 2 after a right first
// tap and in box 1 after a miss. Later, a right first tap on a fact that is due moves it up
// one box (a right tap before it is due leaves it where it is), and a miss moves it down
// one. A fact is due again 1, 2, 4 or 8 days (box 1 to 4) after the showing that set its box.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "libs/levelCount.hpp"

namespace tf::facts {

// A day as the number of days since 1970-01-01.
using Day = int;
// "2026-12-26" -> its day; nothing for anything else (a date that does not exist included).
std::optional<Day> parseDate(const std::string& text);
std::string dateText(Day day);
// The day the game goes by: the one set (--today), else the local day of the game's clock
// (the calendar's, or a seeded run's fixed clock).
void setToday(std::optional<Day> day);
Day today();

constexpr size_t kMaxFacts = 2000;
constexpr size_t kMaxTries = 5;
constexpr size_t kMaxKeyLength = 40;
constexpr int kMaxBox = 4;
int intervalDays(int box);

// The kind of a fact, one of stats::kinds(); "" for a key that is no fact.
std::string kindOf(const std::string& key);

// The fact a "question_setvalues" payload asks ("fact" when it names one, else worked out
// from the screen and what it shows); "" when it is no fact.
std::string keyOf(const nlohmann::json& values);

struct Try {
  Day day = 0;
  bool right = false;
  bool operator==(const Try&) const = default;
};

struct Fact {
  std::string key, kind;
  int level = kLevelCount;  // the level it was last shown on
  int box = 1;
  Day due = 0;
  std::vector<Try> tries;                  // oldest first, at most kMaxTries
  long long olderShown = 0, olderRight = 0;  // folded showings
  long long shown() const { return olderShown + static_cast<long long>(tries.size()); }
  long long right() const;
  Day last() const { return tries.empty() ? due - intervalDays(box) : tries.back().day; }
};

// One showing of a fact on `day`, shown on `level`: whether its first tap was right.
// Returns false for a key that is no fact.
bool record(nlohmann::json& stats, const std::string& key, int level, bool rightFirst, Day day);

// Every fact as stored, read within range (a hand-edited entry reads sanely); keys in order.
std::vector<Fact> all(const nlohmann::json& stats);
std::optional<Fact> find(const nlohmann::json& stats, const std::string& key);
// Weakest first: the lower box, then the lower share right first time, then the earlier
// due day, then the key.
bool weaker(const Fact& a, const Fact& b);
// The facts due by `day` of the given kinds, shown on levels up to `maxLevel`, weakest first.
std::vector<Fact> due(const nlohmann::json& stats, const std::vector<std::string>& kinds, int maxLevel, Day day);

// The facts of a record as loaded, put back in the form they are saved in: entries that are
// not facts are dropped, fields out of range clamped, long lists folded, and beyond
// kMaxFacts the facts shown longest ago folded away. Returns what was mended ("" when
// nothing was).
std::string mend(nlohmann::json& stats);

// ---- the grown-up's next step ----

// Topics are finer than kinds, in the words a parent reads: "addWithin10" is "Adding
// within 10", "addAcross10" "Adding across ten" and so on (strings "step.topic.<name>").
const std::vector<std::string>& topics();
std::string topicOf(const std::string& key);

struct TopicFigures {
  std::string topic;
  long long shown = 0, right = 0;      // showings in the last kRecentDays
  double strength = 0;                 // mean box of its facts shown then
  Day last = 0;                        // latest showing
  std::vector<std::string> examples;   // two or three of its facts, weakest first
};

// The rule: only showings of the last kRecentDays count. A topic goes well with at least
// kMinShown showings, at least kGoodShare of them right first time and a mean box of 2 or
// more; the best of these is the one with the highest share, then the most showings. The
// topic to practise is one with at least kMinPractise showings and less than kGoodShare
// right first time or a mean box under 2: the lowest share first, then the lower mean box,
// then the one shown most lately; its examples are its weakest facts shown then.
constexpr int kRecentDays = 28;
constexpr long long kMinShown = 5, kMinPractise = 3;
constexpr double kGoodShare = 0.8;
constexpr size_t kExamples = 3;

struct NextStep {
  bool anyFacts = false;                // anything shown in the last kRecentDays
  std::optional<TopicFigures> goesWell;
  std::optional<TopicFigures> practise;
};
NextStep nextStep(const nlohmann::json& stats, Day day);

// ---- the second CSV file ----

struct PlayerFacts {
  int number = 1;
  std::string name;
  nlohmann::json stats;
};
// One row per player and fact: player, name, fact, kind, level, box, due, shown,
// right first time, last shown.
std::string csv(const std::vector<PlayerFacts>& players);

}  // namespace tf::facts
