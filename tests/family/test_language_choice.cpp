// Which language the real program speaks: the device's, then the one a grown-up picked in
// the corner (kept in settings.json), then --lang for one run.
#include <gtest/gtest.h>

#include "support/languages.hpp"
#include "support/programRun.hpp"

using nlohmann::json;
using namespace tftest;  // the program's runs, traces and folders

namespace {

// The language of the first sound a short run plays (the instructions of level 2).
std::string spoken(const RunFolder& d, const std::vector<std::string>& more, const std::vector<std::string>& env) {
  RunFolder t;
  std::vector<std::string> args = {"--headless", "--sound", "on", "--data-dir", d.path, "--level", "2",
                                   "--run-ms",   "1500",    "--trace", t / "trace.jsonl"};
  args.insert(args.end(), more.begin(), more.end());
  if (runProgram(args, env) != 0) return "exit status";
  for (const auto& e : readTrace(t / "trace.jsonl"))
    if (e["name"] == "sound") return e["data"].value("lang", "none");
  return "no sound";
}

TEST(LanguageRun, TheCornerPicksTheDevicesLanguageOverTheEnvironmentAndLangOverridesBoth) {
  auto have = tftest::gameLanguageCodes();
  ASSERT_GE(have.size(), 3u);
  const std::string picked = have[1], device = have[2];
  RunFolder d, t;
  EXPECT_EQ(spoken(d, {}, {}), "en");
  EXPECT_EQ(spoken(d, {}, {"LANGUAGE=xx:" + device, "LANG=C.UTF-8"}), device);

  // The corner, its settings page, one step on through the languages.
  std::vector<json> lines = {{{"t", 1500}, {"event", "on_parental_gate_solved"}, {"data", "pg_grownups"}},
                             {{"t", 1510},
                              {"event", "show_overlay"},
                              {"data",
                               {{"sceneName", "scenes.scene_overlay_grownups"},
                                {"params", {{"parentalCategory", "pg_grownups"}}}}}},
                             {{"t", 2500}, {"key", "s"}},
                             {{"t", 2800}, {"key", "l"}}};
  std::string trace = t / "trace.jsonl";
  ASSERT_EQ(runProgram({"--headless", "--sound", "off", "--data-dir", d.path, "--run-ms", "3500", "--trace", trace,
                        "--input", tftest::writeInput(t, "in.jsonl", lines)}),
            0);
  EXPECT_EQ(readJson(d / "settings.json")["lang"], picked);
  bool told = false;
  for (const auto& e : readTrace(trace)) told = told || (e["name"] == "language_changed" && e["data"]["lang"] == picked);
  EXPECT_TRUE(told) << "the game was not told of the change";

  EXPECT_EQ(spoken(d, {}, {}), picked);
  EXPECT_EQ(spoken(d, {}, {"LANG=" + device}), picked);
  EXPECT_EQ(spoken(d, {"--lang", device}, {"LANG=en_US.UTF-8"}), device);
  EXPECT_EQ(readJson(d / "settings.json")["lang"], picked) << "--lang is for one run";
}

}  // namespace
