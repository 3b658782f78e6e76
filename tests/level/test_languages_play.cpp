// Every language the game has, played through its eight levels by the bot: each sound the
// trace names is a file of that language, so no English voice is left in another language.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/languages.hpp"
#include "support/programRun.hpp"

using tftest::readTrace;
using tftest::RunFolder;
using tftest::runProgram;

TEST(LanguagesPlay, EveryLanguagePlaysTheEightLevelsInItsOwnVoice) {
  auto codes = tftest::gameLanguageCodes();
  ASSERT_FALSE(codes.empty());
  ASSERT_EQ(codes.front(), "en");
  RunFolder d;
  // The runs are separate programs: all at once.
  std::vector<std::future<int>> runs;
  for (const auto& code : codes)
    runs.push_back(std::async(std::launch::async, [&d, code] {
      return runProgram({"--headless", "--lang", code, "--data-dir", d / ("data-" + code), "--seed", "7", "--level",
                         "1", "--autoplay", "correct", "--run-ms", "480000", "--sound", "on", "--trace",
                         d / ("trace-" + code + ".jsonl")});
    }));
  for (size_t i = 0; i < codes.size(); ++i) {
    const std::string& code = codes[i];
    ASSERT_EQ(runs[i].get(), 0) << code;
    std::set<int> levels;
    int sounds = 0, voices = 0;
    for (auto& e : readTrace(d / ("trace-" + code + ".jsonl"))) {
      if (e["name"] == "level_completed") levels.insert(e["data"]["levelId"].get<int>());
      if (e["name"] != "sound") continue;
      ++sounds;
      const auto& s = e["data"];
      ASSERT_EQ(s.value("lang", ""), code) << s.dump();
      std::string file = s.value("file", "");
      EXPECT_TRUE(std::filesystem::is_regular_file(std::string(TALLYFRUIT_SOURCE_ASSETS) + "/" + file)) << s.dump();
      bool english = file.rfind("voiceovers/", 0) == 0;
      bool own = file.rfind("lang/" + code + "/voiceovers/", 0) == 0;
      voices += english || own;
      if (code == "en") EXPECT_FALSE(own) << s.dump();
      else EXPECT_FALSE(english) << code << " speaks an English clip: " << s.dump();
    }
    EXPECT_EQ(levels, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8})) << code;
    EXPECT_GT(voices, 100) << code;
    EXPECT_GT(sounds, voices) << code;
  }
}
