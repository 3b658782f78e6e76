// The "@2x" twin of a picture is drawn on devices with 1.5 or more pixels per content unit.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>

#include "engine/engine.hpp"
#include "engine/sdl/renderer.hpp"

using namespace eng;
namespace fs = std::filesystem;

namespace {

void writeSolid(const fs::path& p, int side, Uint32 argb) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, argb);
  IMG_SavePNG(s, p.string().c_str());
  SDL_FreeSurface(s);
}

// Colour (0xRRGGBB) at the centre of a captured screen.
Uint32 centreOf(const fs::path& png) {
  SDL_Surface* raw = IMG_Load(png.string().c_str());
  if (!raw) return 0xFFFFFFFF;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  Uint32 p = static_cast<Uint32*>(s->pixels)[(s->h / 2) * (s->pitch / 4) + s->w / 2];
  SDL_FreeSurface(s);
  return p & 0xFFFFFF;
}

}  // namespace

TEST(HighDensity, DoubleSizeTwinIsUsedFromOneAndAHalfPixelsPerUnit) {
  fs::path dir = fs::temp_directory_path() / ("tallyfruit-hires-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "assets" / "images");
  writeSolid(dir / "assets" / "images" / "sample.png", 8, 0xFFFF0000);     // red
  writeSolid(dir / "assets" / "images" / "sample@2x.png", 16, 0xFF0000FF);  // blue
  struct Case {
    const char* device;
    double pixelsPerUnit;
    Uint32 expected;
  } cases[] = {
      {"iPad", 2.0, 0x0000FF},          // 1536 px over 768 units
      {"iPhoneTall", 1.617, 0x0000FF},  // 1242 px over 768 units
      {"AndroidTablet", 1.042, 0xFF0000},
      {"iPhone", 0.833, 0xFF0000},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.device);
    Config cfg;
    cfg.headless = true;
    cfg.device = c.device;
    cfg.dataDir = (dir / "data").string();
    cfg.assetsDir = (dir / "assets").string();
    cfg.quiet = true;
    ASSERT_TRUE(engine().init(cfg));
    EXPECT_NEAR(engine().content().pixelsPerUnit, c.pixelsPerUnit, 0.001);
    newImage(engine().stage(), "images/sample.png", engine().contentWidth(), engine().contentHeight());
    fs::path shot = dir / (std::string(c.device) + ".png");
    ASSERT_TRUE(engine().capture(shot.string()));
    EXPECT_EQ(centreOf(shot), c.expected);
  }
  Engine::initForTests();
  fs::remove_all(dir);
}

// A software frame loads each picture at the density it draws it (so a picture at its own size is
// copied texel for texel, not filtered at every draw), mixing clear and coloured texels without a
// dark rim where a picture's clear texels are black.
TEST(HighDensity, PicturesAreLoadedAtTheFramesDensityWithoutDarkEdges) {
  fs::path dir = fs::temp_directory_path() / ("tallyfruit-density-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "assets" / "images");
  // White squares on clear black texels: a filter that mixes straight colours darkens the rim.
  for (auto [name, side] : {std::pair{"ring.png", 40}, std::pair{"ring@2x.png", 80}}) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, 0x00000000);
    SDL_Rect inner{side / 4, side / 4, side / 2, side / 2};
    SDL_FillRect(s, &inner, 0xFFFFFFFF);
    IMG_SavePNG(s, (dir / "assets" / "images" / name).string().c_str());
    SDL_FreeSurface(s);
  }
  struct Case {
    const char* device;
    int texels;  // the picture's 40 units at the frame's pixels a unit, whole pixels
  } cases[] = {{"iPad", 80}, {"iPhoneTall", 64}, {"AndroidTablet", 41}, {"iPhone", 33}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.device);
    Config cfg;
    cfg.headless = true;
    cfg.device = c.device;
    cfg.dataDir = (dir / "data").string();
    cfg.assetsDir = (dir / "assets").string();
    cfg.quiet = true;
    ASSERT_TRUE(engine().init(cfg));
    auto tex = engine().renderer()->imageTexture("images/ring.png");
    ASSERT_TRUE(tex && tex->tex);
    EXPECT_EQ(tex->w, c.texels);
    auto sky = newRect(engine().stage(), 0, 0, engine().contentWidth(), engine().contentHeight());
    sky->setFillColor(1, 1, 1);
    auto ring = newImage(engine().stage(), "images/ring.png", 40, 40);
    ring->x = 100;
    ring->y = 100;
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(engine().capturePixels(px, w, h));
    int darkest = 255;
    for (std::uint32_t p : px) darkest = std::min({darkest, int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)});
    EXPECT_GE(darkest, 250) << "a dark rim round the white square";
  }
  Engine::initForTests();
  fs::remove_all(dir);
}
