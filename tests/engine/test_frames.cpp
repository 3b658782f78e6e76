// Frames are drawn only when the picture changes: a still screen draws nothing, input is
// drawn in the frame it arrives, slow drifts are drawn at a lower rate, and a frame redrawn
// only where it changed equals the whole frame drawn afresh.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sched.h>
#include <unistd.h>

#include <filesystem>

#include "engine/engine.hpp"
#include "engine/gl_probe.hpp"
#include "engine/sdl/renderer.hpp"
#include "support/windowEngine.hpp"

using namespace eng;

namespace {

constexpr double kStep = 1000.0 / 60.0;

struct Still {
  std::shared_ptr<Rect> button;
  std::shared_ptr<Image> cloud;
  Still() {
    auto& e = Engine::initForTests("iPad");
    auto sky = newRect(e.stage(), 0, 0, 768, 1024);
    sky->setFillColor(0.4f, 0.7f, 1.0f);
    cloud = newImage(e.stage(), "images/clouds/cloud.png", 132, 72);
    cloud->x = 100;
    cloud->y = 100;
    newText(e.stage(), "Score: 000", 20, 20, "Gothm", 30);
    button = newRect(e.stage(), 300, 400, 200, 100);
    button->setFillColor(1, 1, 1);
  }
  long drawnAfter(int frames) {
    long before = engine().stats().framesDrawn;
    for (int i = 0; i < frames; ++i) engine().step(kStep, true);
    return engine().stats().framesDrawn - before;
  }
};

}  // namespace

TEST(FrameDrawing, AStillScreenDrawsNoFrameAndATapIsDrawnInTheNextFrame) {
  Still s;
  EXPECT_EQ(s.drawnAfter(1), 1);  // the first frame
  EXPECT_EQ(s.drawnAfter(120), 0) << "two seconds of a still screen drew frames";

  // A tap that changes the picture by less than a pixel is still drawn at once.
  s.button->addTouchListener([&](const TouchEvent& ev) {
    if (ev.phase == TouchPhase::Began) s.button->x += 0.1;
    return true;
  });
  bool tapped = false;
  engine().addPreStepHook([&](double) {
    if (!tapped) {
      tapped = true;
      engine().input().touch(TouchPhase::Began, 400, 450);
    }
  });
  EXPECT_EQ(s.drawnAfter(1), 1) << "the tap was not drawn in its own frame";
  EXPECT_EQ(s.drawnAfter(60), 0);

  // A change that is not a move (a fade) is drawn in the frame it happens.
  s.button->alpha = 0.5;
  EXPECT_EQ(s.drawnAfter(1), 1);
}

TEST(FrameDrawing, SlowDriftIsDrawnAtALowerRateAndFastMotionEveryFrame) {
  Still s;
  s.drawnAfter(1);
  // Half a pixel a frame on the iPad (2 pixels per unit): drawn every kSlowFrames frames.
  auto id = engine().scheduler().onFrame([&](double) { s.cloud->x += 0.25; });
  long slow = s.drawnAfter(120);
  EXPECT_GE(slow, 120 / Renderer::kSlowFrames - 1);
  EXPECT_LE(slow, 120 / Renderer::kSlowFrames + 1);
  engine().scheduler().removeFrame(id);
  // Five pixels a frame: every frame.
  engine().scheduler().onFrame([&](double) { s.cloud->y += 2.5; });
  EXPECT_EQ(s.drawnAfter(30), 30);
}

