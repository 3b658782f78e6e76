// Soak: the game played headless for a long time by every bot policy through all eight
// levels, with a restless player on top (suspends and resumes, back keys, the menu opened and
// closed, sound switched, swipes, double and triple taps anywhere), on one data folder.
// Every run ends cleanly (a sanitizer build turns any error or leak into a failure), the
// record reads and loads without a repair whenever it is looked at, and resident memory
// stays flat as the levels go by.
//
// TALLYFRUIT_SOAK_MS is the game time in all (12 minutes by default; tools/reliability/soak.sh
// runs hours of it), TALLYFRUIT_SOAK_SECONDS keeps adding rounds until that much wall time
// has passed, and TALLYFRUIT_SOAK_SEED is the seed of the player's restlessness.
// TALLYFRUIT_SOAK_FAMILY=1 plays a family instead: four players, each with every grown-ups'
// setting on (relaxed play, reading aloud, harder choices, practice) and the volumes set;
// the rounds take turns through the players and the restless player also switches between
// them; after each round every player's record loads without a repair.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "libs/databox.hpp"
#include "modules/app/app.hpp"
#include "programRun.hpp"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

long envNumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

long residentKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

// A restless player's input for `ms` of game time on a 768 x 1024 content area.
// With `family`, now and then a switch to another of the four players.
std::string restlessInput(std::mt19937& rng, double ms, bool family) {
  std::ostringstream out;
  std::uniform_real_distribution<double> gap(300, 4000), x(-40, 808), y(-40, 1064), unit(0, 1);
  bool suspended = false;
  for (double t = 2000; t < ms; t += gap(rng)) {
    double pick = unit(rng);
    if (suspended) {
      out << "{\"t\":" << t << ",\"resume\":true}\n";
      suspended = false;
    } else if (family && unit(rng) < 0.03) {
      out << "{\"t\":" << t << ",\"event\":\"player_switch\",\"data\":" << 1 + rng() % 4 << "}\n";
    } else if (pick < 0.08) {
      out << "{\"t\":" << t << ",\"suspend\":true}\n";
      suspended = true;
    } else if (pick < 0.16) {
      out << "{\"t\":" << t << ",\"key\":\"back\"}\n";
    } else if (pick < 0.26) {
      out << "{\"t\":" << t << ",\"event\":\"slideout menu toggle\",\"data\":{}}\n";
      out << "{\"t\":" << t + 900 + 800 * unit(rng) << ",\"event\":\"slideout menu toggle\",\"data\":{}}\n";
    } else if (pick < 0.32) {
      out << "{\"t\":" << t << ",\"event\":\"sound_option_change\",\"data\":" << (unit(rng) < 0.5 ? "true" : "false")
          << "}\n";
    } else if (pick < 0.42) {
      double y0 = y(rng);
      out << "{\"t\":" << t << ",\"drag\":[[" << x(rng) << "," << y0 << "],[" << x(rng) << "," << y0 + 40 * unit(rng)
          << "]],\"ms\":" << 80 + 300 * unit(rng) << "}\n";
    } else {
      // Two or three quick taps on one spot: a fruit, a button or nothing.
      double px = x(rng), py = y(rng);
      int taps = unit(rng) < 0.5 ? 2 : 3;
      for (int i = 0; i < taps; ++i) out << "{\"t\":" << t + 70 * i << ",\"tap\":[" << px << "," << py << "]}\n";
    }
  }
  return out.str();
}

// The record files of a family of four, each with every grown-ups' setting on.
void seedFamily(const std::string& data) {
  fs::create_directories(data);
  const json on = {{"relaxed", true}, {"readAll", true}, {"nearChoices", true}, {"practise", true}};
  const char* names[] = {"Ann", "Bo", "Cy", "Di"};
  for (int n = 1; n <= 4; ++n) {
    json rec = {{"player", {{"name", names[n - 1]}, {"fruit", "cherry"}}}, {"grownups", on}};
    std::ofstream(data + "/" + (n == 1 ? std::string("databox_custom.json")
                                       : "databox_player" + std::to_string(n) + ".json"))
        << rec.dump();
  }
  std::ofstream(data + "/settings.json")
      << json{{"volumes", {{"voice", 0.8}, {"effects", 0.5}, {"music", 0.3}}}, {"player", 1}}.dump();
}

