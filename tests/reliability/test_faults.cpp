// Faults a child or a parent meets when things overlap, end early or arrive damaged.
#include <gtest/gtest.h>
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "programRun.hpp"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// ---- scene changes that overlap ----

struct PhaseLog {
  std::map<std::string, std::vector<std::string>> of;
  void attach(const std::string& name) {
    eng::engine().scenes().registerScene(name, [this, name](eng::Scene& s) {
      s.show = [this, name](eng::Scene&, eng::Phase p) { of[name].push_back(p == eng::Phase::Will ? "show will" : "show did"); };
      s.hide = [this, name](eng::Scene&, eng::Phase p) { of[name].push_back(p == eng::Phase::Will ? "hide will" : "hide did"); };
    });
  }
  int count(const std::string& name, const std::string& phase) const {
    auto it = of.find(name);
    if (it == of.end()) return 0;
    return static_cast<int>(std::count(it->second.begin(), it->second.end(), phase));
  }
};

// Every scene that stops being current gets its hide(did) exactly once, and the one left
// current is whole, however close together the changes come.
TEST(OverlappingSceneChanges, EverySceneLeftIsHiddenOnceAndTheLastOneShows) {
  struct Case {
    std::vector<std::string> scenes;  // gone to in turn, each with a 400 ms fade
    double gapMs;                     // between two changes
  };
  const Case cases[] = {{{"b", "c"}, 50}, {{"b", "c"}, 0}, {{"b", "c"}, 199}, {{"b", "c"}, 399},
                        {{"b", "c", "a"}, 50}, {{"b", "a"}, 50}, {{"b", "c", "b", "a"}, 30}, {{"b", "c"}, 400}};
  for (const Case& c : cases) {
    eng::Engine::initForTests();
    PhaseLog log;
    for (const char* n : {"a", "b", "c"}) log.attach(n);
    auto& sm = eng::engine().scenes();
    sm.gotoScene("a", 0);
    std::vector<std::string> left;  // scenes made current and then left, in order
    std::string current = "a";
    for (const std::string& next : c.scenes) {
      left.push_back(current);
      current = next;
      sm.gotoScene(next, 400);
      eng::engine().advance(c.gapMs);
    }
    eng::engine().advance(1000);
    std::string label = "gap " + std::to_string(c.gapMs);
    for (auto& n : c.scenes) label += " " + n;
    EXPECT_EQ(sm.currentSceneName(), current) << label;
    EXPECT_FALSE(sm.isTransitioning()) << label;
    std::map<std::string, int> times;
    for (auto& n : left) ++times[n];
    for (const char* n : {"a", "b", "c"}) {
      EXPECT_EQ(log.count(n, "hide will"), times[n]) << label << " scene " << n;
      EXPECT_EQ(log.count(n, "hide did"), times[n]) << label << " scene " << n;
      int shown = log.count(n, "show will");
      EXPECT_EQ(log.count(n, "show did"), shown) << label << " scene " << n;
      // Each showing ends before the next one starts.
      auto& seq = log.of[n];
      for (size_t i = 1; i < seq.size(); ++i)
        EXPECT_FALSE(seq[i - 1] == seq[i]) << label << " scene " << n << ": " << seq[i] << " twice";
    }
    auto* cur = sm.scene(current);
    ASSERT_NE(cur, nullptr);
    EXPECT_TRUE(cur->view->isVisible) << label;
    EXPECT_DOUBLE_EQ(cur->view->alpha, 1.0) << label;
    for (const char* n : {"a", "b", "c"})
      if (n != current && sm.scene(n)) {
        EXPECT_FALSE(sm.scene(n)->view->isVisible) << label << " " << n;
      }
  }
}

