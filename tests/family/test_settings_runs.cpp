// The grown-ups' settings that change play, through the real program and the rules.
#include <algorithm>
#include <set>

#include "levelScreens/questionRules.hpp"
#include "libs/tableUtils.hpp"
#include "support/programRun.hpp"

using nlohmann::json;
using namespace tftest;  // the program's runs, traces and folders

namespace {

void writeSettings(const RunFolder& d, const json& grownups) {
  std::ofstream(d / "databox_custom.json") << json{{"grownups", grownups}}.dump();
}

std::vector<json> playAll(const RunFolder& d, int seed, int level, const std::string& end, double ms) {
  RunFolder t;
  std::string trace = t / "trace.jsonl";
  EXPECT_EQ(runProgram({"--headless", "--sound", "on", "--data-dir", d.path, "--seed", std::to_string(seed), "--level",
                        std::to_string(level), "--autoplay", "correct", "--autoplay-end", end, "--run-ms",
                        std::to_string(static_cast<long long>(ms)), "--trace", trace}),
            0);
  return readTrace(trace);
}

TEST(SettingsRules, NearChoicesStayWithinThreeDifferentAndNotNegative) {
  tf::tableUtils().seed(17);
  for (int correct = 0; correct <= 200; ++correct) {
    for (int draw = 0; draw < 40; ++draw) {
      std::vector<int> before = {correct + 50, correct + 60, correct + 70};
      size_t at = static_cast<size_t>(draw % 3);
      before[at] = correct;
      auto after = tf::rules::nearChoices(before, correct);
      ASSERT_EQ(after.size(), 3u);
      EXPECT_EQ(after[at], correct);
      EXPECT_EQ(std::set<int>(after.begin(), after.end()).size(), 3u);
      for (int v : after) {
        EXPECT_GE(v, 0);
        EXPECT_LE(std::abs(v - correct), 3);
      }
    }
  }
  // Without the correct value among them, the answers are left alone.
  EXPECT_EQ(tf::rules::nearChoices({1, 2, 3}, 9), (std::vector<int>{1, 2, 3}));
}

TEST(SettingsRun, HarderChoicesPutEveryAnswerWithinThreeOfTheRightOneOnEveryLevel) {
  for (int seed : {3, 101}) {
    RunFolder d;
    writeSettings(d, {{"nearChoices", true}});
    auto trace = playAll(d, seed, 1, "next", 2400000);
    std::set<std::string> screens;
    int questions = 0, largestIsRight = 0;
    for (const auto& e : trace) {
      if (e["name"] != "question_setvalues") continue;
      ++questions;
      screens.insert(e["data"]["target"].get<std::string>());
      int c = e["data"]["correctValue"];
      auto answers = e["data"]["answers"].get<std::vector<int>>();
      ASSERT_EQ(std::set<int>(answers.begin(), answers.end()).size(), 3u) << e.dump();
      for (int v : answers) {
        EXPECT_GE(v, 0) << e.dump();
        EXPECT_LE(std::abs(v - c), 3) << e.dump();
      }
      largestIsRight += *std::max_element(answers.begin(), answers.end()) == c;
    }
    EXPECT_EQ(screens.size(), 24u) << "every screen of the eight levels was asked";
    // Today the largest fruit is always right on several screens; here it no longer is.
    EXPECT_LT(largestIsRight, questions * 2 / 3);
  }
  // Off by default: the usual wide answers come back.
  RunFolder plain;
  bool wide = false;
  for (const auto& e : playAll(plain, 3, 3, "quit", 300000))
    if (e["name"] == "question_setvalues")
      for (int v : e["data"]["answers"].get<std::vector<int>>()) wide = wide || std::abs(v - e["data"]["correctValue"].get<int>()) > 3;
  EXPECT_TRUE(wide);
}

// Duration of one voice file from the manifest, in ms.
double lengthOf(const json& sounds, const std::string& key) {
  std::string rel = key.rfind("sentence_", 0) == 0 ? "voiceovers/sentence/" + key.substr(9) + ".mp3"
                                                     : "voiceovers/numbers/" + key + ".mp3";
  return sounds.contains(rel) ? sounds[rel]["duration"].get<double>() * 1000 : 1e9;
}

// Words a listener hears in one item of a sentence: "27" is "twenty seven", "plus" is one.
int wordsHeard(const std::string& item) {
  if (item.empty() || item.find_first_not_of("0123456789") != std::string::npos) return 1;
  int n = std::stoi(item);
  int words = n >= 100 ? 2 : 0;  // "one hundred"
  n %= 100;
  if (n > 0 || words == 0) words += n > 20 && n % 10 ? 2 : 1;
  return words;
}

TEST(SettingsRun, ReadEveryQuestionAloudSpeaksTheFillInSentencesPartByPartAtAPaceToFollow) {
  EXPECT_EQ(wordsHeard("27") + wordsHeard("what") + wordsHeard("120") + wordsHeard("6") + wordsHeard("100"), 9);
  json sounds = readJson(std::string(TALLYFRUIT_SOURCE_ASSETS) + "/manifest.json")["sounds"];
  ASSERT_TRUE(sounds.is_object());
  std::vector<double> paces;
  for (int level : {1, 3, 5, 7, 8}) {
    RunFolder d;
    writeSettings(d, {{"readAll", true}});
    auto trace = playAll(d, 40 + level, level, "quit", 400000);
    std::string screen = "level" + std::to_string(level) + "ScreenC";
    int read = 0;
    for (size_t i = 0; i < trace.size(); ++i) {
      if (trace[i]["name"] != "question_setvalues" || trace[i]["data"]["target"] != screen) continue;
      int correct = trace[i]["data"]["correctValue"];
      std::vector<std::string> words;
      double first = -1, endOfLast = 0;
      int heard = 0;
      for (size_t j = i + 1; j < trace.size() && trace[j]["name"] != "answer_correct"; ++j) {
        if (trace[j]["name"] != "sound") continue;
        std::string key = trace[j]["data"]["key"];
        if (key.rfind("sentence_", 0) != 0) continue;
        double t = trace[j]["t"];
        if (first < 0) first = t;
        else {
          // A breath between two parts: "six" and "equals" must not run into "sixty".
          EXPECT_GE(t - endOfLast, 150) << screen << " before " << key;
          EXPECT_LE(t - endOfLast, 250) << screen << " before " << key;
        }
        endOfLast = t + lengthOf(sounds, key);
        words.push_back(key.substr(9));
        heard += wordsHeard(words.back());
      }
      ASSERT_FALSE(words.empty()) << screen << " was not read";
      ++read;
      paces.push_back(60000.0 * heard / (endOfLast - first));
      auto n = [&](size_t k) { return std::stoi(words.at(k)); };
      auto sign = [&](size_t k) { return words.at(k) == "minus" ? -1 : 1; };
      if (level == 1) {  // s, what, s + 2d, s + 3d, s + 4d
        ASSERT_EQ(words.size(), 5u);
        EXPECT_EQ(words[1], "what");
        EXPECT_EQ(n(2) - n(0), 2 * (correct - n(0)));
        EXPECT_EQ(n(4) - n(3), correct - n(0));
      } else if (level == 3 || level == 5) {  // a + what = c, m - what = r
        ASSERT_EQ(words.size(), 5u);
        EXPECT_EQ(words[2], "what");
        EXPECT_EQ(words[3], "equals");
        EXPECT_EQ(n(0) + sign(1) * correct, n(4));
      } else {  // a op what op c = t
        ASSERT_EQ(words.size(), 7u);
        EXPECT_EQ(words[2], "what");
        EXPECT_EQ(words[5], "equals");
        EXPECT_EQ(n(0) + sign(1) * correct + sign(3) * n(4), n(6));
      }
    }
    EXPECT_GE(read, 1) << screen;
  }
  // 130 to 150 words a minute, the breaths included: slower than the rush of one run-on
  // sentence, quicker than the questions' single words. No sentence far from that.
  std::sort(paces.begin(), paces.end());
  ASSERT_GE(paces.size(), 5u);
  double median = paces[paces.size() / 2];
  EXPECT_GE(median, 130);
  EXPECT_LE(median, 150);
  EXPECT_GE(paces.front(), 95);
  EXPECT_LE(paces.back(), 185);
  // Off by default: the fill-in screens stay silent as they are today.
  RunFolder plain;
  for (const auto& e : playAll(plain, 41, 3, "quit", 300000))
    if (e["name"] == "sound") {
      EXPECT_NE(e["data"]["key"].get<std::string>().rfind("sentence_", 0), 0u) << e.dump();
    }
}

}  // namespace

