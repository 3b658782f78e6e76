// Damaged assets: one picture, sound, font or sprite descriptor missing or cut short, or a
// frame reaching outside its sheet. The game runs on, leaves that item out (a sound reports
// its end at once, so no flow waits for it), and says so in one log line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "programRun.hpp"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The game's assets as links, with room to damage one file in place.
struct AssetCopy {
  // Top folder of the copy, given to the program as its --assets.
  std::string root;
  // Folders are made for real and files become links to the source assets, which keeps a copy per
  // case cheap. The walk reaches a folder before its contents, so a link's parent is already
  // there. Because the files are links, a change must replace the link and not write through it.
  explicit AssetCopy(const std::string& at) : root(at) {
    const fs::path from = TALLYFRUIT_SOURCE_ASSETS;
    fs::create_directories(root);
    for (auto& e : fs::recursive_directory_iterator(from)) {
      fs::path to = fs::path(root) / fs::relative(e.path(), from);
      if (e.is_directory()) fs::create_directories(to);
      else fs::create_symlink(e.path(), to);
    }
  }
  std::string path(const std::string& rel) const { return root + "/" + rel; }
  std::string original(const std::string& rel) const { return std::string(TALLYFRUIT_SOURCE_ASSETS) + "/" + rel; }
  // Takes away the link only; the source asset stays.
  void remove(const std::string& rel) const { fs::remove(path(rel)); }
  // Keeps the leading part of the file, rounded down to whole bytes: 0.4 of 1001 bytes leaves 400.
  // `keep` is a share from 0 to 1.
  void truncate(const std::string& rel, double keep) const {
    std::ifstream in(original(rel), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The link has to go first; opening it for writing would cut the source asset itself.
    fs::remove(path(rel));
    std::ofstream(path(rel), std::ios::binary) << bytes.substr(0, static_cast<size_t>(bytes.size() * keep));
  }
  // The result is still well-formed JSON, so the damage lies in the values and not in the parsing.
  void editJson(const std::string& rel, const std::function<void(json&)>& edit) const {
    json j = json::parse(std::ifstream(original(rel)));
    edit(j);
    fs::remove(path(rel));
    std::ofstream(path(rel)) << j.dump();
  }
};

// Counts lines, not hits: a line holding the marker twice adds one. A last line without a newline
// counts too, and empty text gives 0.
int linesWith(const std::string& text, const std::string& marker) {
  int n = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    n += text.substr(at, nl - at).find(marker) != std::string::npos;
    at = nl + 1;
  }
  return n;
}

TEST(DamagedAssets, TheGameRunsLeavesTheItemOutAndSaysSoOnce) {
  // SHOT stands for a file path that is filled in for each case, once its folder is known.
  const std::vector<std::string> startScreen = {"--run-ms", "3000", "--screenshot", "2500:SHOT"};
  // Level 1 played to its end: sprites at the start and at every right answer.
  const std::vector<std::string> level1 = {"--level", "1", "--autoplay", "correct", "--autoplay-end", "quit",
                                           "--run-ms", "120000", "--screenshot", "4000:SHOT", "--screenshot",
                                           "9000:SHOT2"};
  struct Case {
    const char* what;
    std::function<void(const AssetCopy&)> damage;
    std::vector<std::string> run;
    std::string marker;  // in the one log line
    bool windowed = false;  // decodes sounds (SDL's dummy drivers)
    // The level must also be played to its end despite the damage; set for the cases that run
    // level1.
    bool levelEnds = false;
  };
  const std::string sheet = "images/levels/spriteLevel1/sprite.json";
  const Case cases[] = {
      {"missing picture",
       [](const AssetCopy& a) {
         // Both sizes of the picture go, so neither can stand in for the other.
         a.remove("images/sceneStart/backgroundGradient.png");
         a.remove("images/sceneStart/backgroundGradient@2x.png");
       },
       startScreen, "backgroundGradient"},
      {"truncated picture",
       [](const AssetCopy& a) {
         a.truncate("images/sceneStart/btnStart.png", 0.4);
         a.truncate("images/sceneStart/btnStart@2x.png", 0.4);
       },
       startScreen, "btnStart"},
      {"missing sound", [](const AssetCopy& a) { a.remove("voiceovers/human/level_1.mp3"); }, level1, "level_1.mp3",
       false, true},
      {"truncated sound", [](const AssetCopy& a) { a.truncate("sounds/snd-gameAndStageStart.mp3", 0.002); },
       {"--run-ms", "2500"}, "snd-gameAndStageStart", true},
      {"truncated font", [](const AssetCopy& a) { a.truncate("fonts/Quicksand-Bold.ttf", 0.05); }, startScreen,
       "Quicksand-Bold.ttf"},
      {"truncated font table", [](const AssetCopy& a) { a.truncate("fonts/fonts.json", 0.5); }, startScreen,
       "fonts.json"},
      {"missing sprite descriptor", [&](const AssetCopy& a) { a.remove(sheet); }, level1, "spriteLevel1/sprite.json",
       false, true},
      {"truncated sprite descriptor", [&](const AssetCopy& a) { a.truncate(sheet, 0.5); }, level1,
       "spriteLevel1/sprite.json", false, true},
      {"frame outside its sheet",
       [&](const AssetCopy& a) {
         // Only the first frame is moved; the rest of the descriptor stays as it was.
         a.editJson(sheet, [](json& j) { j["sheet"]["frames"][0]["x"] = 100000; });
       },
       level1, "outside the sheet", false, true},
  };
  for (const Case& c : cases) {
    // The folder name comes from the test and the process, so the cases share one path. It is
    // removed at the end of each pass, so the log and trace must be read before then.
    tfrun::TempDir d("tf-assets");
    AssetCopy assets(d.path + "/assets");
    c.damage(assets);
    std::vector<std::string> args = {"--assets", assets.root, "--data-dir", d.path + "/data", "--seed", "5",
                                     "--trace", d.path + "/trace.jsonl"};
    if (!c.windowed) args.push_back("--headless");
    for (auto a : c.run) {
      // "9000:SHOT2" becomes "9000:", the folder and "/shot2"; the digit stays behind the replaced
      // word and keeps the two pictures apart. `a` is a copy, so the case's own list is unchanged.
      if (a.find("SHOT") != std::string::npos) a.replace(a.find("SHOT"), 4, d.path + "/shot");
      if (a.find(":") != std::string::npos && a.find("/shot") != std::string::npos) a += ".png";
      args.push_back(a);
    }
    // The limit is in seconds and lies above the longest run asked for, 120000 ms. A timeout gives
    // -1 and a signal 128 or more, so 0 means a normal exit.
    int rc = tfrun::runProgram(args, d.path + "/stderr.txt", 180);
    // No process belongs to this Run; it is made only to read the log file back.
    std::string err = tfrun::Run{-1, d.path + "/stderr.txt"}.stderrText();
    EXPECT_EQ(rc, 0) << c.what << ":\n" << err.substr(0, 3000);
    // Exactly one: 0 would mean the damage went unsaid, 2 that it was said again.
    EXPECT_EQ(linesWith(err, c.marker), 1) << c.what << ":\n" << err.substr(0, 3000);
    if (c.levelEnds) {
      EXPECT_EQ(tfrun::countEvents(tfrun::readTrace(d.path + "/trace.jsonl"), "level_completed"), 1) << c.what;
    }
  }
}

}  // namespace
