// Players, figures and the grown-ups' corner, through the real program.
#include <algorithm>
#include <set>

#include "support/programRun.hpp"

using nlohmann::json;
using namespace tftest;  // the program's runs, traces and folders

namespace {

std::vector<std::string> bot(const RunFolder& d, int player, int level, const std::string& policy, int seed) {
  return {"--headless", "--sound",    "off",    "--data-dir",   d.path,   "--player",      std::to_string(player),
          "--seed",     std::to_string(seed), "--level", std::to_string(level), "--autoplay", policy};
}

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& more) {
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

// The gate of the corner answered, as the gate itself reports it, and the corner opened.
std::vector<json> openCorner(double t) {
  return {{{"t", t}, {"event", "on_parental_gate_solved"}, {"data", "pg_grownups"}},
          {{"t", t + 10},
           {"event", "show_overlay"},
           {"data", {{"sceneName", "scenes.scene_overlay_grownups"}, {"params", {{"parentalCategory", "pg_grownups"}}}}}}};
}

std::vector<json> keys(double t, const std::vector<std::string>& names) {
  std::vector<json> out;
  for (const auto& k : names) out.push_back({{"t", t += 300}, {"key", k}});
  return out;
}

// The program on d's records, headless and silent, for runMs of game time with the taps and keys
// of `lines` (written to t/name) and any `more` arguments; its exit status.
int scriptedRun(const RunFolder& d, const RunFolder& t, const std::string& name, const std::vector<json>& lines,
                const std::string& runMs, const std::vector<std::string>& more = {}) {
  std::vector<std::string> args = with({"--headless", "--sound", "off", "--data-dir", d.path, "--run-ms", runMs}, more);
  return runProgram(with(args, {"--input", tftest::writeInput(t, name, lines)}));
}

TEST(FamilyRun, TwoPlayersKeepTheirProgressApartThroughALevelEachAndASwitchMidLevel) {
  RunFolder d;
  ASSERT_EQ(runProgram(with(bot(d, 2, 3, "correct", 5), {"--autoplay-end", "quit", "--run-ms", "300000"})), 0);
  std::string two = readText(d / "databox_player2.json");
  ASSERT_GT(readJson(d / "databox_player2.json")["levels"]["3"]["scorePrevious"].get<int>(), 0);
  ASSERT_EQ(runProgram(with(bot(d, 1, 5, "correct", 6), {"--autoplay-end", "quit", "--run-ms", "300000"})), 0);
  json one = readJson(d / "databox_custom.json");
  EXPECT_GT(one["levels"]["5"]["scorePrevious"].get<int>(), 0);
  EXPECT_FALSE(one["levels"].contains("3"));
  EXPECT_EQ(readText(d / "databox_player2.json"), two);

  // Player 1 is in the middle of level 2 when player 2 takes over from the menu.
  RunFolder t;
  std::string trace = t / "trace.jsonl";
  ASSERT_EQ(runProgram(with(bot(d, 1, 2, "correct", 7), {"--autoplay-end", "quit", "--run-ms", "200000", "--trace", trace})), 0);
  auto full = readTrace(trace);
  int perLevel = countOf(full, "answer_correct");
  ASSERT_GE(perLevel, 6);
  double switchAt = 0;
  int seen = 0;
  for (const auto& e : full)
    if (e["name"] == "question_setvalues" && ++seen == 5) switchAt = e["t"].get<double>() + 100;
  ASSERT_GT(switchAt, 0);
  ASSERT_EQ(runProgram(with(bot(d, 1, 2, "correct", 7),
                            {"--run-ms", std::to_string(static_cast<long long>(switchAt) + 600), "--trace", trace,
                             "--input",
                             tftest::writeInput(t, "in.jsonl", {{{"t", switchAt}, {"event", "player_switch"}, {"data", 2}}})})),
            0);
  auto cut = readTrace(trace);
  int answeredBefore = countOf(cut, "answer_correct");
  EXPECT_EQ(answeredBefore, 4);
  one = readJson(d / "databox_custom.json");
  EXPECT_EQ(one["levels"]["2"]["countCorrect"], answeredBefore);
  EXPECT_GT(one["levels"]["2"]["score"].get<int>(), 0);
  EXPECT_GT(one["levels"]["5"]["scorePrevious"].get<int>(), 0);
  json p2 = readJson(d / "databox_player2.json");
  EXPECT_FALSE(p2["levels"].contains("2"));
  EXPECT_EQ(json::parse(two)["levels"], p2["levels"]);

  // Player 1 comes back later and finishes the level from where it was.
  ASSERT_EQ(runProgram(with(bot(d, 1, 2, "correct", 8), {"--autoplay-end", "quit", "--run-ms", "300000", "--trace", trace})), 0);
  EXPECT_EQ(countOf(readTrace(trace), "answer_correct"), perLevel - answeredBefore);
  EXPECT_GT(readJson(d / "databox_custom.json")["levels"]["2"]["scorePrevious"].get<int>(), 0);
}

TEST(FamilyRun, FiguresMatchTheTraceOfARandomPlayAndAResumedAnswerCountsOnce) {
  RunFolder d, t;
  std::string trace = t / "trace.jsonl";
  ASSERT_EQ(runProgram(with(bot(d, 1, 1, "random", 21), {"--autoplay-end", "quit", "--run-ms", "600000", "--trace", trace})), 0);
  auto events = readTrace(trace);
  int right = 0, wrong = 0, firstTry = 0;
  bool missedHere = false;
  for (const auto& e : events) {
    if (e["name"] == "answer_wrong") ++wrong, missedHere = true;
    if (e["name"] == "answer_correct") {
      ++right;
      if (!missedHere) ++firstTry;
      missedHere = false;
    }
  }
  ASSERT_GT(wrong, 0);
  json level = readJson(d / "databox_custom.json")["stats"]["levels"]["1"];
  EXPECT_EQ(level["right"], right);
  EXPECT_EQ(level["wrong"], wrong);
  EXPECT_EQ(level.value("firstTry", 0), firstTry);
  int missed = 0;
  for (auto& [kind, n] : level["missed"].items()) missed += n.get<int>();
  EXPECT_EQ(missed, wrong);
  EXPECT_EQ(level["times"].size(), static_cast<size_t>(right));

  // A play stopped just after a right answer, before the next question was saved, asks
  // that question again when resumed; the figures count it once.
  RunFolder d2;
  ASSERT_EQ(runProgram(with(bot(d2, 1, 2, "correct", 9), {"--autoplay-end", "quit", "--run-ms", "300000", "--trace", trace})), 0);
  auto whole = readTrace(trace);
  int questions = countOf(whole, "answer_correct");
  double secondRight = 0;
  int n = 0;
  for (const auto& e : whole)
    if (e["name"] == "answer_correct" && ++n == 2) secondRight = e["t"].get<double>();
  RunFolder d3;
  ASSERT_EQ(runProgram(with(bot(d3, 1, 2, "correct", 9), {"--run-ms", std::to_string(static_cast<long long>(secondRight) + 20)})), 0);
  ASSERT_EQ(readJson(d3 / "databox_custom.json")["stats"]["levels"]["2"]["right"], 2);
  ASSERT_EQ(runProgram(with(bot(d3, 1, 2, "correct", 10), {"--autoplay-end", "quit", "--run-ms", "300000", "--trace", trace})), 0);
  EXPECT_EQ(countOf(readTrace(trace), "answer_correct"), questions - 1);  // the second one again, and the rest
  EXPECT_EQ(readJson(d3 / "databox_custom.json")["stats"]["levels"]["2"]["right"], questions);
}

// Every question shown and answered is one showing of a fact, on the day the run goes by,
// whatever number of taps it took; two days of play keep both days.
TEST(FamilyRun, EachQuestionAnsweredIsOneShowingOfItsFactOnTheRunsDay) {
  RunFolder d, t;
  std::string trace = t / "trace.jsonl";
  long long answered = 0;
  for (const char* day : {"2026-12-24", "2026-12-26"}) {
    ASSERT_EQ(runProgram(with(bot(d, 1, 1, "random", 71), {"--today", day, "--autoplay-end", "quit", "--run-ms", "600000",
                                                         "--trace", trace})),
              0);
    bool open = false;
    for (const auto& e : readTrace(trace)) {
      if (e["name"] == "question_setvalues") open = true;
      if ((e["name"] == "answer_correct" || e["name"] == "answer_wrong") && open) {
        ++answered;
        open = false;
      }
    }
  }
  json facts = readJson(d / "databox_custom.json")["stats"]["facts"];
  ASSERT_GT(facts.size(), 5u);
  long long shown = 0;
  std::set<std::string> days;
  for (auto& [key, f] : facts.items()) {
    shown += static_cast<long long>(f["tries"].size()) + (f.contains("older") ? f["older"][0].get<long long>() : 0);
    for (const auto& tr : f["tries"]) days.insert(tr[0].get<std::string>());
  }
  EXPECT_EQ(shown, answered);
  EXPECT_EQ(days, (std::set<std::string>{"2026-12-24", "2026-12-26"}));
  // A date that does not exist is refused before the game starts.
  EXPECT_EQ(runProgram({"--headless", "--data-dir", d.path, "--today", "2026-02-30", "--run-ms", "10"}), 2);
}

// The corner's time is the child's: from the question on screen to the tap, not to the end
// of the spoken number and the pop that follow it (sound on, so that these take time).
TEST(FamilyRun, TimesRunFromTheQuestionToTheTapAsTraced) {
  RunFolder d, t;
  std::string trace = t / "trace.jsonl";
  auto args = bot(d, 1, 2, "random", 17);
  args[2] = "on";
  ASSERT_EQ(runProgram(with(args, {"--autoplay-end", "quit", "--run-ms", "300000", "--trace", trace})), 0);
  // The touches the swipe detector saw are the witness of each tap.
  std::vector<long long> expected;
  double questionAt = -1, tapAt = -1, slowest = 0;
  for (const auto& e : readTrace(trace)) {
    double at = e["t"].get<double>();
    if (e["name"] == "question_setvalues") questionAt = at, tapAt = -1;
    if (e["name"] == "touch end no swipe" && questionAt >= 0 && tapAt < 0) tapAt = at;
    if (e["name"] == "answer_wrong") tapAt = -1;  // the next tap answers the same question
    if (e["name"] == "answer_correct") {
      ASSERT_GE(tapAt, questionAt);
      expected.push_back(std::llround(tapAt - questionAt));
      slowest = std::max(slowest, at - tapAt);
      tapAt = -1;
    }
  }
  ASSERT_GE(expected.size(), 6u);
  ASSERT_GT(slowest, 500);  // the answer counts well after the tap
  json level = readJson(d / "databox_custom.json")["stats"]["levels"]["2"];
  ASSERT_EQ(level["times"].size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(level["times"][i].get<double>(), static_cast<double>(expected[i]), 1) << "answer " << i + 1;
}

// "+ add" puts the cursor in the new child's name: what is typed next is the name.
TEST(FamilyRun, ANewPlayersNameIsTypedRightAfterAdding) {
  RunFolder d, t;
  auto lines = openCorner(1500);
  lines.push_back({{"t", 2000}, {"key", "2"}});
  lines.push_back({{"t", 2300}, {"text", "Ann"}});
  lines.push_back({{"t", 2600}, {"submit", true}});
  ASSERT_EQ(scriptedRun(d, t, "in.jsonl", lines, "3500"), 0);
  EXPECT_EQ(readJson(d / "databox_player2.json")["player"]["name"], "Ann");
}

TEST(FamilyRun, RelaxedPlayScoresExactlyAHundredPerRightAnswer) {
  RunFolder d, t;
  std::string trace = t / "trace.jsonl";
  json record = {{"grownups", {{"relaxed", true}, {"readAll", false}, {"nearChoices", false}, {"practise", false}}}};
  std::ofstream(d / "databox_custom.json") << record.dump();
  ASSERT_EQ(runProgram(with(bot(d, 1, 4, "random", 33), {"--autoplay-end", "quit", "--run-ms", "600000", "--trace", trace})), 0);
  auto events = readTrace(trace);
  int right = countOf(events, "answer_correct");
  ASSERT_GT(countOf(events, "answer_wrong"), 0);
  json saved = readJson(d / "databox_custom.json");
  EXPECT_EQ(saved["levels"]["4"]["scorePrevious"], 100 * right);
  // Every score the header was told about is a whole hundred per right answer so far.
  for (const auto& e : events)
    if (e["name"] == "score_updated") {
      EXPECT_EQ(e["data"]["score"], 100 * e["data"]["countCorrect"].get<int>());
    }
}

TEST(FamilyRun, TheCornerSavesEveryPlayersFiguresAsCsvFromTheKeyboard) {
  RunFolder d;
  ASSERT_EQ(runProgram(with(bot(d, 1, 2, "random", 41), {"--autoplay-end", "quit", "--run-ms", "300000"})), 0);
  ASSERT_EQ(runProgram(with(bot(d, 3, 6, "correct", 42), {"--autoplay-end", "quit", "--run-ms", "300000"})), 0);
  auto lines = openCorner(1500);
  for (auto& k : keys(1600, {"c"})) lines.push_back(k);
  RunFolder t;
  ASSERT_EQ(scriptedRun(d, t, "in.jsonl", lines, "4000"), 0);
  std::string csv = readText(d / "tallyfruit_progress.csv");
  ASSERT_FALSE(csv.empty());
  EXPECT_EQ(csv.rfind("player,name,level,right,wrong,first_try,", 0), 0u);
  EXPECT_NE(csv.find("\n1,Player 1,2,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\n3,Player 3,6,9,0,9,100,"), std::string::npos) << csv;
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3);
  // Beside it, a row per player and fact: as many as the records hold, with the figures of each.
  std::string factsCsv = readText(d / "tallyfruit_facts.csv");
  EXPECT_EQ(factsCsv.rfind("player,name,fact,kind,level,box,due,shown,right_first_time,last_shown\n", 0), 0u);
  size_t held = readJson(d / "databox_custom.json")["stats"]["facts"].size() +
                readJson(d / "databox_player3.json")["stats"]["facts"].size();
  ASSERT_GT(held, 10u);
  EXPECT_EQ(static_cast<size_t>(std::count(factsCsv.begin(), factsCsv.end(), '\n')), held + 1);
  EXPECT_NE(factsCsv.find("\n3,Player 3,"), std::string::npos);
  EXPECT_EQ(factsCsv.find(",,"), std::string::npos) << "every field filled";
}

TEST(FamilyRun, StartingOverFromTheCornerOrTheResetPromptCanBeUndoneOnce) {
  RunFolder d;
  ASSERT_EQ(runProgram(with(bot(d, 1, 3, "correct", 51), {"--autoplay-end", "quit", "--run-ms", "300000"})), 0);
  json before = readJson(d / "databox_custom.json");
  ASSERT_GT(before["levels"]["3"]["scorePrevious"].get<int>(), 0);
  RunFolder t;
  auto lines = openCorner(1500);
  for (auto& k : keys(1600, {"o", "return"})) lines.push_back(k);
  ASSERT_EQ(scriptedRun(d, t, "in.jsonl", lines, "3500"), 0);
  json cleared = readJson(d / "databox_custom.json");
  EXPECT_EQ(cleared["levels"], json::object());
  EXPECT_FALSE(cleared.contains("stats"));
  json kept = readJson(d / "databox_custom.json.undo");
  EXPECT_EQ(kept["levels"], before["levels"]);
  EXPECT_EQ(kept["stats"], before["stats"]);
  EXPECT_EQ(kept["topScores"], before["topScores"]);

  lines = openCorner(1500);
  for (auto& k : keys(1600, {"u", "u"})) lines.push_back(k);
  ASSERT_EQ(scriptedRun(d, t, "in2.jsonl", lines, "3500"), 0);
  EXPECT_EQ(readJson(d / "databox_custom.json")["levels"], before["levels"]);
  EXPECT_EQ(readJson(d / "databox_custom.json")["stats"], before["stats"]);
  EXPECT_FALSE(std::filesystem::exists(d / "databox_custom.json.undo"));

  // The reset prompt's "Start New Game" keeps the record it replaces the same way.
  lines = {{{"t", 1500}, {"event", "reset_game"}, {"data", json::object()}}};
  for (auto& l : openCorner(2500)) lines.push_back(l);
  for (auto& k : keys(2600, {"u"})) lines.push_back(k);
  ASSERT_EQ(scriptedRun(d, t, "in3.jsonl", lines, "4500"), 0);
  EXPECT_EQ(readJson(d / "databox_custom.json")["levels"], before["levels"]);
}

TEST(FamilyRun, PlayerOptionIsCheckedAndAnUnknownPlayerExitsWithStatusTwo) {
  for (std::string bad : {"0", "5", "two", ""}) EXPECT_EQ(runProgram({"--headless", "--player", bad}), 2) << bad;
  RunFolder d;
  EXPECT_EQ(runProgram({"--headless", "--data-dir", d.path, "--player", "4", "--run-ms", "500"}), 0);
  EXPECT_TRUE(std::filesystem::exists(d / "databox_player4.json"));
  EXPECT_FALSE(std::filesystem::exists(d / "databox_custom.json"));
}

}  // namespace