// The double back press on an Android phone: out of a level and on to the chooser while
// the first fade still runs. The level comes back later and takes all its answers, once each.
TEST(OverlappingSceneChanges, DoubleBackPressDuringALevelLeavesOneQuestionFlow) {
  for (int second : {10050, 10100}) {
    tfrun::TempDir d;
    d.writeFile("input.jsonl", "{\"t\":10000,\"key\":\"back\"}\n{\"t\":" + std::to_string(second) + ",\"key\":\"back\"}\n");
    std::string trace = d.path + "/trace.jsonl";
    int rc = tfrun::runProgram({"--headless", "--device", "AndroidPhone", "--level", "1", "--seed", "4", "--autoplay",
                                "correct", "--autoplay-end", "quit", "--input", d.path + "/input.jsonl", "--data-dir",
                                d.path + "/data", "--run-ms", "200000", "--trace", trace},
                               d.path + "/stderr.txt");
    ASSERT_EQ(rc, 0) << second;
    auto events = tfrun::readTrace(trace);
    // The back keys took the player out of the level and back in.
    int levelShown = 0;
    for (auto& e : events)
      if (e["name"] == "scene_change" && e["data"]["sceneName"] == "scenes.scene_level") ++levelShown;
    EXPECT_EQ(levelShown, 2) << second;
    // Questions one at a time: each answered once before the next is set.
    int open = 0, questions = 0;
    for (auto& e : events) {
      if (e["name"] == "question_setvalues") {
        EXPECT_LE(open, 0) << second << ": a question set while another is open at " << e["t"];
        open = 1;
        ++questions;
      } else if (e["name"] == "answer_correct") {
        EXPECT_EQ(open, 1) << second << ": an answer without its question at " << e["t"];
        open = 0;
      }
    }
    EXPECT_EQ(questions, 8) << second;
    ASSERT_EQ(tfrun::countEvents(events, "level_completed"), 1) << second;
    for (auto& e : events)
      if (e["name"] == "level_completed") {
        EXPECT_EQ(e["data"]["levelId"], 1);
        EXPECT_EQ(e["data"]["scores"]["countCorrect"], 8) << second;
        EXPECT_EQ(e["data"]["scores"]["countWrong"], 0) << second;
      }
    EXPECT_EQ(tfrun::countEvents(events, "answer_correct"), 8) << second;
  }
}

// ---- programs started for sharing ----

// Children of this process that have ended and were never reaped.
int zombieChildren() {
  int n = 0;
  DIR* d = opendir("/proc");
  if (!d) return -1;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
    std::ifstream in(std::string("/proc/") + e->d_name + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int ppid = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == getpid() && state == 'Z') ++n;
  }
  closedir(d);
  return n;
}

TEST(SpawnedPrograms, AShareByMailLeavesNoZombieBehind) {
  tfrun::TempDir d;
  // A mail program that returns at once, first on the path.
  d.writeFile("xdg-email", "#!/bin/sh\nexit 0\n");
  fs::permissions(d.path + "/xdg-email", fs::perms::owner_all);
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (d.path + ":" + oldPath).c_str(), 1);
  auto native = eng::makeDesktopNative();
  ASSERT_TRUE(native->canShowMail());
  for (int i = 0; i < 3; ++i) {
    eng::MailRequest m;
    m.subject = "Tallyfruit";
    m.body = "Look at this game";
    EXPECT_TRUE(native->showMail(m));
  }
  setenv("PATH", oldPath.c_str(), 1);
  // Give the programs time to end (a loaded machine may take seconds); none may stay behind
  // as a zombie once every one of them has ended.
  int zombies = -1;
  for (int i = 0; i < 1000 && zombies != 0; ++i) {
    usleep(10000);
    zombies = zombieChildren();
  }
  EXPECT_EQ(zombies, 0);
}

// ---- stopping ----

