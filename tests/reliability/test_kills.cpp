// Crash safety: the game playing on its own is killed (SIGKILL) at random moments, again and
// again on the same data folder. After every kill the saved record parses, loads without a
// repair or a reset, and has lost nothing that play cannot explain: no top score gone down,
// no finished level forgotten.
//
// The family version does the same while a script switches players, opens the grown-ups'
// corner, saves the CSV, starts a player over, undoes it and changes settings and volumes:
// after each kill every file in the folder parses and loads without a repair, and no
// player's progress is lost (what a start over cleared is in that player's undo copy, and an
// undo goes back to that copy).
//
// TALLYFRUIT_KILLS sets the number of kills of each (20 and 12 by default;
// tools/reliability/kills.sh runs the long version) and TALLYFRUIT_KILL_SEED the seed of the
// moments.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/localSettings.hpp"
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
  // Everything `before` held is still here.
  bool holds(const Kept& before) const {
    for (size_t i = 0; i < before.topValues.size(); ++i)
      if (before.topValues[i] > 0 && (i >= topValues.size() || topValues[i] < before.topValues[i])) return false;
    for (auto& id : before.finished)
      if (!finished.count(id)) return false;
    return true;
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

// Lives of the game on one data folder, each killed (SIGKILL) at a moment chosen in game
// time and turned into wall time by how fast the game ran so far (a sanitizer build on a busy
// machine runs many times slower).
struct Lives {
  Lives(std::string tracePath, std::string stderrFile) : trace(std::move(tracePath)), stderrPath(std::move(stderrFile)) {}
  std::string trace, stderrPath;
  long gameMs = 0;          // the game time the cut traces reached, in all
  double gamePerWall = 20;  // game ms per wall ms, measured as the lives go by
  std::string ended;        // what the game wrote when it ended by itself

  // Starts the game with `args` and a trace, kills it after about `lifeGameS` s of game time;
  // `events`: the whole lines of its trace, `moment`: the last thing it was seen doing.
  // False when it could not start or ended by itself before the kill.
  bool live(std::vector<std::string> args, double lifeGameS, std::vector<json>& events, std::string& moment) {
    args.insert(args.end(), {"--trace", trace});
    tfrun::Run r;
    if (!r.start(args, stderrPath)) {
      ended = "(not started)";
      return false;
    }
    int ms = std::clamp(static_cast<int>(lifeGameS * 1000 / gamePerWall), 5, 20000);
    auto born = std::chrono::steady_clock::now();
    usleep(static_cast<useconds_t>(ms) * 1000);
    kill(r.pid, SIGKILL);
    int status = 0;
    r.wait(10, &status);
    if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
      ended = r.stderrText();
      return false;
    }
    moment = lastMoment(trace);
    events = traceOf(trace);
    if (!events.empty()) {
      double reached = events.back()["t"].get<double>();
      gameMs += static_cast<long>(reached);
      double lived = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - born).count();
      // The trace is a little behind (buffered), so this underestimates the speed a bit.
      if (reached > 2000 && lived > 0) gamePerWall = 0.7 * gamePerWall + 0.3 * std::max(1.0, reached / lived);
    }
    fs::remove(trace);
    return true;
  }
};

