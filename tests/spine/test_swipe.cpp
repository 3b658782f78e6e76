/*
 * Feeds made-up touches to the engine's input and checks which event names the swipe detector
 * dispatches for them. The fixture starts the detector with a callback into the event manager and
 * records the names heard there. Time passes through advance(), so each test sets how long a touch
 * lasts.
 */
#include "libs/appValues.hpp"
#include "libs/swipe.hpp"
#include "spineFixture.hpp"

namespace {

class SpineSwipeTest : public tfspine::SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    // Fixed here because the cases are built round it: 179 must fail and 180 must pass.
    tf::appValues().swipeDistanceThreshold = 180;
    tf::swipe().start([](const char* name) { tf::eventManager().dispatchEvent(name); });
    for (const char* n : {tf::Swipe::SWIPE_LEFT, tf::Swipe::SWIPE_RIGHT, tf::Swipe::SWIPE_UP,
                          tf::Swipe::SWIPE_DOWN, tf::Swipe::CLICK})
      tf::eventManager().addEventListener(n, [this](const tf::Event& e) { heard.push_back(e.name); });
  }
  void TearDown() override {
    tf::swipe().stop();
    SpineTest::TearDown();
  }
  void drag(double dx, double dy, double ms) {
    auto& in = eng::engine().input();
    in.touch(eng::TouchPhase::Began, 300, 500);
    eng::engine().advance(ms / 2);
    in.touch(eng::TouchPhase::Moved, 300 + dx / 2, 500 + dy / 2);
    eng::engine().advance(ms / 2);
    in.touch(eng::TouchPhase::Ended, 300 + dx, 500 + dy);
  }
  std::vector<std::string> heard;
};

TEST_F(SpineSwipeTest, FinishedTouchesBecomeSwipesOrTaps) {
  struct Case {
    double dx, dy, ms;
    const char* want;
  };
  // A swipe needs both distance and speed: 200 units in 200 ms counts, but in 600 ms it is a tap.
  // Reaching 180 exactly is enough, and 200 on both axes counts as vertical.
  const Case cases[] = {
      {200, 0, 200, "swipe right"},
      {200, 0, 600, "touch end no swipe"},
      {179, 0, 100, "touch end no swipe"},
      {0, -179, 100, "touch end no swipe"},
      {200, 200, 200, "swipe down"},
      {-250, -100, 300, "swipe left"},
      {0, -180, 100, "swipe up"},
      {30, 190, 390, "swipe down"},
      {0, 0, 50, "touch end no swipe"},
  };
  for (const Case& c : cases) {
    heard.clear();
    drag(c.dx, c.dy, c.ms);
    EXPECT_EQ(heard, std::vector<std::string>{c.want}) << c.dx << "," << c.dy << " in " << c.ms;
  }
}

TEST_F(SpineSwipeTest, CancelledTouchIsIgnoredAndConsumedStartUsesTheLastSeenStart) {
  auto& in = eng::engine().input();
  in.touch(eng::TouchPhase::Began, 100, 100);
  in.touch(eng::TouchPhase::Cancelled, 400, 100);
  EXPECT_TRUE(heard.empty());
  // A button consumes the start of the next touch; its end reaches the stream and is
  // measured from the start the detector did see (100, 100), long ago: a tap.
  auto button = eng::newRect(eng::engine().stage(), 0, 0, 50, 50);
  button->addTouchListener([](const eng::TouchEvent& t) { return t.phase == eng::TouchPhase::Began; });
  eng::engine().advance(1000);
  in.touch(eng::TouchPhase::Began, 10, 10);
  in.touch(eng::TouchPhase::Ended, 400, 100);
  // From the kept start the touch moved 300 to the right, past 180, so only its age of 1000 ms
  // makes it a tap. Measured from (10, 10) it would be 390 at once, a swipe right.
  EXPECT_EQ(heard, std::vector<std::string>{"touch end no swipe"});
}

TEST_F(SpineSwipeTest, EndWithoutAnyStartDispatchesNothing) {
  eng::engine().input().touch(eng::TouchPhase::Ended, 400, 100);
  EXPECT_TRUE(heard.empty());
}

}  // namespace