namespace {

TEST(FamilyRun, TheMenuAndThePlayersRowAreReachedByKeyboard) {
  RunFolder d, t;
  std::ofstream(d / "databox_player2.json") << json{{"player", {{"name", "Bo"}, {"fruit", "apple"}}}}.dump();
  // m opens the menu; six steps down reach "Players" (share, home, start, high scores, more
  // games, players); return opens the row; 2 picks Bo.
  std::vector<std::string> names = {"m", "down", "down", "down", "down", "down", "down", "return", "2"};
  std::vector<json> lines;
  double at = 1500;
  for (const auto& k : names) lines.push_back({{"t", at += 500}, {"key", k}});
  std::string trace = t / "trace.jsonl";
  ASSERT_EQ(scriptedRun(d, t, "in.jsonl", lines, "8000", {"--trace", trace}), 0);
  auto events = readTrace(trace);
  auto shown = std::find_if(events.begin(), events.end(), [](const json& e) {
    return e["name"] == "show_overlay" && e["data"]["sceneName"] == "scenes.scene_overlay_players";
  });
  EXPECT_NE(shown, events.end());
  auto changed = std::find_if(events.begin(), events.end(), [](const json& e) { return e["name"] == "player_changed"; });
  ASSERT_NE(changed, events.end());
  EXPECT_EQ((*changed)["data"], 2);
  // Bo's record is now a whole record of its own; his name is kept.
  json bo = readJson(d / "databox_player2.json");
  EXPECT_EQ(bo["player"]["name"], "Bo");
  EXPECT_TRUE(bo.contains("levels"));

  // The device remembers who was picked: the next start plays as Bo, --player overrides it.
  ASSERT_EQ(runProgram({"--headless", "--sound", "off", "--data-dir", d.path, "--level", "4", "--run-ms", "3000"}), 0);
  EXPECT_EQ(readJson(d / "databox_player2.json")["currentLevelId"], 4);
  ASSERT_EQ(runProgram({"--headless", "--sound", "off", "--data-dir", d.path, "--player", "1", "--level", "6", "--run-ms",
                        "3000"}),
            0);
  EXPECT_EQ(readJson(d / "databox_custom.json")["currentLevelId"], 6);
  EXPECT_EQ(readJson(d / "databox_player2.json")["currentLevelId"], 4);
  // A remembered player whose record has gone plays as player 1.
  std::filesystem::remove(d / "databox_player2.json");
  ASSERT_EQ(runProgram({"--headless", "--sound", "off", "--data-dir", d.path, "--level", "7", "--run-ms", "3000"}), 0);
  EXPECT_EQ(readJson(d / "databox_custom.json")["currentLevelId"], 7);
  EXPECT_FALSE(std::filesystem::exists(d / "databox_player2.json"));
}

TEST(FamilyRun, TheCornerStandsBehindItsOwnGate) {
  RunFolder d, t;
  std::string trace = t / "trace.jsonl";
  std::vector<json> lines = {{{"t", 1500},
                              {"event", "show_overlay"},
                              {"data",
                               {{"sceneName", "scenes.scene_overlay_grownups"},
                                {"params", {{"parentalCategory", "pg_grownups"}}}}}},
                             // A solved gate of another kind does not open it.
                             {{"t", 2500}, {"event", "on_parental_gate_solved"}, {"data", "pg_external_links"}},
                             {{"t", 3000}, {"key", "c"}}};
  ASSERT_EQ(scriptedRun(d, t, "in.jsonl", lines, "4000", {"--trace", trace}), 0);
  int gates = 0;
  for (const auto& e : readTrace(trace))
    if (e["name"] == "show_overlay" && e["data"]["sceneName"] == "scenes.scene_overlay_parental") {
      ++gates;
      EXPECT_EQ(e["data"]["params"]["parentalCategory"], "pg_grownups");
    }
  EXPECT_GE(gates, 1);
  // Had the corner opened, "c" would have saved the figures.
  EXPECT_FALSE(std::filesystem::exists(d / "tallyfruit_progress.csv"));
}

}  // namespace

TEST(FamilyRun, TheSettingsPageSwitchesHintsWithItsKey) {
  RunFolder d;
  for (bool expected : {true, false}) {
    RunFolder t;
    auto lines = openCorner(1500);
    for (auto& k : keys(1600, {"s", "t"})) lines.push_back(k);
    ASSERT_EQ(scriptedRun(d, t, "in.jsonl", lines, "3500"), 0);
    json g = readJson(d / "databox_custom.json")["grownups"];
    EXPECT_EQ(g["hints"], expected);
    for (const char* other : {"relaxed", "readAll", "nearChoices", "practise"}) EXPECT_EQ(g[other], false) << other;
  }
}
