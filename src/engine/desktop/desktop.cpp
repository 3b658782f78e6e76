// The desktop platform: a window that opens where it was last (or fitted to the screen), with
// fullscreen on F11 and Alt+Enter, the sound device through SDL_mixer, the desktop's services
// (xdg-email, xdg-open, message boxes), and a main loop that sleeps between its steps.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "engine/engine.hpp"
#include "engine/gl_probe.hpp"
#include "engine/sdl/platform.hpp"
#include "engine/step_loop.hpp"

namespace eng {

namespace {

double wallMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

class DesktopPlatform : public Platform {
 public:
  explicit DesktopPlatform(Engine& e) : engine_(e) {}
  ~DesktopPlatform() override {
    finishGlProbe();  // a probe started for a window that never opened is reaped
    close();
  }

  void prepare(DeviceProfile&) override {
    // A window that may draw with OpenGL: is it a real card or one emulated by the processor?
    // (Not asked when the renderer is chosen, or on SDL's drivers that show nothing.)
    const char* videoDriver = SDL_getenv("SDL_VIDEODRIVER");
    std::string vd = videoDriver ? videoDriver : "";
    if (!SDL_getenv("SDL_RENDER_DRIVER") && vd != "dummy" && vd != "offscreen" && !SDL_WasInit(SDL_INIT_VIDEO))
      startGlProbe();
  }
  bool open(const DeviceProfile& profile, std::string* error) override;
  SDL_Window* window() const override { return window_; }
  void close() override {
    if (!window_) return;
    remember();
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  bool preloadsPictures() const override { return true; }
  std::unique_ptr<Audio> makeAudio(bool soundDevice) override {
    return soundDevice ? makeMixerAudio(nullptr) : makeHeadlessAudio();
  }
  std::unique_ptr<Native> makeNative() override { return makeDesktopNative(); }
  std::optional<int> run(StepLoop& loop) override;

  void toggleFullscreen() override;
  bool fullscreen() const override {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
  }
  WindowGeometry geometry() const override { return windowed_; }
  void windowEvent(const SDL_Event& ev) override;

 private:
  void remember();
  Engine& engine_;
  SDL_Window* window_ = nullptr;
  WindowGeometry windowed_;
  int frameTop_ = 0, frameLeft_ = 0;  // the window manager's frame around the windowed window
};

bool DesktopPlatform::open(const DeviceProfile& prof, std::string* error) {
  std::string gl = finishGlProbe();  // the child is reaped whatever follows
  // SDL falls back to drivers that show nothing when there is no display; say so instead
  // of running invisibly (unless someone asked for such a driver on purpose).
  const char* drv = SDL_GetCurrentVideoDriver();
  std::string d = drv ? drv : "";
  if (!SDL_getenv("SDL_VIDEODRIVER") && (d.empty() || d == "dummy" || d == "offscreen" || d == "evdev")) {
    if (error) *error = "no display found (video driver '" + d + "'): run with --headless, or under xvfb-run";
    return false;
  }
  std::vector<ScreenRect> screens;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0) screens.push_back({r.x, r.y, r.w, r.h});
  }
  LocalSettings& settings = engine_.localSettings();
  auto remembered = windowGeometryFromJson(settings.get("window"));
  if (!remembered && !settings.get("window").is_null())
    logError("engine::window the remembered window in " + settings.path() +
             " is not a valid placement: opening at the fitted size");
  windowed_ = chooseWindowGeometry(remembered, prof.pixelWidth, prof.pixelHeight, screens);
  // OpenGL emulated on the CPU is not used unless asked for (SDL_RENDER_DRIVER=opengl).
  if (!SDL_getenv("SDL_RENDER_DRIVER")) {
    if (drawnByCpu(gl)) {
      logInfo("engine::window OpenGL here is '" + gl +
              "', drawn by the CPU: the window draws in software instead, which costs less "
              "(SDL_RENDER_DRIVER=opengl uses it anyway)");
      SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    }
  }
  frameTop_ = frameLeft_ = 0;
  // The menu entry's StartupWMClass and the icon theme name the program "tallyfruit".
  SDL_SetHint("SDL_VIDEO_X11_WMCLASS", "tallyfruit");
  SDL_SetHint("SDL_VIDEO_WAYLAND_WMCLASS", "tallyfruit");
  SDL_Window* window = SDL_CreateWindow("Tallyfruit", windowed_.x, windowed_.y, windowed_.width,
                                        windowed_.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    if (error)
      *error = std::string("cannot open a window: ") + SDL_GetError() +
               " (no display? try --headless or xvfb-run)";
    return false;
  }
  SDL_SetWindowMinimumSize(window, 200, 200);
  std::string icon = engine_.files().resourcePath("icons/tallyfruit-128.png");
  if (SDL_Surface* s = IMG_Load(icon.c_str())) {
    SDL_SetWindowIcon(window, s);
    SDL_FreeSurface(s);
  } else {
    logError("engine::window no icon: " + icon);
  }
  if (windowed_.fullscreen && SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    logError(std::string("engine::window cannot go fullscreen: ") + SDL_GetError());
    windowed_.fullscreen = false;
  }
  window_ = window;
  return true;
}

void DesktopPlatform::toggleFullscreen() {
  if (!window_) return;
  bool on = !fullscreen();
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    logError(std::string("engine::toggleFullscreen ") + SDL_GetError());
    return;
  }
  windowed_.fullscreen = on;
  if (!on) {
    // Back where it was before: some window managers forget the windowed place.
    SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  }
  remember();
}