// A see-through picture drawn scaled to the same size frame after frame (a drifting cloud) is
// filtered once and copied at the nearest whole pixel: it looks as it did filtered where it
// stood, and a drift that has not yet come to the next pixel draws nothing.
TEST(FrameDrawing, APictureScaledTheSameEveryFrameIsCopiedAtWholePixels) {
  Still s;
  auto& e = engine();
  s.cloud->x = 100.3;
  s.cloud->y = 100.6;
  s.cloud->xScale = s.cloud->yScale = 0.8;
  std::vector<std::uint32_t> filtered, copied;
  int w = 0, h = 0;
  ASSERT_EQ(s.drawnAfter(1), 1);
  ASSERT_TRUE(e.renderer()->framePixels(filtered, w, h));
  ASSERT_EQ(s.drawnAfter(2), 1) << "the copy at whole pixels took the filtered picture's place";
  ASSERT_TRUE(e.renderer()->framePixels(copied, w, h));
  // Within the cloud's box (2 pixels a unit), the same picture up to half a pixel's shift.
  long sum = 0, far = 0, n = 0, cloudy = 0;
  for (int y = 190; y < 330; ++y)
    for (int x = 190; x < 420; ++x) {
      size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
      int d = 0;
      for (int sh = 0; sh < 24; sh += 8)
        d = std::max(d, std::abs(static_cast<int>((filtered[i] >> sh) & 0xFF) - static_cast<int>((copied[i] >> sh) & 0xFF)));
      sum += d;
      far += d > 64;
      cloudy += (copied[i] & 0xFF) > 0xF0 && ((copied[i] >> 16) & 0xFF) > 0xF0;  // white: the cloud
      ++n;
    }
  EXPECT_GT(cloudy, n / 4) << "no cloud where it stands";
  EXPECT_LT(static_cast<double>(sum) / n, 3.0);
  EXPECT_LT(far, n / 50) << "pixels far from the filtered picture's";
  // A tenth of a pixel a frame from 200.6: still nearest to pixel 201 after four frames.
  auto id = e.scheduler().onFrame([&](double) { s.cloud->x += 0.05; });
  EXPECT_EQ(s.drawnAfter(Renderer::kSlowFrames), 0);
  e.scheduler().removeFrame(id);
  // Once at the next pixel it is drawn there.
  s.cloud->x += 0.5;
  EXPECT_EQ(s.drawnAfter(Renderer::kSlowFrames), 1);
}