TEST(Soak, EveryPolicyThroughAllLevelsWithARestlessPlayer) {
  const long totalMs = envNumber("TALLYFRUIT_SOAK_MS", 12 * 60 * 1000);
  const long wallSeconds = envNumber("TALLYFRUIT_SOAK_SECONDS", 0);
  const bool family = envNumber("TALLYFRUIT_SOAK_FAMILY", 0) != 0;
  std::mt19937 rng(static_cast<unsigned>(envNumber("TALLYFRUIT_SOAK_SEED", 1)));
  const char* policies[] = {"correct", "random", "wrong"};
  // Rounds of at most 20 minutes of game time, each from another level and with another policy.
  const long rounds = std::max(8L, (totalMs + 1199999) / 1200000);
  const double roundMs = static_cast<double>(totalMs) / rounds;
  tfrun::TempDir d("tf-soak");
  const std::string data = d.path + "/data", check = d.path + "/check";
  if (family) seedFamily(data);
  eng::setQuiet(true);
  int looks = 0, levelEnds = 0;
  long firstRss = -1, worstGrowthKb = 0, played = 0;
  const auto began = std::chrono::steady_clock::now();
  auto wallLeft = [&] {
    return wallSeconds > 0 &&
           std::chrono::steady_clock::now() - began < std::chrono::seconds(wallSeconds);
  };
  for (long r = 0; r < rounds || wallLeft(); ++r, ++played) {
    const std::string policy = policies[r % 3];
    const int level = static_cast<int>(r % 8) + 1;
    d.writeFile("input.jsonl", restlessInput(rng, roundMs, family));
    const std::string trace = d.path + "/trace.jsonl";
    std::vector<std::string> args = {"--headless", "--device", r % 2 ? "AndroidPhone" : "iPad", "--level",
                                     std::to_string(level), "--autoplay", policy, "--seed",
                                     std::to_string(rng() % 100000), "--input", d.path + "/input.jsonl",
                                     "--data-dir", data, "--run-ms", std::to_string(static_cast<long>(roundMs)),
                                     "--trace", trace};
    if (family) args.insert(args.end(), {"--player", std::to_string(r % 4 + 1)});
    tfrun::Run run;
    ASSERT_TRUE(run.start(args, d.path + "/stderr.txt"));
    std::vector<long> rss;
    int status = 0;
    for (;;) {
      pid_t w = waitpid(run.pid, &status, WNOHANG);
      if (w == run.pid) break;
      long kb = residentKb(run.pid);
      if (kb > 0) rss.push_back(kb);
      // Whenever it is looked at, the saved record reads.
      auto disk = eng::readJsonFile(data + "/databox_custom.json");
      if (fs::exists(data + "/databox_custom.json")) {
        ASSERT_TRUE(disk && disk->is_object()) << "round " << r << ": the record did not read during play";
        ++looks;
      }
      usleep(20000);
    }
    std::string err = run.stderrText();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "round " << r << " (" << policy << ", level " << level << ") ended badly:\n" << err.substr(0, 4000);
    EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err.substr(0, 4000);
    EXPECT_EQ(err.find("runtime error"), std::string::npos) << err.substr(0, 4000);
    for (auto& e : tfrun::readTrace(trace)) levelEnds += e["name"] == "level_completed";
    // Every record after the round loads as it is.
    for (int n = 1; n <= (family ? 4 : 1); ++n) {
      const std::string name = n == 1 ? "databox_custom.json" : "databox_player" + std::to_string(n) + ".json";
      fs::remove_all(check);
      fs::create_directories(check);
      fs::copy_file(data + "/" + name, check + "/" + name);
      ::testing::internal::CaptureStderr();
      tf::databox().clear();
      tf::databox().init(tf::App::defaults(), check, name);
      std::string said = ::testing::internal::GetCapturedStderr();
      EXPECT_TRUE(said.empty()) << "round " << r << ": loading repaired " << name << ":\n" << said;
      if (family) {
        EXPECT_EQ(tf::databox().record().value("grownups", json::object()).value("practise", false), true)
            << name << ": a setting went";
      }
      tf::databox().clear();
    }
    // Memory over the round: the last quarter no higher than the second (room for noise). An
    // AddressSanitizer build keeps freed memory in quarantine, so there it says nothing.
    if (rss.size() >= 20 && !kSanitized) {
      auto median = [](std::vector<long> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
      };
      size_t q = rss.size() / 4;
      long second = median({rss.begin() + q, rss.begin() + 2 * q});
      long last = median({rss.end() - q, rss.end()});
      worstGrowthKb = std::max(worstGrowthKb, last - second);
      EXPECT_LE(last, second + second / 10 + 16384) << "round " << r << ": resident memory grew from " << second
                                                    << " kB to " << last << " kB";
      if (firstRss < 0) firstRss = second;
    }
  }
  std::printf("soak: %ld rounds%s, %ld s of game time in %ld s, %d level ends, record read %d times during play, "
              "worst growth within a round %ld kB (first round %ld kB)\n",
              played, family ? " (a family of four, every setting on)" : "",
              static_cast<long>(static_cast<double>(played) * roundMs / 1000),
              static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - began).count()),
              levelEnds, looks, worstGrowthKb, firstRss);
  EXPECT_GT(levelEnds, 0);
}

}  // namespace