void DesktopPlatform::remember() {
  if (!window_) return;
  // Kept as the place of the frame: that is where a new window goes (SDL reports and moves
  // the inside), so the window does not creep down by its title bar from run to run.
  WindowGeometry g = windowed_;
  g.x -= frameLeft_;
  g.y -= frameTop_;
  LocalSettings& settings = engine_.localSettings();
  settings.set("window", windowGeometryToJson(g));
  settings.save();
}

void DesktopPlatform::windowEvent(const SDL_Event& ev) {
  if (ev.type != SDL_WINDOWEVENT ||
      (ev.window.event != SDL_WINDOWEVENT_MOVED && ev.window.event != SDL_WINDOWEVENT_SIZE_CHANGED))
    return;
  // The windowed place only: a fullscreen window covers the screen.
  if (!window_ || fullscreen() || (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)))
    return;
  SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
  SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
  int top = 0, left = 0;
  if (SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) == 0) {
    frameTop_ = top;
    frameLeft_ = left;
  }
}

std::optional<int> DesktopPlatform::run(StepLoop& loop) {
  double last = wallMs();
  std::uint64_t events = engine_.input().eventCount();
  while (!loop.ended()) {
    ++engine_.stats().loopPasses;
    engine_.pumpSdlEvents();
    engine_.stopOnSignal();
    if (engine_.suspended()) {
      // Nothing moves while the window is away; wait for the event that brings it back.
      SDL_WaitEventTimeout(nullptr, 100);
      last = wallMs();
      loop.drop();
      continue;
    }
    double t = wallMs();
    loop.elapse(t - last);
    last = t;
    int steps = loop.pass();
    // Input is drawn in the frame it arrives; a frame equal to the one on screen is not drawn.
    bool urgent = engine_.input().eventCount() != events;
    events = engine_.input().eventCount();
    bool drawn = (steps > 0 || urgent) && engine_.drawFrame(urgent);
    if (!drawn) {
      // Nothing to show: sleep until the next step is due or an event comes in.
      // Rounded up: a wait cut short to 0 ms would spin, pumping the window system's events
      // thousands of times a second for the last fraction of a millisecond.
      int wait = std::max(1, static_cast<int>(std::ceil(loop.msToNextStep())));
      SDL_WaitEventTimeout(nullptr, wait);
    }
  }
  return engine_.exitStatus();
}

}  // namespace

std::unique_ptr<Platform> makeScreenPlatform(Engine& e) { return std::make_unique<DesktopPlatform>(e); }

}  // namespace eng