TEST(FrameDrawing, RedrawingOnlyWhatChangedGivesTheWholeFrame) {
  Still s;
  auto& e = engine();
  e.renderer()->partialHeadless = true;
  auto star = newSprite(e.stage(), loadSpriteSheet("images/levels/spriteStar/sprite.json"),
                        {{"blink", 1, 2, 300, 0, "forward"}});
  star->setAnchor(0.5, 0.5);
  star->x = 500;
  star->y = 700;
  star->play();
  auto label = newText(e.stage(), "7", 600, 200, "Gothm", 60);
  e.scheduler().onFrame([&](double now) {
    s.cloud->x += 3;                // moves, and its old place shows the sky again
    star->rotation = now * 0.05;    // turns: drawn as a rotated quad
    label->setText(std::to_string(static_cast<int>(now / 400) % 10));
    s.button->alpha = 0.5 + 0.5 * ((static_cast<int>(now / 250) % 2));
  });
  for (int i = 0; i < 45; ++i) e.step(kStep, true);
  std::vector<std::uint32_t> partial, whole;
  int w = 0, h = 0, w2 = 0, h2 = 0;
  ASSERT_TRUE(e.renderer()->framePixels(partial, w, h));
  e.renderer()->draw(e.stage());  // the same frame drawn whole
  ASSERT_TRUE(e.renderer()->framePixels(whole, w2, h2));
  ASSERT_EQ(w, w2);
  ASSERT_EQ(h, h2);
  size_t differ = 0;
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (size_t i = 0; i < partial.size(); ++i) {
    if (partial[i] == whole[i]) continue;
    ++differ;
    int x = static_cast<int>(i % static_cast<size_t>(w)), y = static_cast<int>(i / static_cast<size_t>(w));
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  EXPECT_EQ(differ, 0u) << "pixels left stale by a partial redraw, within " << x0 << "," << y0 << " .. "
                        << x1 << "," << y1;
  EXPECT_LT(e.stats().framesDrawn, 47);  // every frame changed, so every frame was drawn
  EXPECT_GE(e.stats().framesDrawn, 45);
}

namespace {
// A celebration's worth of streamers, balloons and confetti at every angle, scale and fade, over
// the sky; false if the particles' sheet is missing.
bool buildCelebration(Engine& e) {
  newImage(e.stage(), "images/sceneStart/backgroundGradient.png", 768, 1024);
  auto sheet = loadSpriteSheet("images/levels/spritePerfectScore/sprite.json");
  if (!sheet) return false;
  std::uint32_t seed = 7;
  auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  for (int i = 0; i < 600; ++i) {
    auto p = newSprite(e.stage(), sheet, {{"all", 1 + static_cast<int>(next() % 20), 1, 200, 0, "forward"}});
    p->setAnchor(0.5, 0.5);
    p->x = next() % 768;
    p->y = next() % 1024;
    p->rotation = next() % 360;
    p->xScale = p->yScale = 0.3 + (next() % 100) / 80.0;
    if (i % 7 == 0) p->xScale = -p->xScale;
    if (i % 5 == 0) p->alpha = (next() % 100) / 100.0;
  }
  // Faded and swelling pictures take the same path.
  auto glow = newImage(e.stage(), "images/clouds/cloud.png", 132, 72);
  glow->x = 200;
  glow->y = 300;
  glow->xScale = 2.3;
  glow->yScale = 1.7;
  glow->alpha = 0.6;
  auto faded = newImage(e.stage(), "images/clouds/cloud.png", 132, 72);
  faded->x = 420.3;
  faded->y = 610.6;
  faded->alpha = 0.35;
  // A scene fading over another, tinted, at whole pixels and its own size (read texel for pixel).
  auto over = newImage(e.stage(), "images/sceneStart/backgroundGradient.png", 768, 1024);
  over->alpha = 0.5;
  over->tint = {1.0f, 0.8f, 0.6f, 1.0f};
  return true;
}

int threadsOfProcess() {
  std::error_code ec;
  int n = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    ++n;
  return n;
}
}  // namespace

TEST(FrameDrawing, TurnedPicturesDrawnInBandsAndOverTheirClearPartsGiveTheExactPixels) {
  auto& e = Engine::initForTests("iPad");
  ASSERT_TRUE(buildCelebration(e));
  std::vector<std::uint32_t> quick, reference;
  int w = 0, h = 0;
  e.renderer()->draw(e.stage());
  ASSERT_TRUE(e.renderer()->framePixels(quick, w, h));
  e.renderer()->referenceQuads = true;
  e.renderer()->draw(e.stage());
  ASSERT_TRUE(e.renderer()->framePixels(reference, w, h));
  e.renderer()->referenceQuads = false;
  ASSERT_EQ(quick.size(), reference.size());
  size_t differ = 0, first = quick.size();
  for (size_t i = 0; i < quick.size(); ++i)
    if (quick[i] != reference[i] && differ++ == 0) first = i;
  EXPECT_EQ(differ, 0u) << "first at " << first % static_cast<size_t>(w) << "," << first / static_cast<size_t>(w);
  // And the frame is not empty: the particles were drawn.
  size_t coloured = 0;
  for (std::uint32_t px : quick) coloured += (px & 0xFFFFFF) != (reference[0] & 0xFFFFFF);
  EXPECT_GT(coloured, quick.size() / 10);
}

// The drawing threads follow the cores the process may use, not the machine's count: one core
// draws on the calling thread alone, two cores add one helper.
TEST(FrameDrawing, DrawingThreadsFollowTheCoresTheProcessMayUse) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  std::vector<int> cpus;
  for (int c = 0; c < CPU_SETSIZE && cpus.size() < 2; ++c)
    if (CPU_ISSET(c, &all)) cpus.push_back(c);
  struct Case {
    size_t cores;
    int extraThreads;
  };
  for (Case c : {Case{1, 0}, Case{2, 1}}) {
    if (cpus.size() < c.cores) continue;  // a one-core machine has no second case
    cpu_set_t some;
    CPU_ZERO(&some);
    for (size_t i = 0; i < c.cores; ++i) CPU_SET(cpus[i], &some);
    ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
    EXPECT_EQ(drawingThreads(), static_cast<int>(c.cores));
    auto& e = Engine::initForTests("iPad");
    ASSERT_TRUE(buildCelebration(e));
    int before = threadsOfProcess();
    e.renderer()->draw(e.stage());  // millions of pixels: shared out over the drawing threads
    EXPECT_EQ(threadsOfProcess() - before, c.extraThreads) << c.cores << " core(s)";
  }
  sched_setaffinity(0, sizeof all, &all);
}

