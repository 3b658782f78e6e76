#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>

#include "engine/engine.hpp"
#include "support/contrast.hpp"

using namespace eng;

namespace {

struct Pixels {
  SDL_Surface* s = nullptr;
  explicit Pixels(const std::string& path) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (raw) {
      s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(raw);
    }
  }
  ~Pixels() { if (s) SDL_FreeSurface(s); }
  // Colour at a content point (the iPad profile has 2 pixels per unit).
  SDL_Color at(double cx, double cy) const {
    int x = static_cast<int>(cx * 2), y = static_cast<int>(cy * 2);
    Uint32 p = static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
    return SDL_Color{Uint8((p >> 16) & 255), Uint8((p >> 8) & 255), Uint8(p & 255), 255};
  }
};

bool isRed(SDL_Color c) { return c.r > 200 && c.g < 60 && c.b < 60; }
bool isBlack(SDL_Color c) { return c.r < 20 && c.g < 20 && c.b < 20; }

}  // namespace

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::initForTests("iPad");
    file = (std::filesystem::temp_directory_path() / ("tf-render-" + std::to_string(::getpid()) + ".png")).string();
  }
  void TearDown() override { if (!getenv("KEEP_PNG")) std::filesystem::remove(file); }
  std::string file;
};

TEST_F(RenderTest, CaptureHasDevicePixelSize) {
  ASSERT_TRUE(engine().capture(file));
  Pixels p(file);
  ASSERT_NE(p.s, nullptr);
  EXPECT_EQ(p.s->w, 1536);
  EXPECT_EQ(p.s->h, 2048);
}

TEST_F(RenderTest, AnchorRotationAlphaMirrorAndMask) {
  auto& e = engine();
  // Centre-anchored square at (100, 100), 40 units wide.
  auto a = newRect(e.stage(), 100, 100, 40, 40);
  a->setFillColor(1, 0, 0);
  a->setAnchor(0.5, 0.5);
  // A long bar rotated 90 degrees about its centre at (300, 100): vertical after rotation.
  auto b = newRect(e.stage(), 300, 100, 200, 10);
  b->setFillColor(1, 0, 0);
  b->setAnchor(0.5, 0.5);
  b->rotation = 90;
  // Half alpha inside a half-alpha group: a quarter of the red.
  auto g = newGroup(e.stage());
  g->alpha = 0.5;
  auto c = newRect(g, 500, 80, 40, 40);
  c->setFillColor(1, 0, 0);
  c->alpha = 0.5;
  // Mirrored about its right-edge anchor: drawn to the right of x = 600.
  auto d = newRect(e.stage(), 600, 300, 50, 20);
  d->setFillColor(1, 0, 0);
  d->setAnchor(1, 0);
  d->xScale = -1;
  // Masked: only its left 30 units show.
  auto m = newRect(e.stage(), 100, 500, 100, 40);
  m->setFillColor(1, 0, 0);
  m->setMask(30, 40);
  ASSERT_TRUE(e.capture(file));
  Pixels p(file);
  ASSERT_NE(p.s, nullptr);
  EXPECT_TRUE(isRed(p.at(85, 85)));
  EXPECT_TRUE(isBlack(p.at(125, 125)));
  EXPECT_TRUE(isRed(p.at(300, 180)));   // rotated: reaches down
  EXPECT_TRUE(isBlack(p.at(380, 100))); // and no longer sideways
  SDL_Color q = p.at(520, 100);
  EXPECT_NEAR(q.r, 64, 12);
  EXPECT_TRUE(isRed(p.at(640, 310)));
  EXPECT_TRUE(isBlack(p.at(580, 310)));
  EXPECT_TRUE(isRed(p.at(110, 520)));
  EXPECT_TRUE(isBlack(p.at(150, 520)));
  // Moving the mask moves what shows.
  m->maskX = 60;
  ASSERT_TRUE(e.capture(file));
  Pixels p2(file);
  EXPECT_TRUE(isBlack(p2.at(110, 520)));
  EXPECT_TRUE(isRed(p2.at(170, 520)));
}

