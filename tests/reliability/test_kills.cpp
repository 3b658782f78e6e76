// Crash safety: the game playing on its own is killed (SIGKILL) at random moments, again and
// again on the same data folder. After every kill the saved record parses, loads without a
// repair or a reset, and has lost nothing that play cannot explain: no top score gone down,
// no finished level forgotten.
//
// TALLYFRUIT_KILLS sets the number of kills (20 by default; tools/reliability/kills.sh runs
// the long version) and TALLYFRUIT_KILL_SEED the seed of the moments.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "libs/databox.hpp"
#include "modules/app/app.hpp"
#include "programRun.hpp"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

long envNumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// What play may change between two kills without losing anything.
struct Kept {
  std::vector<long long> topValues;  // best first
  std::set<std::string> finished;    // levels with a result
  static Kept of(const json& r) {
    Kept k;
    if (r.contains("topScores") && r["topScores"].is_array())
      for (auto& row : r["topScores"]) k.topValues.push_back(row.value("value", 0LL));
    std::sort(k.topValues.rbegin(), k.topValues.rend());
    if (r.contains("levels") && r["levels"].is_object())
      for (auto& [id, level] : r["levels"].items())
        if (level.is_object() && level.value("scorePrevious", 0LL) > 0) k.finished.insert(id);
    return k;
  }
};

// The last thing the game was seen doing, from its trace (buffered, so a little behind).
std::string lastMoment(const std::string& tracePath) {
  std::ifstream in(tracePath);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty() && line.back() == '}') last = line;
  if (last.empty()) return "starting";
  try {
    return json::parse(last).value("name", "?");
  } catch (const std::exception&) {
    return "?";
  }
}

// A trace cut by a kill: every whole line.
std::vector<json> traceOf(const std::string& path) {
  std::vector<json> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    try {
      out.push_back(json::parse(line));
    } catch (const std::exception&) {
    }
  }
  return out;
}

TEST(Kills, RandomKillsLeaveASoundRecordThatNeverGoesBackwards) {
  const long kills = envNumber("TALLYFRUIT_KILLS", 20);
  std::mt19937 rng(static_cast<unsigned>(envNumber("TALLYFRUIT_KILL_SEED", 1)));
  tfrun::TempDir d("tf-kills");
  const std::string data = d.path + "/data", check = d.path + "/check", trace = d.path + "/trace.jsonl";
  eng::setQuiet(true);
  Kept before;
  bool saved = false;
  int levelEnds = 0, nameEntries = 0;
  long gameMs = 0;
  double gamePerWall = 20;  // game ms per wall ms, measured as the lives go by
  for (long k = 0; k < kills; ++k) {
    tfrun::Run r;
    ASSERT_TRUE(r.start({"--headless", "--autoplay", "random", "--seed", std::to_string(rng() % 100000),
                         "--data-dir", data, "--trace", trace},
                        d.path + "/stderr.txt"));
    // Lives are chosen in game time and turned into wall time by how fast the game ran so far
    // (a sanitizer build on a busy machine runs many times slower): most are short, through
    // start-up and the first saves; a third last into level ends and the top-score table.
    std::uniform_real_distribution<double> shortLife(0.5, 8), longLife(8, 150);
    double lifeGameS = (rng() % 3 == 0) ? longLife(rng) : shortLife(rng);
    int ms = std::clamp(static_cast<int>(lifeGameS * 1000 / gamePerWall), 5, 20000);
    auto born = std::chrono::steady_clock::now();
    usleep(static_cast<useconds_t>(ms) * 1000);
    kill(r.pid, SIGKILL);
    int status = 0;
    r.wait(10, &status);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "kill " << k << ": the game ended by itself:\n" << r.stderrText();
    std::string moment = lastMoment(trace);
    auto events = traceOf(trace);
    for (auto& e : events) {
      levelEnds += e["name"] == "level_completed";
      nameEntries += e["name"] == "show_overlay" && e["data"].is_object() &&
                     e["data"].value("sceneName", "").find("score") != std::string::npos;
    }
    if (!events.empty()) {
      double reached = events.back()["t"].get<double>();
      gameMs += static_cast<int>(reached);
      double lived = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - born).count();
      // The trace is a little behind (buffered), so this underestimates the speed a bit.
      if (reached > 2000 && lived > 0) gamePerWall = 0.7 * gamePerWall + 0.3 * std::max(1.0, reached / lived);
    }
    fs::remove(trace);

    const std::string file = data + "/databox_custom.json";
    if (!fs::exists(file)) {
      ASSERT_FALSE(saved) << "kill " << k << " (" << moment << "): the saved record is gone";
      continue;
    }
    saved = true;
    std::string err;
    auto disk = eng::readJsonFile(file, &err);
    ASSERT_TRUE(disk) << "kill " << k << " (" << moment << "): " << err;
    ASSERT_TRUE(disk->is_object()) << "kill " << k;
    // The record's own loading takes it as it is: no repair, no reset, no backup.
    fs::remove_all(check);
    fs::create_directories(check);
    fs::copy_file(file, check + "/databox_custom.json");
    ::testing::internal::CaptureStderr();
    tf::databox().clear();
    tf::databox().init(tf::App::defaults(), check);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(said.empty()) << "kill " << k << " (" << moment << "): loading repaired it:\n" << said;
    EXPECT_EQ(tf::databox().record(), *disk) << "kill " << k;
    for (auto& e : fs::directory_iterator(data))
      EXPECT_EQ(e.path().filename().string().find(".bad"), std::string::npos)
          << "kill " << k << ": a backup was made: " << e.path();
    tf::databox().clear();

    Kept now = Kept::of(*disk);
    for (size_t i = 0; i < std::min(before.topValues.size(), now.topValues.size()); ++i)
      EXPECT_GE(now.topValues[i], before.topValues[i]) << "kill " << k << " (" << moment << "): top score " << i + 1
                                                       << " went down";
    for (auto& id : before.finished)
      EXPECT_TRUE(now.finished.count(id)) << "kill " << k << " (" << moment << "): level " << id << " forgotten";
    before = now;
  }
  std::string summary = "kills " + std::to_string(kills) + ", game time " + std::to_string(gameMs / 1000) +
                        " s at about " + std::to_string(static_cast<int>(gamePerWall)) + "x, level ends " +
                        std::to_string(levelEnds) + ", top-score tables " + std::to_string(nameEntries) +
                        ", finished levels " + std::to_string(before.finished.size()) +
                        " (as far as the cut traces show)";
  std::printf("%s\n", summary.c_str());
  RecordProperty("summary", summary);
  EXPECT_GT(levelEnds, 0) << "no kill came after a level end: " << summary;
}

}  // namespace