// SIGTERM and SIGINT stop a headless run at once, cleanly, with the record saved.
TEST(StopSignals, HeadlessRunsStopOnTermAndInt) {
  for (int sig : {SIGTERM, SIGINT}) {
    tfrun::TempDir d;
    tfrun::Run r;
    ASSERT_TRUE(r.start({"--headless", "--autoplay", "correct", "--seed", "3", "--data-dir", d.path + "/data",
                         "--trace", d.path + "/trace.jsonl"},
                        d.path + "/stderr.txt"));
    // Wait until it is playing: a question asked means the main loop runs (the record is
    // written earlier, while start-up may still take a while on a loaded machine).
    auto playing = [&] {
      std::ifstream in(d.path + "/trace.jsonl");
      std::string text((std::istreambuf_iterator<char>(in)), {});
      return text.find("\"question_setvalues\"") != std::string::npos;
    };
    for (int i = 0; i < 3000 && !playing(); ++i) usleep(10000);
    ASSERT_TRUE(playing()) << r.stderrText();
    kill(r.pid, sig);
    int status = 0;
    ASSERT_TRUE(r.wait(10, &status)) << "signal " << sig << " did not stop the run";
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << sig << " killed it instead of stopping it";
    EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
    EXPECT_NE(r.stderrText().find(sig == SIGTERM ? "stopping on SIGTERM" : "stopping on SIGINT"), std::string::npos)
        << r.stderrText();
    auto saved = eng::readJsonFile(d.path + "/data/databox_custom.json");
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->is_object());
  }
}

// ---- the test bot ----

// Bus events the bot cannot read (sent by a script, say) are ignored, not fatal.
TEST(TestBot, OddQuestionEventsAreIgnored) {
  tfrun::TempDir d;
  d.writeFile("input.jsonl",
              "{\"t\":2500,\"event\":\"question_setvalues\",\"data\":null}\n"
              "{\"t\":2600,\"event\":\"question_setvalues\",\"data\":5}\n"
              "{\"t\":2700,\"event\":\"question_setvalues\",\"data\":{\"correctValue\":\"seven\"}}\n"
              "{\"t\":2800,\"event\":\"question_setvalues\",\"data\":[1,2]}\n");
  for (const char* policy : {"random", "correct"}) {
    int rc = tfrun::runProgram({"--headless", "--autoplay", policy, "--seed", "5", "--input", d.path + "/input.jsonl",
                                "--data-dir", d.path + "/data-" + policy, "--run-ms", "20000"},
                               d.path + "/stderr.txt");
    EXPECT_EQ(rc, 0) << policy << ":\n" << tfrun::Run{-1, d.path + "/stderr.txt"}.stderrText();
  }
}

// ---- the scheduler ----

// A repeating timer keeps its own cadence from one due time to the next, whatever the
// frame grid: delays off the 1000/60 ms grid show a repeat scheduled from the frame instead.
TEST(RepeatingTimers, RepeatsKeepTheirOwnCadenceOffTheFrameGrid) {
  for (double delay : {37.0, 23.5, 61.0, 100.0 / 3.0 + 1.0}) {
    eng::Engine::initForTests();
    auto& s = eng::engine().scheduler();
    std::vector<double> fired;
    eng::TimerId forever = s.timer(delay, [&] { fired.push_back(s.now()); }, 0);
    eng::engine().advance(1000);
    s.cancelTimer(forever);
    ASSERT_EQ(fired.size(), static_cast<size_t>(1000 / delay)) << delay;
    for (size_t i = 0; i < fired.size(); ++i) EXPECT_NEAR(fired[i], delay * (i + 1), 1e-6) << delay << " #" << i;
    // Paused and resumed mid-interval, it goes on from what was left.
    fired.clear();
    eng::TimerId t = s.timer(delay, [&] { fired.push_back(s.now()); }, 3);
    double start = s.now();
    eng::engine().advance(delay * 1.5);
    s.pauseTimer(t);
    eng::engine().advance(250);
    s.resumeTimer(t);
    eng::engine().advance(1000);
    ASSERT_EQ(fired.size(), 3u) << delay;
    EXPECT_NEAR(fired[0], start + delay, 1e-6) << delay;
    double paused = start + delay * 1.5;
    EXPECT_NEAR(fired[2] - fired[1], delay, 1e-6) << delay;
    EXPECT_GT(fired[1], paused + 250 - 1e-6) << delay;
  }
}

}  // namespace