TEST_F(RenderTest, SpriteSequencesForwardBounceAndFinishOnLastFrame) {
  auto sheet = std::make_shared<SpriteSheet>();
  sheet->imagePath = "none.png";
  for (int i = 0; i < 5; ++i) sheet->frames.push_back(SheetFrame{i * 10, 0, 10, 10, false, 0, 0, 0, 0, false});
  sheet->frames[4] = SheetFrame{40, 0, 8, 8, true, 1, 2, 12, 14, false};
  auto s = newSprite(engine().stage(), sheet,
                     {{"jump", 1, 3, 300, 3, "bounce"}, {"walk", 4, 2, 500, 0, "forward"}, {"one", 5, 1, 500, 1, "bounce"}});
  std::vector<int> frames;
  s->play();
  for (int i = 0; i < 10; ++i) {
    engine().step(100, false);
    frames.push_back(s->sheetFrame());
  }
  // Play starts with the next frame: 1-2-3, back 2-1, forward 2-3, then it rests on 3.
  EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 2, 1, 2, 3, 3, 3, 3}));
  EXPECT_FALSE(s->isPlaying());
  s->setSequence("one");
  EXPECT_EQ(s->width(), 12);  // untrimmed size
  EXPECT_EQ(s->height(), 14);
  s->setSequence("walk");
  s->play();
  engine().step(1000, false);
  EXPECT_TRUE(s->isPlaying());
}

// An outline keeps the letters' colour and makes them read on a background of any brightness;
// the rim sits evenly around the glyphs, whose box and place stay what they were.
TEST_F(RenderTest, OutlinedTextReadsOnAPaleBackground) {
  auto& e = engine();
  auto bg = newRect(e.stage(), 0, 0, 768, 400);
  bg->setFillColor(1, 1, 1);
  auto t = newText(e.stage(), "7-6 + 18", 100, 100, "Chalkboard", 60);
  t->setAnchor(0, 0);
  t->setFillColor(235 / 255.f, 183 / 255.f, 1 / 255.f);  // lemon, the palest level colour
  double boxW = t->width(), boxH = t->height();
  auto plain = tftest::measureTextContrast(*t);
  EXPECT_GE(plain.glyphs, 5);
  EXPECT_LT(plain.worst, 2.5) << "lemon on white should read badly";

  t->setOutline(3, Color{0.32f, 0.25f, 0.0f, 1});
  EXPECT_EQ(t->width(), boxW);
  EXPECT_EQ(t->height(), boxH);
  auto rimmed = tftest::measureTextContrast(*t);
  EXPECT_EQ(rimmed.glyphs, plain.glyphs);
  EXPECT_GE(rimmed.worst, 4.5) << rimmed.report;

  // The rim spills out by the same amount on every side of the fill.
  tftest::Frame f = tftest::grabFrame();
  int fx0 = f.w, fx1 = -1, fy0 = f.h, fy1 = -1, rx0 = f.w, rx1 = -1, ry0 = f.h, ry1 = -1;
  for (int y = 0; y < 400 * 2; ++y)
    for (int x = 0; x < f.w; ++x) {
      std::uint32_t p = f.at(x, y);
      int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
      if (r == 255 && g == 255 && b == 255) continue;
      rx0 = std::min(rx0, x); rx1 = std::max(rx1, x); ry0 = std::min(ry0, y); ry1 = std::max(ry1, y);
      if (std::abs(r - 235) < 8 && std::abs(g - 183) < 8 && b < 20) {
        fx0 = std::min(fx0, x); fx1 = std::max(fx1, x); fy0 = std::min(fy0, y); fy1 = std::max(fy1, y);
      }
    }
  ASSERT_GE(fx1, 0);
  const int rimPx = 6;  // 3 units on the iPad's 2 pixels per unit
  for (int spill : {fx0 - rx0, rx1 - fx1, fy0 - ry0, ry1 - fy1}) {
    EXPECT_GE(spill, rimPx - 2);
    EXPECT_LE(spill, rimPx + 2);
  }
}
