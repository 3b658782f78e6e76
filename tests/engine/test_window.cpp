// The desktop window: where it opens, what it remembers in settings.json, F11 and
// Alt+Enter, and minimising as a phone call (the game clock stops).
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/engine.hpp"
#include "engine/localSettings.hpp"
#include "engine/gl_probe.hpp"
#include "engine/windowPlacement.hpp"
#include "support/windowEngine.hpp"

using namespace eng;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The process id in the path keeps test processes that run side by side apart. A second call with
// the same name wipes what the first one left, so a test that reopens its engine must keep the
// path rather than ask again.
fs::path freshDir(const std::string& name) {
  fs::path d = fs::temp_directory_path() / ("tallyfruit-window-" + std::to_string(::getpid())) / name;
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// Exceptions are off in the parse, so a missing or broken file gives a discarded value, for which
// is_object() is false, instead of throwing here.
json readJson(const fs::path& p) {
  std::ifstream in(p);
  return json::parse(in, nullptr, false);
}

// The temporary stream is closed at the end of the statement, so the text is on disk before the
// next line loads the file.
void writeText(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

}  // namespace

TEST(WindowPlacement, OpensFittedToTheScreenWithTheDeviceAspect) {
  struct Case {
    int pw, ph;
    ScreenRect screen;
    int w, h;
  } cases[] = {
      {1536, 2048, {0, 0, 1920, 1080}, 745, 993},   // iPad on a full HD screen: 92 % of its height
      {640, 960, {0, 0, 3840, 2160}, 640, 960},     // never larger than the device's pixels
      {1080, 1920, {0, 0, 1366, 768}, 397, 706},    // a tall phone on a small laptop
      {1536, 2048, {1920, 0, 1280, 1024}, 706, 942},  // on a second screen
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pw) + "x" + std::to_string(c.ph));
    // First row: 92 % of 1080 is 993.6, and 993.6 times the aspect 0.75 is 745.2; the expected 745
    // by 993 drops both fractions.
    WindowGeometry g = fittedWindow(c.pw, c.ph, c.screen);
    EXPECT_EQ(g.width, c.w);
    EXPECT_EQ(g.height, c.h);
    // Whole pixels cannot keep the aspect exactly: 706 / 942 is 0.7495 where the device has 0.75.
    // The tolerance leaves room for that rounding.
    EXPECT_NEAR(double(g.width) / g.height, double(c.pw) / c.ph, 0.005);
    // Centred within the screen's own rectangle, so its offset counts: on the second screen x is
    // 1920 + (1280 - 706) / 2 = 2207.
    EXPECT_EQ(g.x, c.screen.x + (c.screen.width - c.w) / 2);
    EXPECT_EQ(g.y, c.screen.y + (c.screen.height - c.h) / 2);
    EXPECT_FALSE(g.fullscreen);
  }
}

// A remembered place is kept, shrunk or given up for the fitted one. Shrinking leaves the corner
// alone: 1500 by 1300 at x 1950 becomes 1280 by 1024, still at 1950. The unplugged screen's entry
// loses place and size but keeps its fullscreen flag. At y -300, 500 of the 800 rows would still
// show, yet the place is refused because the title bar could not be reached.
TEST(WindowPlacement, RemembersThePlaceWhileItStillShows) {
  const std::vector<ScreenRect> screens = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  // The fallback is fitted to the first screen in the list, wherever the remembered window stood.
  const WindowGeometry fitted = fittedWindow(1536, 2048, screens[0]);
  struct Case {
    const char* what;
    std::optional<WindowGeometry> remembered;
    WindowGeometry expected;
  } cases[] = {
      {"nothing remembered", std::nullopt, fitted},
      {"on the first screen", WindowGeometry{100, 50, 600, 800, false}, {100, 50, 600, 800, false}},
      {"fullscreen on the second", WindowGeometry{2000, 10, 500, 700, true}, {2000, 10, 500, 700, true}},
      {"larger than its screen: shrunk", WindowGeometry{1950, 0, 1500, 1300, false}, {1950, 0, 1280, 1024, false}},
      {"a screen since unplugged", WindowGeometry{4000, 100, 600, 800, true},
       {fitted.x, fitted.y, fitted.width, fitted.height, true}},
      {"title bar above the screen", WindowGeometry{100, -300, 600, 800, false}, fitted},
      {"mostly off the screen", WindowGeometry{1800, 900, 600, 800, false}, fitted},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(chooseWindowGeometry(c.remembered, 1536, 2048, screens), c.expected);
  }
}

