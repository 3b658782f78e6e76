// The real program, run headless from the command line as a player's session would be.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/programRun.hpp"

using tftest::readTrace;
using tftest::RunFolder;
using tftest::runProgram;

TEST(ProgramRun, BotPlaysLevelThreeToTheEndAndQuits) {
  RunFolder d;
  std::string trace = d.path + "/trace.jsonl";
  int rc = runProgram({"--headless", "--data-dir", d.path + "/data", "--seed", "11", "--level", "3", "--autoplay",
                       "correct", "--autoplay-end", "quit", "--run-ms", "200000", "--trace", trace});
  EXPECT_EQ(rc, 0);
  int correct = 0, completed = 0, ended = 0;
  bool targetsNamed = true;
  for (auto& e : readTrace(trace)) {
    std::string name = e["name"];
    correct += name == "answer_correct";
    completed += name == "level_completed";
    ended += name == "levelendanimation_completed";
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: "level3ScreenB" passes, "level2ScreenA" does not.
    if (name == "question_setvalues")
      targetsNamed = targetsNamed && e["data"]["target"].get<std::string>().rfind("level3Screen", 0) == 0;
  }
  // Screens A and B of level 3 ask three questions each and screen C asks one: 3 + 3 + 1 = 7.
  EXPECT_EQ(correct, 7);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(targetsNamed);
  auto saved = nlohmann::json::parse(std::ifstream(d.path + "/data/databox_custom.json"));
  EXPECT_EQ(saved["currentLevelId"], 3);
  EXPECT_EQ(saved["levels"]["3"]["scorePrevious"].get<int>() > 0, true);
}

TEST(ProgramRun, BadOptionsExitWithStatusTwo) {
  // The first entry spells out its type because a bare braced list gives the compiler nothing to
  // deduce the element type from; the entries after it convert to that type. Level 9 is one past
  // the last of the eight.
  for (std::vector<std::string> bad : {std::vector<std::string>{"--bogus"}, {"--run-ms", "soon"},
                                       {"--screenshot", "nope"}, {"--level", "9"}, {"--device", "Toaster"},
                                       {"--autoplay", "cheat"}, {"--input", "/nonexistent/file"},
                                       {"--lang", "xx"}, {"--lang", "../fr"}, {"--lang", ""}})
    EXPECT_EQ(runProgram(bad), 2) << bad[0];
}

TEST(ProgramRun, ScreenshotAtTheDevicePixelSize) {
  RunFolder d;
  std::string png = d.path + "/shot.png";
  ASSERT_EQ(runProgram({"--headless", "--device", "KFTT", "--data-dir", d.path, "--run-ms", "600", "--screenshot",
                        "500:" + png}),
            0);
  ASSERT_TRUE(std::filesystem::exists(png)) << "no screenshot written";
  // A PNG opens with an 8-byte signature, then the header chunk's length and type at 4 bytes each,
  // then width and height at 4 bytes each. That makes 24 bytes, with the width at offset 16 and
  // the height at 20.
  ASSERT_GT(std::filesystem::file_size(png), 24u);
  std::ifstream f(png, std::ios::binary);
  unsigned char h[24] = {};
  f.read(reinterpret_cast<char*>(h), 24);
  // PNG numbers are stored high byte first: a width of 800 is the bytes 0, 0, 3, 32, as 3 * 256 +
  // 32 = 800. The buffer is unsigned so that bytes from 128 up are not read as negative.
  auto be = [&](int o) { return (h[o] << 24) | (h[o + 1] << 16) | (h[o + 2] << 8) | h[o + 3]; };
  EXPECT_EQ(be(16), 800);
  EXPECT_EQ(be(20), 1280);
}

// The trace names every sound as it starts: what a child hears, in order, with its time.
TEST(ProgramRun, TraceNamesEverySoundThatStarts) {
  RunFolder d;
  std::string trace = d.path + "/trace.jsonl";
  ASSERT_EQ(runProgram({"--headless", "--data-dir", d.path + "/data", "--seed", "3", "--level", "2", "--autoplay",
                        "correct", "--run-ms", "20000", "--sound", "on", "--trace", trace}),
            0);
  auto lines = readTrace(trace);
  std::vector<std::string> heard;
  double lastT = -1;
  int answers = 0;
  for (auto& e : lines) {
    // Equal times are allowed, since several events can fall at the same moment; starting from -1
    // lets a first event at 0 pass.
    ASSERT_GE(e["t"].get<double>(), lastT) << "trace out of time order";
    lastT = e["t"];
    if (e["name"] == "sound") {
      ASSERT_TRUE(e["data"]["key"].is_string());
      heard.push_back(e["data"]["key"]);
    }
    if (e["name"] == "answer_correct") {
      // A right fruit speaks its number, then pops, before the answer counts.
      ASSERT_GE(heard.size(), 2u);
      EXPECT_EQ(heard[heard.size() - 1], "correctAnswerPop");
      ++answers;
    }
    // A question goes into the same list as a marker, such as "?12" when the answer is 12, so the
    // loop below can tell which sounds came just before and after it.
    if (e["name"] == "question_setvalues") heard.push_back("?" + std::to_string(e["data"]["correctValue"].get<int>()));
  }
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front(), "level2_instructions");
  EXPECT_GE(answers, 2);
  // Each question of level 2 is a sum read aloud: its first number starts together with the question,
  // and the fruit tapped next speaks the right answer.
  for (size_t i = 0; i + 1 < heard.size(); ++i) {
    if (heard[i][0] != '?') continue;
    ASSERT_GT(i, 0u);
    EXPECT_NE(heard[i - 1].find_first_of("0123456789"), std::string::npos) << "question not read aloud";
    std::string correct = heard[i].substr(1);
    auto pop = std::find(heard.begin() + i, heard.end(), "correctAnswerPop");
    // The run stops after a fixed time, perhaps in the middle of a question. Without a pop after
    // this marker there is none after later ones either, so the check ends here.
    if (pop == heard.end()) break;
    // In "?12", "12", "correctAnswerPop" the entry before the pop is "12", which matches the
    // marker without its question mark. Stepping back one is valid because the search starts at
    // the marker, which is itself no pop.
    EXPECT_EQ(*(pop - 1), correct) << "the tapped fruit did not speak the right answer";
  }
  for (auto& key : {"soundButtonClick", "plus", "giggling", "soundSqueak"})
    EXPECT_NE(std::find(heard.begin(), heard.end(), key), heard.end()) << key;

  // With sound off nothing starts, so the trace names no sound.
  std::string quiet = d.path + "/quiet.jsonl";
  // A data folder of its own keeps the progress saved by the first run out of this one.
  ASSERT_EQ(runProgram({"--headless", "--data-dir", d.path + "/data2", "--seed", "3", "--level", "2", "--autoplay",
                        "correct", "--run-ms", "8000", "--sound", "off", "--trace", quiet}),
            0);
  for (auto& e : readTrace(quiet)) EXPECT_NE(e["name"], "sound");
}
