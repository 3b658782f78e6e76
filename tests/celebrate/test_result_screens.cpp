// The perfect-score, good-work and needs-work screens: their timelines, stars, rows, bursts,
// and cleaning at any moment, including before they start.
#include "celebrateFixture.hpp"

#include <functional>

#include "libs/gameUtils.hpp"
#include "modules/celebrate/particlesGoodWork.hpp"
#include "modules/celebrate/screenGoodWork.hpp"
#include "modules/celebrate/screenNeedsWork.hpp"
#include "modules/celebrate/screenPerfectScore.hpp"

namespace {

using tf::ResultScreenPtr;

// What one result screen is expected to do. Times are milliseconds from play(), and the burst
// limits are for the first 1500 ms or so.
struct Kind {
  const char* name;
  std::function<ResultScreenPtr()> make;
  double fruitsAt, endAt;
  int stars;
  const char* sound;
  const char* voice;
  int minBursts, maxBursts;
};

// Each limit pair allows one burst of slack, because the edge of the time window may or may not
// take in one more frame.
std::vector<Kind> kinds() {
  return {
      {"perfect", [] { return tf::screenPerfectScore().getScreen(); }, 3000, 7200, 3, "perfectScore",
       "perfect_score", 17, 18},
      {"good", [] { return tf::screenGoodWork().getScreen(); }, 3000, 6200, 2, "goodScore", "good_work", 59, 60},
      {"needs", [] { return tf::screenNeedsWork().getScreen(); }, 4000, 7000, 1, "needsWork", "needs_work", 53, 54},
  };
}

class ResultScreens : public tfcelebrate::CelebrateTest {
 protected:
  // Only places the screen on the stage. Nothing runs until play(), which lets tests also clean a
  // screen that never started.
  ResultScreenPtr show(const Kind& k) {
    auto s = k.make();
    eng::engine().stage()->insert(s);
    return s;
  }
  // Cleans twice on purpose: the second call must do no harm.
  void remove(const ResultScreenPtr& s) {
    s->clean();
    s->clean();
    s->removeSelf();
  }
};

TEST_F(ResultScreens, EventsComeOnceAtTheirTimes) {
  for (const auto& k : kinds()) {
    SCOPED_TRACE(k.name);
    log.clear();
    plays.clear();
    auto s = show(k);
    // Moves the clock off its start, so that times counted from 0 instead of from play() would
    // fail.
    advance(250);
    double t0 = now();
    s->play();
    s->play();  // a second play changes nothing
    EXPECT_TRUE(played(k.sound));
    // For the perfect screen this stops at 2999 ms, and the next advance of 4200 at 7199, one ms
    // before the end at 7200.
    advance(k.fruitsAt - 1);
    EXPECT_TRUE(times(tf::events::SHOW_FRUITS).empty());
    EXPECT_FALSE(played(k.voice));
    advance(k.endAt - k.fruitsAt);  // one ms before the end
    ASSERT_EQ(times(tf::events::SHOW_FRUITS).size(), 1u);
    EXPECT_NEAR(times(tf::events::SHOW_FRUITS)[0] - t0, k.fruitsAt, 1e-6);
    EXPECT_TRUE(played(k.voice));
    EXPECT_TRUE(times(tf::events::LEVELENDANIMATION_COMPLETED).empty());
    // Takes even the shortest screen from 6199 to 12199 ms, past the effect's own stop, and would
    // reveal a second completion event.
    advance(6000);
    ASSERT_EQ(times(tf::events::LEVELENDANIMATION_COMPLETED).size(), 1u);
    EXPECT_NEAR(times(tf::events::LEVELENDANIMATION_COMPLETED)[0] - t0, k.endAt, 1e-6);
    // The effect stopped itself at 10000 ms.
    EXPECT_EQ(eng::particles().particleCount(), 0u);
    EXPECT_EQ(eng::engine().scheduler().liveFrameCallbacks(), 0u);
    remove(s);
    expectNothingLeft();
  }
}

TEST_F(ResultScreens, BurstsAreCountedInFramesOfTheWindow) {
  for (const auto& k : kinds()) {
    SCOPED_TRACE(k.name);
    auto s = show(k);
    s->play();
    size_t before = 0;
    if (std::string(k.name) == "perfect") {
      // One frame at 60 a second, enough for the opening burst and nothing more.
      advance(1000.0 / 60);
      // Three balloons, three streamers and seventy confetti in one burst.
      EXPECT_EQ(eng::particles().particleCount(), 76u);
      before = 76;
    }
    advance(1500);
    // The effect sits on two unrelated-looking types: the perfect and good screens are
    // CelebrationScreen, the needs-work one is ScreenNeedsWork. The cast that fits is non-null and
    // picks the counter.
    auto* cs = dynamic_cast<tf::CelebrationScreen*>(s.get());
    auto* ns = dynamic_cast<tf::ScreenNeedsWork*>(s.get());
    int bursts = cs ? cs->effect->burstCount() : ns->effect->burstCount();
    EXPECT_GE(bursts, k.minBursts);
    EXPECT_LE(bursts, k.maxBursts);
    EXPECT_GT(eng::particles().particleCount(), before);
    remove(s);
    expectNothingLeft();
  }
}

TEST_F(ResultScreens, StarsFadeInOneAfterAnother) {
  struct Case {
    std::function<ResultScreenPtr()> make;
    std::vector<double> starts;
  };
  // Stars start 100 ms apart. The list's length also gives the number of stars expected in the
  // row.
  std::vector<Case> cases = {{[] { return tf::screenPerfectScore().getScreen(); }, {2600, 2700, 2800}},
                             {[] { return tf::screenGoodWork().getScreen(); }, {2600, 2700}},
                             {[] { return tf::screenNeedsWork().getScreen(); }, {3900}}};
  for (auto& c : cases) {
    auto s = c.make();
    eng::engine().stage()->insert(s);
    tf::StarsGroupPtr stars;
    for (auto& ch : s->children())
      if (auto g = std::dynamic_pointer_cast<tf::StarsGroup>(ch)) stars = g;
    ASSERT_TRUE(stars);
    ASSERT_EQ(stars->stars.size(), c.starts.size());
    s->play();
    // Time since play() reached so far. For the second star of a row, 2700 - 5 - 2625 = 70 takes
    // the clock to 2695, five ms before it starts.
    double t = 0;
    for (size_t i = 0; i < c.starts.size(); ++i) {
      SCOPED_TRACE(c.starts[i]);
      advance(c.starts[i] - 5 - t);
      EXPECT_DOUBLE_EQ(stars->stars[i]->alpha, 0);
      advance(30);
      EXPECT_GT(stars->stars[i]->alpha, 0);
      // 25 ms into the fade alpha must still be low, which tells a gradual fade from a sudden
      // appearance.
      EXPECT_LT(stars->stars[i]->alpha, 0.2);
      t = c.starts[i] + 25;
    }
    s->clean();
    s->removeSelf();
  }
}

TEST_F(ResultScreens, RowsAreCentredAndHigherOnTallDevices) {
  for (const char* device : {"iPad", "iPhoneTall"}) {
    SCOPED_TRACE(device);
    // Sets the engine up again for this device, replacing the iPad that SetUp() started; screens
    // made before this call would belong to the earlier setup.
    start(device);
    bool tall = std::string(device) == "iPhoneTall";
    for (const auto& k : kinds()) {
      auto s = show(k);
      eng::engine().step();
      std::shared_ptr<eng::Image> text;
      tf::StarsGroupPtr stars;
      // A std::function so that it can call itself. A stars row is tested for first and not
      // entered, so nothing inside it can be taken for the text picture.
      std::function<void(const eng::GroupPtr&)> find = [&](const eng::GroupPtr& g) {
        for (auto& ch : g->children()) {
          if (auto st = std::dynamic_pointer_cast<tf::StarsGroup>(ch)) stars = st;
          else if (auto im = std::dynamic_pointer_cast<eng::Image>(ch)) text = im;
          else if (auto sub = std::dynamic_pointer_cast<eng::Group>(ch)) find(sub);
        }
      };
      find(s);
      ASSERT_TRUE(text && stars);
      double cw = eng::engine().contentWidth();
      EXPECT_NEAR(text->x + text->width() / 2, cw / 2, 0.5);
      // Star width 170 with gaps of 20: three stars make 550, two make 360, one makes 170. The
      // row's x is its left edge, so half the width is added to reach the centre.
      double rowW = k.stars * 170 + (k.stars - 1) * 20;
      EXPECT_NEAR(stars->x + rowW / 2, cw / 2, 0.5);
      // Design heights: both rows sit 100 units higher on the tall device, which keeps the 80
      // units between them.
      EXPECT_DOUBLE_EQ(text->y, tf::gameUtils().getY(tall ? 200 : 300));
      EXPECT_DOUBLE_EQ(stars->y, tf::gameUtils().getY(tall ? 280 : 380));
      remove(s);
    }
  }
}

TEST_F(ResultScreens, CleanAtAnyMomentStopsEverything) {
  // Before play (the level left during the scene's 1200 ms wait), mid-burst, mid-way and
  // during the final fade-out.
  for (const auto& k : kinds()) {
    // -1 marks the case where the screen is cleaned before play(); the other values are counted
    // from play().
    for (double at : {-1.0, 100.0, 2000.0, k.endAt - 100}) {
      SCOPED_TRACE(std::string(k.name) + " " + std::to_string(at));
      log.clear();
      plays.clear();
      auto s = show(k);
      auto& sch = eng::engine().scheduler();
      // Stands in for the scene's wait. The callback holds the screen by shared pointer, so it
      // stays alive until the timer fires or is cancelled.
      auto wait = sch.timer(1200, [s] { s->play(); });
      if (at < 0) {
        advance(600);
        // Left alone, the timer would still be live and play a screen already cleaned.
        sch.cancelTimer(wait);
      } else {
        advance(1200 + at);
      }
      remove(s);
      advance(12000);
      // Only the completion event is ruled out for every moment; SHOW_FRUITS may rightly have been
      // sent when the clean comes late.
      EXPECT_TRUE(times(tf::events::LEVELENDANIMATION_COMPLETED).empty());
      if (at < 0) {
        EXPECT_TRUE(plays.empty());
        EXPECT_TRUE(log.empty());
      }
      expectNothingLeft();
      EXPECT_EQ(s->numChildren(), 0u);
    }
  }
}

TEST_F(ResultScreens, GoodWorkNeverRepeatsAPickInARow) {
  auto s = tf::screenGoodWork().getScreen();
  eng::engine().stage()->insert(s);
  auto& pg = tf::particlesGoodWork();
  std::vector<std::pair<int, int>> picks;
  auto* cs = dynamic_cast<tf::CelebrationScreen*>(s.get());
  auto original = cs->effect->beforeBurst;
  // Wraps the screen's own hook. The original has to run first, because it makes the pick that is
  // then recorded.
  cs->effect->beforeBurst = [&] {
    original();
    picks.emplace_back(pg.lastButterfly, pg.lastColor);
  };
  auto* confetti = eng::particles().particleType("Confetti");
  ASSERT_TRUE(confetti && confetti->startColor);
  EXPECT_FLOAT_EQ(confetti->startColor->r, 1.0f);  // red before the first burst
  EXPECT_FLOAT_EQ(confetti->startColor->g, 0.0f);
  s->play();
  advance(1100);
  // The same lower bound as the good-work row in kinds(), reached here within 1100 ms.
  ASSERT_GE(picks.size(), 59u);
  EXPECT_NE(picks[0].first, 0);   // never pink first
  EXPECT_NE(picks[0].second, 0);  // never red first
  std::set<int> seen;
  // Starts at 1 to compare neighbours, so the set leaves out the first pick; the later ones alone
  // must cover all four butterflies.
  for (size_t i = 1; i < picks.size(); ++i) {
    EXPECT_NE(picks[i].first, picks[i - 1].first);
    EXPECT_NE(picks[i].second, picks[i - 1].second);
    seen.insert(picks[i].first);
  }
  EXPECT_EQ(seen.size(), 4u);
  // The pick decides what the burst after it carries.
  EXPECT_EQ(eng::particles().particleType("Butterfly")->sequence,
            tf::ParticlesGoodWork::kButterflies[static_cast<size_t>(picks.back().first)]);
  s->clean();
  s->removeSelf();
}

TEST_F(ResultScreens, BeeUncoversTheNeedsWorkText) {
  auto s = tf::screenNeedsWork().getScreen();
  eng::engine().stage()->insert(s);
  auto& text = *s->text;
  auto& bee = *s->bee;
  EXPECT_TRUE(text.hasMask);
  // The mask starts one full text width to the left, hiding the text; it slides towards 0 to
  // uncover it.
  EXPECT_DOUBLE_EQ(text.maskX, -text.width());
  // Checks the bee's left edge, not its centre, so that the bee is wholly off screen.
  EXPECT_GT(bee.x - bee.width() / 2, eng::engine().contentWidth());
  EXPECT_DOUBLE_EQ(bee.y, s->flightY + bee.height());
  s->play();
  // The advances add up from play(): 3500, 4000, 4700, 5400 and 6050 ms. A changed step shifts all
  // the later checks.
  advance(3500);  // at the text's left edge
  EXPECT_NEAR(bee.x, text.x, 1.0);
  EXPECT_DOUBLE_EQ(text.maskX, -text.width());
  advance(500);  // risen to the flight line
  EXPECT_NEAR(bee.y, text.y + text.height() / 2 - 20, 1.0);
  advance(700);  // half uncovered, flying right, mirrored
  EXPECT_LT(bee.xScale, 0);
  EXPECT_GT(text.maskX, -text.width());
  EXPECT_LT(text.maskX, 0);
  advance(700);  // 5400: the slide ended at 5350
  // Once the slide is over the mask is taken off altogether, not just left at 0.
  EXPECT_FALSE(text.hasMask);
  advance(650);  // 6050: gone off the right edge again
  // The flight ends exactly where it began, at the stored start position beyond the right edge.
  EXPECT_NEAR(bee.x, s->beeStartX, 1e-6);
  s->clean();
  s->removeSelf();
  expectNothingLeft();
}

}  // namespace