TEST(WindowPlacement, ReadsOnlyASoundWindowEntry) {
  // A negative x must survive the round trip, since a desktop can have screens left of its origin.
  EXPECT_EQ(windowGeometryFromJson(windowGeometryToJson({-20, 30, 640, 480, true})),
            (WindowGeometry{-20, 30, 640, 480, true}));
  // An entry without a fullscreen key is accepted and means windowed; a key of the wrong type, as
  // in the last bad row, rejects the whole entry.
  EXPECT_EQ(windowGeometryFromJson(json::parse(R"({"x":1,"y":2,"width":3,"height":4})")),
            (WindowGeometry{1, 2, 3, 4, false}));
  for (const char* bad : {R"(null)", R"([1,2,3,4])", R"("big")", R"({"x":1,"y":2,"width":3})",
                          R"({"x":1,"y":2,"width":0,"height":4})", R"({"x":1,"y":2,"width":-5,"height":4})",
                          R"({"x":1.5,"y":2,"width":3,"height":4})", R"({"x":"1","y":2,"width":3,"height":4})",
                          R"({"x":1,"y":2,"width":1e12,"height":4})",
                          R"({"x":1,"y":2,"width":3,"height":4,"fullscreen":"yes"})"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(windowGeometryFromJson(json::parse(bad)).has_value());
  }
}

TEST(LocalSettingsFile, KeepsUnknownKeysAndSetsBrokenFilesAside) {
  fs::path dir = freshDir("settings");
  fs::path file = dir / "settings.json";
  LocalSettings s;
  s.load(file.string());
  EXPECT_TRUE(s.all().empty());
  EXPECT_FALSE(fs::exists(file)) << "nothing is written before a save";

  writeText(file, R"({"volumes": {"voice": 0.5}, "window": {"x": 1}})");
  s.load(file.string());
  s.set("window", json{{"x", 7}});
  ASSERT_TRUE(s.save());
  json back = readJson(file);
  EXPECT_EQ(back["volumes"]["voice"], 0.5) << "a key of another version survives";
  EXPECT_EQ(back["window"]["x"], 7);

  // Cut-off JSON, valid JSON whose root is no object, an empty file and plain garbage must all end
  // the same way: empty settings, and the file moved aside.
  for (const char* broken : {"{\"window\": {\"x\": 1", "[1, 2]", "", "\x01\x02garbage"}) {
    SCOPED_TRACE(broken);
    // Clears the last round's copy, so that the check below proves this round's load made one.
    fs::remove(dir / "settings.json.bad");
    writeText(file, broken);
    s.load(file.string());
    EXPECT_TRUE(s.all().empty());
    EXPECT_TRUE(s.get("window").is_null());
    EXPECT_FALSE(fs::exists(file));
    ASSERT_TRUE(fs::exists(dir / "settings.json.bad"));
    std::ifstream in(dir / "settings.json.bad");
    // The file set aside holds the broken bytes unchanged, so a user's settings can still be
    // recovered by hand.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), broken);
  }
}

// A real window on SDL's dummy video driver (set by CTest).
class DesktopWindow : public ::testing::Test {
 protected:
  // A skip here keeps the test body from running, but TearDown still runs. The directory is named
  // after the test and stays the same for its whole length, so a second open() finds the settings
  // the first one saved.
  void SetUp() override {
    if (!SDL_getenv("SDL_VIDEODRIVER")) GTEST_SKIP() << "needs SDL_VIDEODRIVER=dummy";
    dir_ = freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  // Puts the windowless test engine back in place, so the next test does not start with this one's
  // window.
  void TearDown() override { Engine::initForTests(); }

  void open() {
    std::string err;
    ASSERT_TRUE(tftest::openWindowEngine(dir_, &err)) << err;
    ASSERT_NE(engine().windowId(), 0u);
  }
  // Looked up by id at each call, because a test may shut the engine down and open another window.
  SDL_Window* window() { return SDL_GetWindowFromID(engine().windowId()); }
  // Queues a press and a release; nothing reacts until pump() lets the main loop read them.
  void key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event ev{};
      ev.type = type;
      ev.key.windowID = engine().windowId();
      ev.key.keysym.sym = sym;
      ev.key.keysym.mod = mod;
      SDL_PushEvent(&ev);
    }
  }
  // Static, so that another thread can call it without the fixture; SDL_PushEvent may be called
  // from any thread.
  static void pushWindowEvent(Uint32 windowId, Uint8 what) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.windowID = windowId;
    ev.window.event = what;
    SDL_PushEvent(&ev);
  }
  // Runs the real main loop for a few frames, so queued events are read.
  void pump() { engine().run(engine().now() + 50); }
  json saved() { return readJson(dir_ / "settings.json"); }

  fs::path dir_;
};

TEST_F(DesktopWindow, F11AndAltEnterToggleFullscreenAndTheStateIsRemembered) {
  open();
  EXPECT_FALSE(engine().fullscreen());
  key(SDLK_F11);
  pump();
  EXPECT_TRUE(engine().fullscreen());
  EXPECT_EQ(saved()["window"]["fullscreen"], true) << "written when it changes";

  key(SDLK_RETURN);  // Enter alone is not the window's
  pump();
  EXPECT_TRUE(engine().fullscreen());

  engine().shutdown();
  open();
  EXPECT_TRUE(engine().fullscreen()) << "the next run opens fullscreen";
  key(SDLK_RETURN, KMOD_LALT);
  pump();
  EXPECT_FALSE(engine().fullscreen());
  engine().shutdown();
  EXPECT_EQ(saved()["window"]["fullscreen"], false);
}

