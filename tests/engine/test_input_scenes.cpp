#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/engine.hpp"

using namespace eng;

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { Engine::initForTests(); }
};

TEST_F(InputTest, FrontObjectConsumesAndUnconsumedTouchesReachTheAppStream) {
  auto& e = engine();
  std::vector<std::string> log;
  auto back = newRect(e.stage(), 0, 0, 200, 200);
  back->addTouchListener([&](const TouchEvent& t) {
    log.push_back(std::string("back:") + phaseName(t.phase));
    return true;
  });
  auto front = newRect(e.stage(), 50, 50, 50, 50);
  bool frontConsumes = true;
  front->addTouchListener([&](const TouchEvent& t) {
    log.push_back(std::string("front:") + phaseName(t.phase));
    return frontConsumes;
  });
  e.input().addRuntimeTouchListener([&](const TouchEvent& t) {
    log.push_back(std::string("app:") + phaseName(t.phase) + ":" + std::to_string(int(t.xStart)));
  });
  e.input().touch(TouchPhase::Began, 60, 60);
  frontConsumes = false;
  e.input().touch(TouchPhase::Ended, 60, 60);
  e.input().touch(TouchPhase::Began, 500, 500);
  e.input().touch(TouchPhase::Moved, 510, 500);
  std::vector<std::string> want{"front:began", "front:ended", "back:ended", "app:began:500", "app:moved:500"};
  EXPECT_EQ(log, want);
}

TEST_F(InputTest, InvisibleObjectsTakeTouchesOnlyWhenHitTestable) {
  auto& e = engine();
  int hits = 0;
  auto r = newRect(e.stage(), 0, 0, 100, 100);
  r->isVisible = false;
  r->addTouchListener([&](const TouchEvent&) { ++hits; return true; });
  e.input().touch(TouchPhase::Began, 10, 10);
  r->isHitTestable = true;
  e.input().touch(TouchPhase::Began, 10, 10);
  EXPECT_EQ(hits, 1);
}

TEST_F(InputTest, HitTestFollowsRotationScaleAndAnchor) {
  auto& e = engine();
  auto r = newRect(e.stage(), 300, 300, 200, 20);
  r->setAnchor(0.5, 0.5);
  r->rotation = 90;  // now 20 wide, 200 tall around (300, 300)
  r->addTouchListener([](const TouchEvent&) { return true; });
  EXPECT_EQ(e.input().hitTest(300, 390).size(), 1u);
  EXPECT_EQ(e.input().hitTest(390, 300).size(), 0u);
  r->rotation = 0;
  r->xScale = -1;  // mirrored: same box
  EXPECT_EQ(e.input().hitTest(390, 300).size(), 1u);
}

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override { Engine::initForTests(); }
  std::vector<std::string> log;
  void add(const std::string& name) {
    engine().scenes().registerScene(name, [this, name](Scene& s) {
      s.create = [this, name](Scene&) { log.push_back(name + ":create"); };
      s.show = [this, name](Scene& sc, Phase p) {
        log.push_back(name + (p == Phase::Will ? ":show.will@" : ":show.did@") + std::to_string(int(engine().now())) +
                      (sc.params.is_object() ? ":" + sc.params.dump() : ""));
      };
      s.hide = [this, name](Scene&, Phase p) {
        log.push_back(name + (p == Phase::Will ? ":hide.will@" : ":hide.did@") + std::to_string(int(engine().now())));
      };
    });
  }
};

TEST_F(SceneTest, PhasesRunInOrderAroundTheFade) {
  add("a");
  add("b");
  auto& sm = engine().scenes();
  sm.gotoScene("a", 0);
  sm.gotoScene("b", 200, {{"level", 3}});
  EXPECT_TRUE(sm.isTransitioning());
  engine().advance(250);
  std::vector<std::string> want{"a:create", "a:show.will@0", "a:show.did@0", "a:hide.will@0", "b:create",
                                R"(b:show.will@0:{"level":3})", "a:hide.did@200", R"(b:show.did@200:{"level":3})"};
  EXPECT_EQ(log, want);
  EXPECT_EQ(sm.currentSceneName(), "b");
  EXPECT_FALSE(sm.isTransitioning());
  int visible = 0;
  for (auto& c : sm.scenesLayer()->children()) visible += c->isVisible;
  EXPECT_EQ(visible, 1);
  // The hidden scene keeps its animations for its next showing.
  auto cloud = newRect(sm.scene("a")->view, 0, 0, 10, 10);
  engine().scheduler().tweenTo(cloud, {{{Prop::X, 100}}, 100, 0, Easing::Linear, "", nullptr, nullptr});
  engine().advance(200);
  EXPECT_DOUBLE_EQ(cloud->x, 100);
}

