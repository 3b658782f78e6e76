/*
 * Moves the engine's clock by hand and checks what tweens, timers and frame callbacks have done by
 * then. Each test starts from a fresh engine with its clock at 0, so the times below are absolute
 * milliseconds. Objects are put on the stage first, because taking them off it is one of the ways
 * their work ends.
 */
#include <gtest/gtest.h>

#include "engine/engine.hpp"

using namespace eng;

class SchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override { Engine::initForTests(); }
  Scheduler& s() { return engine().scheduler(); }
};

TEST_F(SchedulerTest, TweenReachesExactEndValuesForEveryEasing) {
  for (Easing e : {Easing::Linear, Easing::OutExpo, Easing::InOutExpo, Easing::OutQuad, Easing::OutBack}) {
    auto r = newRect(engine().stage(), 0, 0, 10, 10);
    bool done = false;
    // With a delay of 100 and a length of 400 the tween ends at 500: the checks fall at 99, 399
    // and 519.
    s().tweenTo(r, {{{Prop::X, 300}, {Prop::Alpha, 0.25}}, 400, 100, e, "", [&] { done = true; }, nullptr});
    engine().advance(99);
    EXPECT_DOUBLE_EQ(r->x, 0) << "delay not honoured";
    engine().advance(300);
    EXPECT_FALSE(done);
    engine().advance(120);
    EXPECT_TRUE(done);
    EXPECT_DOUBLE_EQ(r->x, 300);
    EXPECT_DOUBLE_EQ(r->alpha, 0.25);
  }
}

TEST_F(SchedulerTest, LinearMidpointAndOutExpoIsAhead) {
  auto a = newRect(engine().stage(), 0, 0, 1, 1);
  auto b = newRect(engine().stage(), 0, 0, 1, 1);
  s().tweenTo(a, {{{Prop::X, 100}}, 1000, 0, Easing::Linear, "", nullptr, nullptr});
  s().tweenTo(b, {{{Prop::X, 100}}, 1000, 0, Easing::OutExpo, "", nullptr, nullptr});
  // Halfway, the linear tween is at 50, while the usual exponential ease-out, 1 - 2^(-10 * 0.5),
  // is already near 96.9.
  engine().advance(500);
  EXPECT_NEAR(a->x, 50, 1.0);
  EXPECT_GT(b->x, 95);
}

TEST_F(SchedulerTest, CancelByTagAndByObjectAndRemovedObjects) {
  auto a = newRect(engine().stage(), 0, 0, 1, 1);
  auto b = newRect(engine().stage(), 0, 0, 1, 1);
  auto c = newRect(engine().stage(), 0, 0, 1, 1);
  int completions = 0;
  s().tweenTo(a, {{{Prop::X, 100}}, 500, 0, Easing::Linear, "anim", [&] { ++completions; }, nullptr});
  s().tweenTo(b, {{{Prop::X, 100}}, 500, 0, Easing::Linear, "other", [&] { ++completions; }, nullptr});
  s().tweenTo(c, {{{Prop::X, 100}}, 500, 0, Easing::Linear, "other", [&] { ++completions; }, nullptr});
  // At 100 of 500 ms each x is near 20, so a value under 30 later shows that the tween stopped
  // here. b and c share a tag that is not cancelled, and each must end by its own route.
  engine().advance(100);
  s().cancelTag("anim");
  s().cancelObject(b.get());
  c->removeSelf();
  engine().advance(1000);
  EXPECT_EQ(completions, 0);
  EXPECT_LT(a->x, 30);
  EXPECT_LT(b->x, 30);
  EXPECT_EQ(s().liveTweens(), 0u);
}

TEST_F(SchedulerTest, TimersFireAtExactTimesAndPauseResume) {
  std::vector<double> fired;
  s().timer(1200, [&] { fired.push_back(s().now()); });
  // Fires three times in all. The pause moves its second firing from 200 to 1200, level with the
  // single timer, so the equal times do not show which ran first.
  TimerId rep = s().timer(100, [&] { fired.push_back(s().now()); }, 3);
  engine().advance(150);
  s().pauseTimer(rep);
  engine().advance(1000);  // paused for 1000 ms
  s().resumeTimer(rep);
  engine().advance(1000);
  ASSERT_EQ(fired.size(), 4u);
  EXPECT_DOUBLE_EQ(fired[0], 100);
  EXPECT_DOUBLE_EQ(fired[1], 1200);
  EXPECT_DOUBLE_EQ(fired[2], 1200);  // 50 ms left when paused at 150, resumed at 1150
  EXPECT_DOUBLE_EQ(fired[3], 1300);
}

TEST_F(SchedulerTest, ChainedTimersKeepMillisecondTimelines) {
  std::vector<double> at;
  s().timer(500, [&] {
    at.push_back(s().now());
    // Counts from the firing time of the outer timer, 500, and not from the end of the frame,
    // which gives exactly 850.
    s().timer(350, [&] { at.push_back(s().now()); });
  });
  engine().advance(2000);
  ASSERT_EQ(at.size(), 2u);
  EXPECT_DOUBLE_EQ(at[1], 850);
}

TEST_F(SchedulerTest, OwnedTimersAndFrameCallbacksDieWithTheirObject) {
  auto g = newGroup(engine().stage());
  auto r = newRect(g, 0, 0, 1, 1);
  int ticks = 0, fires = 0;
  s().onFrame([&](double) { ++ticks; }, r);
  s().timer(500, [&] { ++fires; }, 1, r);
  engine().advance(100);
  int before = ticks;
  // The test still holds r, so leaving the stage is enough to end its callbacks, without the
  // object being destroyed.
  g->removeSelf();  // the parent goes, so the child's callbacks go too
  engine().advance(1000);
  EXPECT_EQ(ticks, before);
  EXPECT_EQ(fires, 0);
  EXPECT_EQ(s().liveTimers(), 0u);
}