// A window drawn in software shows the frame the engine drew, in the middle of the window with
// black round it: after a whole frame, and after one redrawn only where it changed.
TEST(FrameDrawing, AWindowShowsTheFrameItDrew) {
  if (!SDL_getenv("SDL_VIDEODRIVER")) GTEST_SKIP() << "needs SDL_VIDEODRIVER=dummy";
  auto dir = std::filesystem::temp_directory_path() / ("tallyfruit-frames-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::string err;
  ASSERT_TRUE(tftest::openWindowEngine(dir, &err)) << err;
  auto& e = engine();
  SDL_Window* win = SDL_GetWindowFromID(e.windowId());
  ASSERT_NE(win, nullptr);
  SDL_SetWindowSize(win, 900, 700);  // wider than the device: black bands left and right
  auto sky = newRect(e.stage(), 0, 0, 768, 1024);
  sky->setFillColor(0.4f, 0.7f, 1.0f);
  auto cloud = newImage(e.stage(), "images/clouds/cloud.png", 132, 72);
  cloud->x = 100.3;
  cloud->y = 100.6;
  auto button = newRect(e.stage(), 300, 400, 200, 100);
  button->setFillColor(1, 0.5f, 0);
  auto check = [&](const char* when) {
    std::vector<std::uint32_t> frame;
    int w = 0, h = 0;
    ASSERT_TRUE(e.renderer()->framePixels(frame, w, h)) << "not a software frame: " << e.renderer()->rendererName();
    SDL_Surface* ws = SDL_GetWindowSurface(win);
    ASSERT_NE(ws, nullptr);
    ASSERT_LE(w, ws->w);
    ASSERT_LE(h, ws->h);
    int ox = (ws->w - w) / 2, oy = (ws->h - h) / 2;
    EXPECT_GT(ox, 0) << when;
    size_t wrong = 0;
    for (int y = 0; y < ws->h; ++y)
      for (int x = 0; x < ws->w; ++x) {
        Uint32 px = static_cast<const Uint32*>(ws->pixels)[static_cast<size_t>(y) * ws->pitch / 4 + x];
        Uint8 r, g, b;
        SDL_GetRGB(px, ws->format, &r, &g, &b);
        std::uint32_t shown = (Uint32{r} << 16) | (Uint32{g} << 8) | b;
        bool inside = x >= ox && x < ox + w && y >= oy && y < oy + h;
        std::uint32_t want = inside ? frame[static_cast<size_t>(y - oy) * w + (x - ox)] & 0xFFFFFF : 0;
        if (shown != want && wrong++ == 0)
          ADD_FAILURE() << when << ": at " << x << "," << y << std::hex << " the window shows " << shown
                        << ", the frame holds " << want;
      }
    EXPECT_EQ(wrong, 0u) << when;
  };
  ASSERT_TRUE(e.renderer()->frame(e.stage(), true, true));
  check("a whole frame");
  cloud->x += 40;
  button->alpha = 0.5;
  ASSERT_TRUE(e.renderer()->frame(e.stage(), true));
  check("a frame drawn where it changed");
  e.shutdown();
  Engine::initForTests();
  std::filesystem::remove_all(dir);
}