TEST(Kills, RandomKillsLeaveASoundRecordThatNeverGoesBackwards) {
  const long kills = envNumber("TALLYFRUIT_KILLS", 20);
  std::mt19937 rng(static_cast<unsigned>(envNumber("TALLYFRUIT_KILL_SEED", 1)));
  tfrun::TempDir d("tf-kills");
  const std::string data = d.path + "/data", check = d.path + "/check", trace = d.path + "/trace.jsonl";
  eng::setQuiet(true);
  Kept before;
  bool saved = false;
  int levelEnds = 0, nameEntries = 0;
  Lives lives(trace, d.path + "/stderr.txt");
  for (long k = 0; k < kills; ++k) {
    std::vector<std::string> args = {"--headless", "--autoplay", "random", "--seed", std::to_string(rng() % 100000),
                                     "--data-dir", data};
    // Most lives are short, through start-up and the first saves; a third last into level
    // ends and the top-score table.
    std::uniform_real_distribution<double> shortLife(0.5, 8), longLife(8, 150);
    double lifeGameS = (rng() % 3 == 0) ? longLife(rng) : shortLife(rng);
    std::vector<json> events;
    std::string moment;
    ASSERT_TRUE(lives.live(args, lifeGameS, events, moment)) << "kill " << k << ": the game ended by itself:\n" << lives.ended;
    for (auto& e : events) {
      levelEnds += e["name"] == "level_completed";
      nameEntries += e["name"] == "show_overlay" && e["data"].is_object() &&
                     e["data"].value("sceneName", "").find("score") != std::string::npos;
    }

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
  std::string summary = "kills " + std::to_string(kills) + ", game time " + std::to_string(lives.gameMs / 1000) +
                        " s at about " + std::to_string(static_cast<int>(lives.gamePerWall)) + "x, level ends " +
                        std::to_string(levelEnds) + ", top-score tables " + std::to_string(nameEntries) +
                        ", finished levels " + std::to_string(before.finished.size()) +
                        " (as far as the cut traces show)";
  std::printf("%s\n", summary.c_str());
  RecordProperty("summary", summary);
  EXPECT_GT(levelEnds, 0) << "no kill came after a level end: " << summary;
}

}  // namespace

