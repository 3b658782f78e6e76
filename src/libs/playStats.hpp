#pragma once
// Progress figures kept for grown-ups, per level, in the record's "stats" key: right and
// wrong answers, right at the first try, the times to a right answer and the kinds of
// question missed. Pure record logic; the game feeds it from the answers it sees.
//
//   "stats": {"levels": {"3": {"right": 12, "wrong": 4, "firstTry": 10,
//                              "times": [2100, 900, ...],          // ms, the latest 200
//                              "missed": {"addition": 3},
//                              "open": {"screen": 2, "question": 3, "wrong": 1, "right": false}}}}
//
// "open" is the question place being answered. A play stopped after a right answer and
// resumed asks that place again; the repeat is not counted a second time.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tf::stats {

// The kinds of question, in the order the grown-ups' corner lists them (each question screen
// asks one, levelScreens/screenRows).
const std::vector<std::string>& kinds();

struct Place {
  int level = 0, screen = 0, question = 0;
};

constexpr size_t kMaxTimes = 200;
// Counts are read within 0..kMaxCount and times within 0..kMaxTimeMs (an hour): a damaged
// or hand-edited file cannot make a figure overflow or print wrong.
constexpr long long kMaxCount = 1000000000;
constexpr double kMaxTimeMs = 3600000;

// A question was put at a place; a new place starts a fresh open entry.
void questionShown(nlohmann::json& stats, const Place& place);
// One answer at a place. `ms`: time from the question to the answer, when known. Returns
// false when the answer was not counted (a right answer repeated after a resume).
bool answered(nlohmann::json& stats, const Place& place, const std::string& kind, bool right,
              std::optional<double> ms);
// A completed level closes its open place.
void levelCompleted(nlohmann::json& stats, int level);

// Stars of a completed play, as its result screen judged it: 3 for no wrong answer (a
// perfect score), 2 for up to three (good work), 1 for more (a try).
int starsFor(long long wrong);
// Keeps the best stars of a level ("stars" of its entry).
void recordStars(nlohmann::json& stats, int level, int stars);
// The best result of a level in a player's whole record, 0 to 3: its stars, and at least one
// for a level that an older record shows completed (a last score above 0).
int bestStars(const nlohmann::json& record, int level);

struct LevelFigures {
  long long right = 0, wrong = 0, firstTry = 0;
  std::optional<double> firstTryShare;   // 0..1; nothing before the first right answer
  std::optional<double> medianSeconds;   // nothing before the first timed right answer
  std::vector<std::pair<std::string, long long>> missed;  // most missed first, then kind order
};
LevelFigures figures(const nlohmann::json& stats, int level);

// A stats value as loaded: anything that is not a record of records is started afresh.
// Returns true when it had to be replaced.
bool repair(nlohmann::json& stats);
// Every level's list of times cut to the latest kMaxTimes in one step (a record as loaded).
// Returns true when a list was cut.
bool capTimes(nlohmann::json& stats);

// One field of a CSV row: quoted when needed; a field a spreadsheet would read as a
// formula (starting with = + - @, a tab or a return) is led by an apostrophe.
std::string csvField(const std::string& text);

struct PlayerFigures {
  int number = 1;
  std::string name;
  nlohmann::json stats;
};
// Every player's figures, one row per player and level played.
std::string csv(const std::vector<PlayerFigures>& players);

}  // namespace tf::stats
