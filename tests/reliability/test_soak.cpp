// Soak: the game played headless for a long time by every bot policy through all eight
// levels, with a restless player on top (suspends and resumes, back keys, the menu opened and
// closed, sound switched, swipes, double and triple taps anywhere), on one data folder.
// Every run ends cleanly (a sanitizer build turns any error or leak into a failure), the
// record reads and loads without a repair whenever it is looked at, and resident memory
// stays flat as the levels go by.
//
// TALLYFRUIT_SOAK_MS is the game time in all (12 minutes by default; tools/reliability/soak.sh
// runs hours of it) and TALLYFRUIT_SOAK_SEED the seed of the player's restlessness.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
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
std::string restlessInput(std::mt19937& rng, double ms) {
  std::ostringstream out;
  std::uniform_real_distribution<double> gap(300, 4000), x(-40, 808), y(-40, 1064), unit(0, 1);
  bool suspended = false;
  for (double t = 2000; t < ms; t += gap(rng)) {
    double pick = unit(rng);
    if (suspended) {
      out << "{\"t\":" << t << ",\"resume\":true}\n";
      suspended = false;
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

TEST(Soak, EveryPolicyThroughAllLevelsWithARestlessPlayer) {
  const long totalMs = envNumber("TALLYFRUIT_SOAK_MS", 12 * 60 * 1000);
  std::mt19937 rng(static_cast<unsigned>(envNumber("TALLYFRUIT_SOAK_SEED", 1)));
  const char* policies[] = {"correct", "random", "wrong"};
  // Rounds of at most 20 minutes of game time, each from another level and with another policy.
  const long rounds = std::max(8L, (totalMs + 1199999) / 1200000);
  const double roundMs = static_cast<double>(totalMs) / rounds;
  tfrun::TempDir d("tf-soak");
  const std::string data = d.path + "/data", check = d.path + "/check";
  eng::setQuiet(true);
  int looks = 0, levelEnds = 0;
  long firstRss = -1, worstGrowthKb = 0;
  for (long r = 0; r < rounds; ++r) {
    const std::string policy = policies[r % 3];
    const int level = static_cast<int>(r % 8) + 1;
    d.writeFile("input.jsonl", restlessInput(rng, roundMs));
    const std::string trace = d.path + "/trace.jsonl";
    tfrun::Run run;
    ASSERT_TRUE(run.start({"--headless", "--device", r % 2 ? "AndroidPhone" : "iPad", "--level", std::to_string(level),
                           "--autoplay", policy, "--seed", std::to_string(rng() % 100000), "--input",
                           d.path + "/input.jsonl", "--data-dir", data, "--run-ms",
                           std::to_string(static_cast<long>(roundMs)), "--trace", trace},
                          d.path + "/stderr.txt"));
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
    // The record after the round loads as it is.
    fs::remove_all(check);
    fs::create_directories(check);
    fs::copy_file(data + "/databox_custom.json", check + "/databox_custom.json");
    ::testing::internal::CaptureStderr();
    tf::databox().clear();
    tf::databox().init(tf::App::defaults(), check);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(said.empty()) << "round " << r << ": loading repaired the record:\n" << said;
    tf::databox().clear();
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
  std::printf("soak: %ld rounds, %ld s of game time, %d level ends, record read %d times during play, "
              "worst growth within a round %ld kB (first round %ld kB)\n",
              rounds, totalMs / 1000, levelEnds, looks, worstGrowthKb, firstRss);
  EXPECT_GT(levelEnds, 0);
}

}  // namespace