namespace {

TEST(SettingsRun, PractiseAsksTheWeakestMissedQuestionsForNoScoreThenTheLevelEnds) {
  for (int level : {1, 6}) {
    RunFolder d, t;
    writeSettings(d, {{"practise", true}});
    std::string trace = t / "trace.jsonl";
    ASSERT_EQ(runProgram({"--headless", "--sound", "off", "--data-dir", d.path, "--seed", std::to_string(60 + level),
                          "--level", std::to_string(level), "--autoplay", "random", "--autoplay-end", "quit",
                          "--run-ms", "900000", "--trace", trace}),
              0);
    auto events = readTrace(trace);
    // The questions answered wrong in the level, each once, in order.
    std::vector<json> missed, practised;
    json shown;
    bool practice = false;
    int scoredInPractice = 0, rightInLevel = 0, wrongInLevel = 0, levelAnswersInPractice = 0, practiceAnswers = 0;
    for (const auto& e : events) {
      const std::string name = e["name"];
      if (name == "question_setvalues" || name == "practice_question") {
        practice = name == "practice_question";
        EXPECT_EQ(e["data"]["target"] == "practice", practice) << "the practice round's questions are its own";
        json q = {e["data"]["answers"], e["data"]["correctValue"]};
        if (practice && (practised.empty() || practised.back() != q)) practised.push_back(q);
        if (!practice) shown = q;
      }
      if (name == "answer_wrong" && !practice) {
        ++wrongInLevel;
        if (std::find(missed.begin(), missed.end(), shown) == missed.end()) missed.push_back(shown);
      }
      if (name == "answer_correct" && !practice) ++rightInLevel;
      if (name == "score_updated" && practice) ++scoredInPractice;
      if ((name == "answer_correct" || name == "answer_wrong" || name == "answer_tapped") && practice) ++levelAnswersInPractice;
      if (name == "practice_answer_correct" || name == "practice_answer_wrong") ++practiceAnswers;
      if (name == "levelendanimation_completed") {
        EXPECT_TRUE(practice) << "the bar came after the practice round";
      }
    }
    ASSERT_GT(missed.size(), 5u);
    // Five of the missed questions, each as it was shown (a wrong tap in practice asks the
    // same question again, so repeats are folded); nothing else was due on a first day.
    EXPECT_EQ(practised.size(), 5u) << "level " << level;
    for (const auto& q : practised)
      EXPECT_NE(std::find(missed.begin(), missed.end(), q), missed.end()) << q.dump() << " level " << level;
    EXPECT_EQ(scoredInPractice, 0);
    EXPECT_EQ(levelAnswersInPractice, 0) << "the practice round's answers travel as its own events";
    EXPECT_GE(practiceAnswers, 5);
    EXPECT_EQ(countOf(events, "levelendanimation_completed"), 1);
    json saved = readJson(d / "databox_custom.json");
    EXPECT_EQ(saved["stats"]["levels"][std::to_string(level)]["right"], rightInLevel);
    EXPECT_EQ(saved["stats"]["levels"][std::to_string(level)]["wrong"], wrongInLevel);
  }
  // Off by default, and a play without a wrong answer has nothing to practise.
  for (const json& settings : {json::object(), json{{"practise", true}}}) {
    RunFolder d;
    writeSettings(d, settings);
    auto trace = playAll(d, 7, 2, "quit", 300000);
    EXPECT_EQ(countOf(trace, "practice_question"), 0);
  }
}

// Facts of earlier days that are due come back in the practice round, weakest first, only of
// the kinds the level teaches and from levels up to it; a right first tap moves each up a box.
TEST(SettingsRun, PractiseAsksTheWeakestDueFactsOfEarlierDays) {
  auto fact = [](int level, int box, const char* due, const char* day, bool right) {
    return json{{"level", level}, {"box", box}, {"due", due}, {"tries", json::array({json::array({day, right})})}};
  };
  const json facts = {{"8+5", fact(2, 1, "2026-12-21", "2026-12-20", false)},
                      {"7+6", fact(2, 2, "2026-12-22", "2026-12-20", true)},
                      {"3+4", fact(2, 3, "2026-12-30", "2026-12-26", true)},     // not due yet
                      {"13-4", fact(5, 1, "2026-12-21", "2026-12-20", false)},   // not taught on level 2
                      {"55+60", fact(8, 1, "2026-12-21", "2026-12-20", false)},  // a later level's
                      {"count 7", fact(1, 1, "2026-12-21", "2026-12-20", false)}};
  for (bool on : {true, false}) {
    RunFolder d, t;
    std::ofstream(d / "databox_custom.json") << json{{"grownups", {{"practise", on}}}, {"stats", {{"facts", facts}}}}.dump();
    std::string trace = t / "trace.jsonl";
    ASSERT_EQ(runProgram({"--headless", "--sound", "off", "--data-dir", d.path, "--seed", "5", "--today", "2026-12-26",
                          "--level", "2", "--autoplay", "correct", "--autoplay-end", "quit", "--run-ms", "600000",
                          "--trace", trace}),
              0);
    std::vector<std::string> asked;
    for (const auto& e : readTrace(trace))
      if (e["name"] == "practice_question") {
        asked.push_back(e["data"].value("fact", ""));
        const auto& answers = e["data"]["answers"];
        EXPECT_EQ(answers.size(), 3u);
        EXPECT_NE(std::find(answers.begin(), answers.end(), e["data"]["correctValue"]), answers.end());
      }
    json saved = readJson(d / "databox_custom.json")["stats"]["facts"];
    if (!on) {
      EXPECT_TRUE(asked.empty()) << "off by default";
      EXPECT_EQ(saved["8+5"], facts["8+5"]);
      continue;
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"8+5", "7+6"}));
    EXPECT_EQ(saved["8+5"]["box"], 2);
    EXPECT_EQ(saved["8+5"]["due"], "2026-12-28");
    EXPECT_EQ(saved["7+6"]["box"], 3);
    EXPECT_EQ(saved["13-4"], facts["13-4"]);
    EXPECT_EQ(saved["55+60"], facts["55+60"]);
  }
}

}  // namespace