TEST_F(DesktopWindow, SizeAndPlaceAreRememberedBesideTheSavedRecordNotInIt) {
  writeText(dir_ / "settings.json", R"({"future": [1, 2]})");
  open();
  WindowGeometry first = engine().windowGeometry();
  EXPECT_NEAR(double(first.width) / first.height, 1536.0 / 2048.0, 0.01) << "device aspect";
  SDL_SetWindowSize(window(), 500, 620);
  SDL_SetWindowPosition(window(), 40, 30);
  // The event's own coordinates are left at zero, so the 40 and 30 expected in the file below
  // cannot have come from it.
  pushWindowEvent(engine().windowId(), SDL_WINDOWEVENT_MOVED);
  pump();
  key(SDLK_F11);  // fullscreen does not overwrite the windowed place
  pump();
  engine().shutdown();

  json s = saved();
  EXPECT_EQ(s["window"], json::parse(R"({"x":40,"y":30,"width":500,"height":620,"fullscreen":true})"));
  EXPECT_EQ(s["future"], json::parse("[1, 2]"));
  json record = readJson(dir_ / "databox_custom.json");
  // The record may not exist at all; is_object() is asked first because a discarded value has no
  // keys to look through.
  EXPECT_FALSE(record.is_object() && record.contains("window"));

  // Windowed again in the next run: at the remembered place and size.
  s["window"]["fullscreen"] = false;
  writeText(dir_ / "settings.json", s.dump());
  open();
  int x, y, w, h;
  SDL_GetWindowPosition(window(), &x, &y);
  SDL_GetWindowSize(window(), &w, &h);
  EXPECT_EQ(std::make_tuple(x, y, w, h), std::make_tuple(40, 30, 500, 620));
  EXPECT_FALSE(engine().fullscreen());
}

TEST_F(DesktopWindow, ABrokenSettingsFileOpensTheFittedWindow) {
  // One bad member, the text "left", must discard the whole entry. Had the 9 by 9 size been used,
  // the aspect would be 1 and the width under 200, so the checks below would fail.
  writeText(dir_ / "settings.json", R"({"window": {"x": "left", "y": 0, "width": 9, "height": 9}})");
  open();
  WindowGeometry g = engine().windowGeometry();
  EXPECT_NEAR(double(g.width) / g.height, 0.75, 0.01);
  EXPECT_GE(g.width, 200);
  EXPECT_FALSE(engine().fullscreen());
}

TEST_F(DesktopWindow, MinimisingStopsTheGameClockUntilRestored) {
  open();
  std::vector<std::string> notices;
  // Added before the first run(): the expected list begins with applicationStart, which therefore
  // comes after open() has returned.
  auto handle = engine().input().addSystemListener([&](const std::string& t) { notices.push_back(t); });
  double start = engine().now();
  pushWindowEvent(engine().windowId(), SDL_WINDOWEVENT_MINIMIZED);
  Uint32 id = engine().windowId();
  // run() blocks this thread, and with the clock stopped it would never reach its end time, so the
  // restoring event has to come from another thread. The id is copied in, which keeps that thread
  // away from the engine.
  std::thread restorer([id] {
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    pushWindowEvent(id, SDL_WINDOWEVENT_RESTORED);
  });
  auto t0 = std::chrono::steady_clock::now();
  engine().run(start + 200);  // 200 ms of game time
  double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  restorer.join();
  // The 600 ms asleep and the 200 ms of game time add up to about 800 ms, so the bound has slack
  // even though t0 is taken after the thread starts.
  EXPECT_GE(wall, 600) << "the game time did not pass while minimised";
  EXPECT_NEAR(engine().now(), start + 200, 20);
  EXPECT_FALSE(engine().suspended());
  std::vector<std::string> expected = {"applicationStart", "applicationSuspend", "applicationResume"};
  // Compared as a whole list, so a repeated or misplaced notice fails as well as a missing one.
  EXPECT_EQ(notices, expected);
  (void)handle;
}

TEST_F(DesktopWindow, AStillWindowSleepsBetweenStepsInsteadOfSpinning) {
  open();
  // The counter runs on from opening the window, so the test takes the difference over its own
  // run.
  long before = engine().stats().loopPasses;
  double start = engine().now();
  engine().run(start + 500);  // 30 steps of game time, nothing on screen changes
  long passes = engine().stats().loopPasses - before;
  // One pass a step, a few more for events; a loop that does not sleep makes thousands.
  EXPECT_GE(passes, 25);
  // 500 ms at 1000/60 ms a step is 30 steps; the bounds 25 and 90 allow for merged passes and for
  // extra ones woken by events.
  EXPECT_LE(passes, 90);
}

TEST(Rasteriser, OpenGlDrawnByTheCpuIsKnownByItsName) {
  const struct {
    const char* glRenderer;
    bool cpu;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"SwiftShader Device (Subzero)", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
      {"", false},
  };
  // "LLVM" in the name is not enough to tell: llvmpipe has it and draws on the processor, but so
  // does one of the graphics card rows. An empty name counts as not drawn by the processor.
  for (const auto& c : cases) EXPECT_EQ(drawnByCpu(c.glRenderer), c.cpu) << c.glRenderer;
}
