// Input storms: taps by the thousand a second, anywhere and far outside the screen, a
// megabyte of text, bytes that are not UTF-8 and submits over and over. Nothing crashes or
// hangs, and nothing is saved that should not be.
#include <chrono>
#include <random>

#include "overlays/overlaysFixture.hpp"
#include "programRun.hpp"
#include "scenes/scene_overlay_parental.hpp"
#include "scenes/scene_overlay_scores.hpp"

namespace tfoverlays {
namespace {

class Storms : public OverlaysTest {};

json table(std::vector<std::pair<std::string, long long>> rows) {
  json t = json::array();
  for (auto& [n, v] : rows) t.push_back({{"name", n}, {"value", v}});
  return t;
}

// Every screen of a level under thousands of taps a second, in and far outside the content area.
TEST_F(Storms, ThousandsOfTapsASecondEverywhere) {
  tfrun::TempDir d("tf-storm");
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> x(-5000, 5000), y(-5000, 5000), near(-20, 1100);
  std::string script;
  int lines = 0;
  // 3000 taps a second for 20 seconds of game time: half of them on the screen.
  for (int i = 0; i < 60000; ++i) {
    double t = 1000 + i / 3.0;
    bool onScreen = i % 2 == 0;
    script += "{\"t\":" + std::to_string(t) + ",\"tap\":[" + std::to_string(onScreen ? near(rng) : x(rng)) + "," +
              std::to_string(onScreen ? near(rng) : y(rng)) + "]}\n";
    ++lines;
  }
  d.writeFile("storm.jsonl", script);
  auto started = std::chrono::steady_clock::now();
  int rc = tfrun::runProgram({"--headless", "--level", "2", "--autoplay", "random", "--seed", "8", "--input",
                              d.path + "/storm.jsonl", "--data-dir", d.path + "/data", "--run-ms", "22000"},
                             d.path + "/stderr.txt", 300);
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(rc, 0) << tfrun::Run{-1, d.path + "/stderr.txt"}.stderrText().substr(0, 3000);
  EXPECT_LT(wall, 240) << "the storm of " << lines << " taps took " << wall << " s";
  auto saved = eng::readJsonFile(d.path + "/data/databox_custom.json");
  ASSERT_TRUE(saved && saved->is_object());
  // A level's counts stay within what one level can hold.
  for (auto& [id, level] : (*saved)["levels"].items()) {
    EXPECT_LE(level.value("countCorrect", 0), 8) << id;
    EXPECT_GE(level.value("score", 0), 0) << id;
  }
}

// The name field: a megabyte typed at once, bytes that are not UTF-8, and a dozen submits.
// One row is stored, with at most 11 bytes of name, and the file reads back.
TEST_F(Storms, NameFieldTakesAMegabyteBadBytesAndRepeatedSubmits) {
  boot();
  tf::databox().set("topScores", table({{"A", 50000}, {"B", 40000}, {"C", 30000}, {"D", 20000}, {"E", 10000}}));
  openOverlay("scenes.scene_overlay_scores", {{"data", {{"value", 45000}, {"position", 2}}}});
  auto field = tf::sceneOverlayScores().nameField;
  ASSERT_TRUE(field);
  auto started = std::chrono::steady_clock::now();
  field->typed(std::string(1 << 20, 'M'));
  field->typed("\xff\xfe\xc3");
  for (int i = 0; i < 200; ++i) field->typed("\xe6\x97");  // halves of a character
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_LT(wall, 10);
  EXPECT_LE(field->text().size(), tf::SceneOverlayScores::kNameBytes);
  for (int i = 0; i < 12; ++i) {
    field->submit();
    settle(50);
  }
  settle();
  auto saved = onDisk();
  ASSERT_TRUE(saved.is_object()) << "the record does not read back";
  json rows = saved["topScores"];
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0]["name"], "A");
  EXPECT_EQ(rows[1]["value"], 45000);
  EXPECT_LE(rows[1]["name"].get<std::string>().size(), tf::SceneOverlayScores::kNameBytes);
  EXPECT_EQ(rows[1]["name"].get<std::string>().substr(0, 11), std::string(11, 'M'));
  EXPECT_EQ(rows[2]["name"], "B");
  EXPECT_EQ(rows[4]["name"], "D") << "one row stored, the last one pushed out, nothing more";
}

// The parental answer: a megabyte of digits and of junk, then submits: the gate stays shut.
TEST_F(Storms, ParentalAnswerTakesAMegabyteAndStaysShut) {
  boot();
  dispatch("open_url", "https://example.com/more");
  auto& gate = tf::sceneOverlayParental();
  ASSERT_TRUE(gate.answerField);
  auto started = std::chrono::steady_clock::now();
  gate.answerField->typed(std::string(1 << 20, '7'));
  gate.answerField->typed(std::string(1 << 16, '\xff'));
  for (int i = 0; i < 20; ++i) gate.answerField->submit();
  settle();
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_LT(wall, 10);
  EXPECT_EQ(count("on_parental_gate_solved"), 0);
  EXPECT_FALSE(journalHas("openUrl:https://example.com/more"));
  // The right answer still opens it.
  while (!gate.answerField->text().empty()) gate.answerField->backspace();
  gate.answerField->typed(std::to_string(gate.expected));
  gate.answerField->submit();
  settle();
  EXPECT_EQ(count("on_parental_gate_solved"), 1);
}

}  // namespace
}  // namespace tfoverlays