namespace {

std::string recordName(int n) {
  return n == 1 ? "databox_custom.json" : "databox_player" + std::to_string(n) + ".json";
}

// A life's family actions within `ms` of game time: a switch of player now and then, and the
// corner opened for a few of its actions (at most one start over, so its undo copy always
// holds what it cleared).
std::string familyScript(std::mt19937& rng, double ms) {
  std::ostringstream out;
  std::uniform_real_distribution<double> unit(0, 1);
  double t = 600 + 1400 * unit(rng);
  auto line = [&](const std::string& what) { out << "{\"t\":" << static_cast<long>(t) << "," << what << "}\n"; };
  bool startedOver = false;
  while (t < ms) {
    double pick = unit(rng);
    if (pick < 0.35) {
      line("\"event\":\"player_switch\",\"data\":" + std::to_string(1 + rng() % 4));
      t += 400 + 1500 * unit(rng);
      continue;
    }
    line("\"event\":\"on_parental_gate_solved\",\"data\":\"pg_grownups\"");
    t += 10;
    line("\"event\":\"show_overlay\",\"data\":{\"sceneName\":\"scenes.scene_overlay_grownups\","
         "\"params\":{\"parentalCategory\":\"pg_grownups\"}}");
    t += 500;
    auto key = [&](const std::string& k) {
      line("\"key\":\"" + k + "\"");
      t += 150 + 250 * unit(rng);
    };
    key(std::to_string(1 + rng() % 4));
    if (unit(rng) < 0.5) key("c");
    if (!startedOver && unit(rng) < 0.3) {
      startedOver = true;
      key("o");
      key("return");
    } else if (unit(rng) < 0.4) {
      key("u");
    }
    if (unit(rng) < 0.6) {
      // The settings page: a switch, a volume, the language.
      static const char* const settings[] = {"r", "a", "h", "p", "down", "right", "left", "l"};
      key("s");
      for (int n = 1 + static_cast<int>(rng() % 3); n > 0; --n) key(settings[rng() % 8]);
    }
    line("\"key\":\"back\"");
    t += 300 + 1200 * unit(rng);
  }
  return out.str();
}

TEST(Kills, FamilyActionsKilledLeaveEveryFileSoundAndNoPlayersProgressLost) {
  const long kills = envNumber("TALLYFRUIT_KILLS", 12);
  std::mt19937 rng(static_cast<unsigned>(envNumber("TALLYFRUIT_KILL_SEED", 1)) + 1000);
  tfrun::TempDir d("tf-family-kills");
  const std::string data = d.path + "/data", check = d.path + "/check", trace = d.path + "/trace.jsonl";
  fs::create_directories(data);
  const char* names[] = {"Ann", "Bo", "Cy", "Di"};
  for (int n = 1; n <= 4; ++n)
    std::ofstream(data + "/" + recordName(n)) << json{{"player", {{"name", names[n - 1]}, {"fruit", "plum"}}}}.dump();
  eng::setQuiet(true);
  Kept before[5];
  std::optional<Kept> waiting[5];  // each player's undo copy before the life
  int undos = 0, csvs = 0, switches = 0, corners = 0, settingsSaved = 0;
  Lives lives(trace, d.path + "/stderr.txt");
  for (long k = 0; k < kills; ++k) {
    std::uniform_real_distribution<double> shortLife(1, 10), longLife(10, 90);
    double lifeGameS = (rng() % 3 == 0) ? longLife(rng) : shortLife(rng);
    d.writeFile("input.jsonl", familyScript(rng, lifeGameS * 1000));
    std::vector<std::string> args = {"--headless", "--autoplay", "random", "--seed", std::to_string(rng() % 100000),
                                     "--data-dir", data, "--input", d.path + "/input.jsonl"};
    std::vector<json> events;
    std::string moment;
    ASSERT_TRUE(lives.live(args, lifeGameS, events, moment)) << "kill " << k << ": the game ended by itself:\n" << lives.ended;
    for (auto& e : events) {
      switches += e["name"] == "player_changed";
      corners += e["name"] == "show_overlay" && e["data"].is_object() &&
                 e["data"].value("sceneName", "").find("grownups") != std::string::npos;
    }

    const std::string at = "kill " + std::to_string(k) + " (" + moment + ")";
    // Every file parses; each record (and undo copy) loads as it is.
    for (auto& e : fs::directory_iterator(data)) {
      std::string n = e.path().filename().string();
      EXPECT_EQ(n.find(".bad"), std::string::npos) << at << ": a backup was made: " << n;
      if (n == "tallyfruit_progress.csv") {
        std::string text = *eng::readTextFile(e.path().string());
        EXPECT_EQ(text.rfind("player,name,level", 0), 0u) << at << ": the CSV is cut";
        EXPECT_EQ(text.back(), '\n') << at << ": the CSV is cut";
        continue;
      }
      if (n.find(".json") == std::string::npos || n.find(".tmp") != std::string::npos) continue;
      std::string err;
      auto disk = eng::readJsonFile(e.path().string(), &err);
      ASSERT_TRUE(disk && disk->is_object()) << at << ": " << n << " " << err;
      if (n == "settings.json") {
        ::testing::internal::CaptureStderr();
        eng::LocalSettings settings;
        settings.load(e.path().string());
        std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(said.empty()) << at << ": settings.json needed mending:\n" << said;
        settingsSaved += disk->contains("volumes") || disk->contains("lang");
        continue;
      }
      fs::remove_all(check);
      fs::create_directories(check);
      fs::copy_file(e.path(), check + "/databox_custom.json");
      ::testing::internal::CaptureStderr();
      tf::databox().clear();
      tf::databox().init(tf::App::defaults(), check);
      std::string said = ::testing::internal::GetCapturedStderr();
      EXPECT_TRUE(said.empty()) << at << ": loading " << n << " repaired it:\n" << said;
      tf::databox().clear();
    }
    // No player's progress is lost: what a start over cleared waits in the undo copy.
    for (int n = 1; n <= 4; ++n) {
      const std::string path = data + "/" + recordName(n);
      auto rec = eng::readJsonFile(path);
      ASSERT_TRUE(rec) << at << ": player " << n << "'s record is gone";
      auto undo = eng::readJsonFile(path + ".undo");
      Kept now = Kept::of(*rec);
      // Or Undo brought back the copy that was waiting (what was played since goes with it).
      EXPECT_TRUE(now.holds(before[n]) || (undo && Kept::of(*undo).holds(before[n])) ||
                  (waiting[n] && now.holds(*waiting[n])))
          << at << ": player " << n << " lost progress";
      undos += undo.has_value();
      before[n] = now;
      waiting[n] = undo ? std::optional<Kept>(Kept::of(*undo)) : std::nullopt;
    }
    csvs += fs::exists(data + "/tallyfruit_progress.csv");
  }
  std::string summary = "family kills " + std::to_string(kills) + ", game time " + std::to_string(lives.gameMs / 1000) +
                        " s, corner openings seen " + std::to_string(corners) + ", player switches seen " +
                        std::to_string(switches) + ", undo copies waiting after the kills " + std::to_string(undos) +
                        ", with a CSV " + std::to_string(csvs) + ", with settings saved " +
                        std::to_string(settingsSaved) + " (as far as the cut traces show)";
  std::printf("%s\n", summary.c_str());
  RecordProperty("summary", summary);
}

}  // namespace
