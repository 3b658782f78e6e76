// Hints after a wrong tap through the real program: levels 1 to 8 played by a bot that taps
// wrong fruits first, with the player's "hints" setting on and off.
#include <algorithm>
#include <map>
#include <set>

#include "support/programRun.hpp"

using nlohmann::json;
using tftest::readTrace;
using tftest::RunFolder;
using tftest::runProgram;

namespace {

// Runs the program headless with a seeded bot and returns its trace, which the tests walk event by
// event. With hints on, one long run through the levels is followed by counters that restart at
// each right answer; with hints off, each wrong answer must lead straight to a new question. A
// third run checks which voice files a French player hears. The order of the trace lines matters
// throughout, since each event is judged by those before it.
std::vector<json> play(const json& grownups, int level, const std::string& end, double ms,
                       const std::vector<std::string>& extra = {}) {
  RunFolder d, t;
  // Null means no record file at all, which is how the default is tested. The temporary stream
  // closes at the end of the statement, so the file is complete before the program starts.
  if (!grownups.is_null()) std::ofstream(d / "databox_custom.json") << json{{"grownups", grownups}}.dump();
  std::string trace = t / "trace.jsonl";
  std::vector<std::string> args = {"--headless", "--sound", "on", "--data-dir", d.path, "--seed", "9", "--level",
                                   std::to_string(level), "--autoplay", "wrong", "--autoplay-end", end, "--run-ms",
                                   std::to_string(static_cast<long long>(ms)), "--trace", trace};
  args.insert(args.end(), extra.begin(), extra.end());
  EXPECT_EQ(runProgram(args), 0);
  return readTrace(trace);
}

// The hint kind a screen must show, or empty when the screen alone does not settle it and the
// caller skips the check: "level3ScreenC" gives "sequence", "level2ScreenC" gives "".
std::string kindFor(const std::string& screen) {
  if (screen == "level1ScreenA") return "count";
  if (screen == "level1ScreenB") return "numberLine";
  if (screen.back() == 'C' && screen != "level2ScreenC" && screen != "level4ScreenC" && screen != "level6ScreenC")
    return "sequence";
  return "";  // ten-frames or the number line, by the size of the numbers
}

}  // namespace

TEST(HintsRun, AWrongTapKeepsTheQuestionWithOneHintAndTheUsualPenaltyOnEveryLevel) {
  auto trace = play({{"hints", true}}, 1, "next", 1500000);
  std::set<std::string> kinds, screens;
  std::set<int> levels;
  // For each question wrongHere goes 0, 1, 2, and hintsHere goes 0, 1 when the hint is shown, 2
  // when it is spoken; the right answer resets both. A lastScore of -1 means no score seen yet.
  int questions = 0, wrongHere = 0, hintsHere = 0, lastScore = -1;
  std::string screen;
  bool ended = false;
  for (const auto& e : trace) {
    const std::string name = e["name"];
    // Whatever follows the end of level 8 is left out, so it cannot add to the question count.
    if (ended) break;
    if (name == "question_setvalues") {
      screen = e["data"]["target"];
      screens.insert(screen);
      ++questions;
      EXPECT_EQ(wrongHere, 0) << "a new question before the last one was answered, on " << screen;
    } else if (name == "answer_wrong") {
      ++wrongHere;
      EXPECT_LE(wrongHere, 2) << "a greyed fruit was taken on " << screen;
    } else if (name == "hint_shown") {
      ++hintsHere;
      EXPECT_EQ(wrongHere, 1) << "the hint comes with the first wrong tap, once";
      EXPECT_EQ(e["data"]["target"], screen);
      std::string kind = e["data"]["kind"];
      kinds.insert(kind);
      if (!kindFor(screen).empty()) {
        EXPECT_EQ(kind, kindFor(screen)) << screen;
      }
    } else if (name == "sound" && hintsHere == 1 && wrongHere == 1) {
      // Counts only between the first and second wrong taps; a hint spoken later leaves hintsHere
      // at 1 and fails at the right answer.
      std::string key = e["data"]["key"];
      if (key.rfind("hint_", 0) == 0) {
        EXPECT_EQ(e["data"]["file"], "voiceovers/human/" + key + ".mp3");
        hintsHere = 2;  // said once
      }
    } else if (name == "score_updated") {
      int score = e["data"]["score"];
      // The penalty stays: a wrong tap takes 100 points (not below 0).
      if (wrongHere > 0 && lastScore >= 0 && score <= lastScore) {
        // From 250 the score must fall to 150, from 60 to 0. A rise is not checked here.
        EXPECT_EQ(score, std::max(0, lastScore - 100));
      }
      lastScore = score;
    } else if (name == "answer_correct") {
      EXPECT_EQ(wrongHere, 2) << "the bot taps both wrong fruits first, then the right one is all that is left";
      EXPECT_EQ(hintsHere, 2) << "one hint, spoken, on " << screen;
      wrongHere = hintsHere = 0;
    } else if (name == "level_completed") {
      int level = e["data"]["levelId"];
      levels.insert(level);
      ended = level == 8;
    }
  }
  EXPECT_EQ(levels, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(screens.size(), 24u);
  // 21 + 27 + 14 = 62; asking a question again after a wrong tap would push the count above this.
  EXPECT_EQ(questions, 3 * 7 + 3 * 9 + 2 * 7) << "each question shown once, its hint kept until it was answered";
  EXPECT_EQ(kinds, (std::set<std::string>{"tenFrame", "numberLine", "count", "sequence"}));
}

TEST(HintsRun, OffByDefaultAWrongTapBringsANewQuestionAndNoHint) {
  // No record, an explicit false, and the number 1, which must not pass for true.
  for (const json& grownups : {json(), json{{"hints", false}}, json{{"hints", 1}}}) {
    auto trace = play(grownups, 2, "quit", 120000);
    int wrong = 0;
    for (size_t i = 0; i < trace.size(); ++i) {
      EXPECT_NE(trace[i]["name"], "hint_shown") << grownups.dump();
      if (trace[i]["name"] != "answer_wrong") continue;
      ++wrong;
      // Skips the score and sound lines that the wrong tap itself brings, to reach the next real
      // event.
      size_t j = i + 1;
      while (j < trace.size() && (trace[j]["name"] == "score_updated" || trace[j]["name"] == "sound")) ++j;
      ASSERT_LT(j, trace.size());
      EXPECT_EQ(trace[j]["name"], "question_setvalues") << "a new question at once, as the game always did";
      // Equal times show that the new question comes in the same instant, with no pause.
      EXPECT_EQ(trace[j]["t"], trace[i]["t"]);
    }
    // Without enough wrong taps the loop above would pass having checked little or nothing.
    EXPECT_GT(wrong, 5) << grownups.dump();
  }
}

TEST(HintsRun, TheHintIsSaidInThePlayersLanguage) {
  auto trace = play({{"hints", true}}, 3, "quit", 40000, {"--lang", "fr"});
  int said = 0;
  for (const auto& e : trace)
    if (e["name"] == "sound" && e["data"]["key"].get<std::string>().rfind("hint_", 0) == 0) {
      // rfind from position 0 matches only at the start, so this tests the path's prefix.
      EXPECT_EQ(e["data"]["file"].get<std::string>().rfind("lang/fr/voiceovers/human/hint_", 0), 0u) << e.dump();
      ++said;
    }
  EXPECT_GE(said, 2);
}
