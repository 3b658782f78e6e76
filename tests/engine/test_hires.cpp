// The "@2x" twin of a picture is drawn on devices with 1.5 or more pixels per content unit.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>

#include "engine/engine.hpp"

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
