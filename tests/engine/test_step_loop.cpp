// The one main loop of every platform: wall time in, fixed steps of 1000/60 ms out, a
// stall's backlog dropped, the end reached exactly, and nothing run past a quit or while a scene
// change waits for its files.
#include <gtest/gtest.h>

#include <vector>

#include "engine/engine.hpp"
#include "engine/step_loop.hpp"

using namespace eng;

namespace {

constexpr double kStep = StepLoop::kStepMs;

TEST(StepLoop, WallTimeBecomesWholeFixedSteps) {
  struct Case {
    const char* what;
    std::vector<double> passes;  // the time that passed before each pass
    std::vector<int> steps;      // the steps each pass runs
    double clockMs;
  } cases[] = {
      {"one step's time, one step", {kStep}, {1}, kStep},
      {"short passes add up", {10, 10, 10, 10}, {0, 1, 0, 1}, 2 * kStep},
      {"a 90 ms frame: five steps, the rest owed", {90, 11}, {5, 1}, 6 * kStep},
      // A pass runs 8 steps at most: the rest of a stall is dropped, not raced through later.
      {"a long stall", {5000, 0, kStep}, {8, 0, 1}, 9 * kStep},
      {"nothing passed", {0, 0}, {0, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Engine& e = Engine::initForTests();
    StepLoop loop(e, -1);
    std::vector<int> steps;
    for (double ms : c.passes) {
      loop.elapse(ms);
      steps.push_back(loop.pass());
    }
    EXPECT_EQ(steps, c.steps);
    EXPECT_NEAR(e.now(), c.clockMs, 1e-9);
    EXPECT_FALSE(loop.ended());
  }
}

TEST(StepLoop, TheLastStepLandsOnTheEnd) {
  Engine& e = Engine::initForTests();
  StepLoop loop(e, 40);
  loop.elapse(250);
  EXPECT_EQ(loop.pass(), 3);  // 16.7, 33.3, then a cut step to 40
  EXPECT_DOUBLE_EQ(e.now(), 40);
  EXPECT_TRUE(loop.endReached());
  EXPECT_TRUE(loop.ended());
  loop.elapse(250);
  EXPECT_EQ(loop.pass(), 0);
  EXPECT_DOUBLE_EQ(e.now(), 40);
}

TEST(StepLoop, NoStepRunsPastAQuit) {
  Engine& e = Engine::initForTests();
  e.scheduler().timer(20, [&] { e.requestQuit(3); });
  StepLoop loop(e, -1);
  loop.elapse(250);
  EXPECT_EQ(loop.pass(), 2);  // the timer fires in the second step
  EXPECT_TRUE(loop.ended());
  EXPECT_FALSE(loop.endReached());
  EXPECT_EQ(e.exitStatus(), 3);
}

TEST(StepLoop, TheClockStandsWhileASceneWaitsForItsFiles) {
  Engine& e = Engine::initForTests();
  auto& sm = e.scenes();
  sm.registerScene("next", [](Scene&) {});
  bool in = false;
  sm.assetsOf = [](const std::string& name, const nlohmann::json&) { return SceneManager::AssetList{name}; };
  sm.assetsIn = [&](const SceneManager::AssetList&) { return in; };
  StepLoop loop(e, -1);
  loop.elapse(kStep);
  ASSERT_EQ(loop.pass(), 1);
  sm.gotoScene("next", 0);
  loop.elapse(5 * kStep);
  EXPECT_EQ(loop.pass(), 0);
  EXPECT_TRUE(loop.waiting());
  EXPECT_DOUBLE_EQ(e.now(), kStep);
  // The files come: the change is made at the next pass, and the time owed while waiting is
  // not raced through afterwards.
  in = true;
  loop.elapse(kStep);
  EXPECT_EQ(loop.pass(), 1);
  EXPECT_FALSE(loop.waiting());
  EXPECT_EQ(sm.currentSceneName(), "next");
  EXPECT_NEAR(e.now(), 2 * kStep, 1e-9);
  sm.assetsIn = nullptr;
  sm.assetsOf = nullptr;
}

}  // namespace