// A backend whose files arrive while the game runs: a change waits only for its own scene's
// files, the latest change asked for wins, an overlay asked for meanwhile comes after it, and
// the game clock stands where the change was asked for until it is made.
TEST_F(SceneTest, ChangesWaitForTheirOwnFilesWithTheClockStopped) {
  add("a");
  add("b");
  add("c");
  add("o");
  auto& sm = engine().scenes();
  std::set<std::string> in{"a/"};
  std::vector<std::string> asked;
  sm.assetsOf = [](const std::string& name, const nlohmann::json&) { return SceneManager::AssetList{name + "/"}; };
  sm.assetsIn = [&](const SceneManager::AssetList& l) {
    asked.push_back(l.at(0));
    return in.count(l.at(0)) > 0;
  };
  sm.gotoScene("a", 0);
  EXPECT_EQ(sm.currentSceneName(), "a");
  // Asked by a timer in the middle of a step: the step stops at the timer's time.
  engine().scheduler().timer(105, [&] {
    sm.gotoScene("b", 0);
    sm.gotoScene("c", 0, {{"from", "held"}});
    sm.showOverlay("o", 0);
  });
  double laterTimer = -1;
  engine().scheduler().timer(110, [&] { laterTimer = engine().now(); });
  engine().advance(200);
  EXPECT_TRUE(sm.waiting());
  EXPECT_DOUBLE_EQ(engine().now(), 105);
  EXPECT_TRUE(engine().sceneWaits());
  engine().step(1000.0 / 60, false);  // a frame while waiting: the clock does not move
  EXPECT_DOUBLE_EQ(engine().now(), 105);
  EXPECT_EQ(laterTimer, -1);
  EXPECT_EQ(sm.currentSceneName(), "a");
  in.insert("c/");
  EXPECT_TRUE(engine().sceneWaits());  // c is made; o still waits behind it
  EXPECT_EQ(sm.currentSceneName(), "c");
  EXPECT_EQ(sm.overlayName(), "");
  EXPECT_DOUBLE_EQ(engine().now(), 105);
  in.insert("o/");
  EXPECT_FALSE(engine().sceneWaits());
  EXPECT_EQ(sm.overlayName(), "o");
  // The rest of the cut step ran: the later timer at its own time, the clock at the step's end.
  EXPECT_DOUBLE_EQ(laterTimer, 110);
  EXPECT_NEAR(engine().now(), 7 * 1000.0 / 60, 1e-6);
  EXPECT_EQ(std::count(log.begin(), log.end(), "b:create"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), R"(c:show.will@105:{"from":"held"})"), 1);
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "b/"), 1);
  // With everything in, a change is made at once; closing the overlay drops one still waiting.
  sm.gotoScene("a", 0);
  EXPECT_EQ(sm.currentSceneName(), "a");
  in.erase("o/");
  sm.hideOverlay();
  sm.showOverlay("o", 0);
  EXPECT_TRUE(sm.waiting());
  sm.hideOverlay();
  EXPECT_FALSE(sm.waiting());
  EXPECT_FALSE(engine().sceneWaits());
  sm.assetsIn = nullptr;
  sm.assetsOf = nullptr;
}

TEST_F(SceneTest, OneOverlayAtATimeAndItBlocksTouchesBelow) {
  add("scene");
  add("o1");
  add("o2");
  auto& sm = engine().scenes();
  sm.gotoScene("scene", 0);
  int below = 0;
  auto r = newRect(sm.scene("scene")->view, 0, 0, 768, 1024);
  r->addTouchListener([&](const TouchEvent&) { ++below; return true; });
  sm.showOverlay("o1", 400);
  engine().advance(100);
  sm.showOverlay("o2", 400);  // replaces o1 at once
  EXPECT_EQ(sm.overlayName(), "o2");
  engine().input().touch(TouchPhase::Began, 10, 10);
  EXPECT_EQ(below, 0);
  engine().advance(500);
  sm.hideOverlay();
  EXPECT_EQ(sm.overlayName(), "");
  engine().input().touch(TouchPhase::Began, 10, 10);
  EXPECT_EQ(below, 1);
  // o1 hid before o2 showed; o1's show.did never came because it was replaced.
  auto pos = [&](const std::string& s) { return std::find(log.begin(), log.end(), s) - log.begin(); };
  EXPECT_LT(pos("o1:hide.did@100"), pos("o2:show.will@100"));
  EXPECT_EQ(std::count(log.begin(), log.end(), "o1:show.did@400"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "o2:show.did@500"), 1);
}
