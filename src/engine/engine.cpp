#include "engine.hpp"
#include "locale.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <signal.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <cmath>
#include <filesystem>
#include <functional>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "folders.hpp"
#include "engine/gl_probe.hpp"
#include "engine/sdl/renderer.hpp"
#include "text_measure.hpp"
#include "web.hpp"

namespace eng {

struct Window {
  SDL_Window* sdl = nullptr;
};

namespace {

// Keys the game knows by name besides the back key: letters and digits by themselves,
// and the keys that move and choose on a desktop keyboard.
const char* keyName(SDL_Keycode sym) {
  static const char* const letters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                        "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
  static const char* const digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  if (sym >= SDLK_a && sym <= SDLK_z) return letters[sym - SDLK_a];
  if (sym >= SDLK_0 && sym <= SDLK_9) return digits[sym - SDLK_0];
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return "return";
    case SDLK_SPACE: return "space";
    case SDLK_TAB: return "tab";
    case SDLK_LEFT: return "left";
    case SDLK_RIGHT: return "right";
    case SDLK_UP: return "up";
    case SDLK_DOWN: return "down";
    case SDLK_PAGEUP: return "pageup";
    case SDLK_PAGEDOWN: return "pagedown";
    default: return nullptr;
  }
}

constexpr double kStepMs = 1000.0 / 60.0;

SDL_Window* sdlWindow(const std::unique_ptr<Window>& w) { return w ? w->sdl : nullptr; }

double wallMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// CPU time of the whole process (every thread), in ms.
double cpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}


void advanceSprites(DisplayObject& o, double now) {
  if (o.kind() == ObjectKind::Sprite) {
    static_cast<Sprite&>(o).advance(now);
  } else if (o.kind() == ObjectKind::Group) {
    // Advancing a frame never changes the tree, so no copy of the children is needed.
    for (auto& c : static_cast<Group&>(o).children()) advanceSprites(*c, now);
  }
}
}  // namespace

Engine& Engine::instance() {
  static Engine e;
  return e;
}

Engine::~Engine() { shutdown(); }

// The device's language, then the one a grown-up picked (settings.json), then --lang.
bool Engine::chooseLanguage(const std::string& asked, std::string* error) {
  languageRejected_ = false;
  Locale& l = locale();
  l.init(files_.resourceDir);
  std::string code = languageFromEnvironment(l.languages(), [](const char* name) { return SDL_getenv(name); });
  const nlohmann::json& kept = localSettings_.get("lang");
  if (kept.is_string() && l.has(kept.get<std::string>())) code = kept.get<std::string>();
  else if (!kept.is_null()) logError("engine::init settings.json names a language the game does not have; not used");
  if (!asked.empty()) {
    if (!l.has(asked)) {
      languageRejected_ = true;
      if (error) {
        std::string have;
        for (const auto& x : l.languages()) have += (have.empty() ? "" : ", ") + x.code;
        *error = "no language '" + asked + "' (the game has " + have + "; see --lang list)";
      }
      return false;
    }
    code = asked;
  }
  l.set(code.empty() ? Locale::kDefault : code);
  logInfo("engine::init language " + l.code());
  return true;
}

bool Engine::init(const Config& cfg, std::string* error) {
  shutdown();
  config_ = cfg;
  if (cfg.quiet) setQuiet(true);
  double t0 = wallMs();
  const DeviceProfile* prof = findDeviceProfile(cfg.device);
  if (!prof) {
    if (error) *error = "unknown device " + cfg.device;
    return false;
  }
  system_.profile = *prof;
  web::fitProfileToPage(system_.profile);  // in a page: its pixel size, the profile's shape
  prof = &system_.profile;
  system_.isSimulator = true;
  system_.fixedClock = cfg.seed.has_value();
  system_.fixedEpoch = cfg.seed ? static_cast<long long>(*cfg.seed) : 0;
  system_.gameMs = [this] { return scheduler_.now(); };
  content_ = contentAreaFor(prof->pixelWidth, prof->pixelHeight);

  if (cfg.headless) {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
#ifndef __EMSCRIPTEN__
  // A window that may draw with OpenGL: is it a real card or one emulated by the processor?
  // (Not asked when the renderer is chosen, or on SDL's drivers that show nothing.)
  const char* videoDriver = SDL_getenv("SDL_VIDEODRIVER");
  std::string vd = videoDriver ? videoDriver : "";
  if (!cfg.headless && !SDL_getenv("SDL_RENDER_DRIVER") && vd != "dummy" && vd != "offscreen" && !SDL_WasInit(SDL_INIT_VIDEO))
    startGlProbe();
#endif
  // Headless runs open no audio device (sound lengths come from the manifest).
  bool device = !cfg.headless && cfg.soundDevice;
  Uint32 flags = SDL_INIT_EVENTS | (cfg.headless ? 0 : SDL_INIT_VIDEO) | (device ? SDL_INIT_AUDIO : 0);
  if (device) quietSystemSoundLog();
  if (SDL_Init(flags) != 0) {
    // Audio alone failing must not stop the game.
    if (SDL_Init(flags & ~SDL_INIT_AUDIO) != 0) {
#ifndef __EMSCRIPTEN__
      finishGlProbe();
#endif
      if (error)
        *error = std::string("cannot start SDL: ") + SDL_GetError() +
                 " (no display? try --headless or xvfb-run)";
      return false;
    }
  }
  TTF_Init();
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  Mix_Init(MIX_INIT_MP3);

  std::string programDir = programFolder();
  if (programDir.empty() && !cfg.exePath.empty()) {
    std::error_code ec;
    programDir = std::filesystem::weakly_canonical(cfg.exePath, ec).parent_path().string();
  }
  files_.resourceDir = locateAssets(cfg.assetsDir, programDir);
  std::string data = cfg.dataDir;
  if (data.empty()) {
    const char* xdg = SDL_getenv("XDG_DATA_HOME");
    const char* home = SDL_getenv("HOME");
    data = userDataFolder(xdg, home);
    if (data.empty()) {
      logError("engine::init neither XDG_DATA_HOME nor HOME is set: saving in the current folder");
      data = ".";
    } else {
      adoptEarlierDataFolder(data, xdg, home);
    }
  }
  std::error_code ec;
  std::filesystem::create_directories(data, ec);
  files_.documentsDir = data;
  logInfo("engine::init assets " + files_.resourceDir + ", data " + files_.documentsDir);
  localSettings_.load(files_.documentsPath(LocalSettings::kFileName));
  suspended_ = false;
  if (!chooseLanguage(cfg.lang, error)) {
    SDL_Quit();
    return false;
  }

  window_ = std::make_unique<Window>();
  if (!cfg.headless && !openWindow(*prof, error)) {
    window_.reset();
    SDL_Quit();
    return false;
  }
  renderer_ = std::make_unique<Renderer>(window_->sdl, prof->pixelWidth, prof->pixelHeight, content_,
                                         files_.resourceDir);
  Renderer* r = renderer_.get();
  if (!cfg.headless) logInfo(std::string("engine::init frames drawn with ") + r->rendererName());
  setTextMeasurer([r](const std::string& t, const std::string& f, double s) { return r->measure(t, f, s); });

  if (cfg.headless) {
    audio_ = makeHeadlessAudio();
    native_ = makeHeadlessNative();
  } else {
#ifdef __EMSCRIPTEN__
    audio_ = makeWebAudio();
    native_ = makeWebNative();
#else
    audio_ = device ? makeMixerAudio(nullptr) : makeHeadlessAudio();
    native_ = makeDesktopNative();
#endif
  }
  scheduler_.reset();
  stage_ = newGroup();
  stage_->name = "stage";
  scenes_.reset();
  scenes_.attach(stage_);
  input_.clear();
  input_.attach(stage_);
  // A finger's 44 points on this device, in content units.
  input_.minHitSize = Input::kMinTouchPoints * prof->pixelsPerPoint / content_.pixelsPerUnit;
  input_.backdropArea = content_.width * content_.height / 4;
  quit_ = false;
  exitStatus_ = 0;
  preStep_.clear();
  stepEnd_ = nullptr;
  stats_ = FrameStats{};
  stats_.renderer = renderer_ ? renderer_->rendererName() : "none";
  stats_.startupMs = wallMs() - t0;
  initialized_ = true;
  return true;
}

bool Engine::openWindow(const DeviceProfile& prof, std::string* error) {
#ifndef __EMSCRIPTEN__
  std::string gl = finishGlProbe();  // the child is reaped whatever follows
#endif
#ifdef __EMSCRIPTEN__
  // In a page the canvas has the pixel size; the page scales and letterboxes it.
  window_->sdl = SDL_CreateWindow("Tallyfruit", 0, 0, prof.pixelWidth, prof.pixelHeight, 0);
  if (!window_->sdl && error) *error = std::string("cannot make the canvas: ") + SDL_GetError();
  return window_->sdl != nullptr;
#endif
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
  auto remembered = windowGeometryFromJson(localSettings_.get("window"));
  if (!remembered && !localSettings_.get("window").is_null())
    logError("engine::window the remembered window in " + localSettings_.path() +
             " is not a valid placement: opening at the fitted size");
  windowed_ = chooseWindowGeometry(remembered, prof.pixelWidth, prof.pixelHeight, screens);
#ifndef __EMSCRIPTEN__
  // OpenGL emulated on the CPU is not used unless asked for (SDL_RENDER_DRIVER=opengl).
  if (!SDL_getenv("SDL_RENDER_DRIVER")) {
    if (drawnByCpu(gl)) {
      logInfo("engine::window OpenGL here is '" + gl +
              "', drawn by the CPU: the window draws in software instead, which costs less "
              "(SDL_RENDER_DRIVER=opengl uses it anyway)");
      SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    }
  }
#endif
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
  std::string icon = files_.resourcePath("icons/tallyfruit-128.png");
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
  window_->sdl = window;
  return true;
}

std::uint32_t Engine::windowId() const { return sdlWindow(window_) ? SDL_GetWindowID(sdlWindow(window_)) : 0; }

bool Engine::fullscreen() const {
  SDL_Window* w = sdlWindow(window_);
  return w && (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void Engine::toggleFullscreen() {
  SDL_Window* w = sdlWindow(window_);
  if (!w) return;
  bool on = !fullscreen();
  if (SDL_SetWindowFullscreen(w, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    logError(std::string("engine::toggleFullscreen ") + SDL_GetError());
    return;
  }
  windowed_.fullscreen = on;
  if (!on) {
    // Back where it was before: some window managers forget the windowed place.
    SDL_SetWindowSize(w, windowed_.width, windowed_.height);
    SDL_SetWindowPosition(w, windowed_.x, windowed_.y);
  }
  rememberWindow();
}

void Engine::rememberWindow() {
  if (!sdlWindow(window_)) return;
  // Kept as the place of the frame: that is where a new window goes (SDL reports and moves
  // the inside), so the window does not creep down by its title bar from run to run.
  WindowGeometry g = windowed_;
  g.x -= frameLeft_;
  g.y -= frameTop_;
  localSettings_.set("window", windowGeometryToJson(g));
  localSettings_.save();
}

void Engine::setSuspended(bool on) {
  if (on == suspended_) return;
  suspended_ = on;
  if (audio_) audio_->setPaused(on);
  input_.systemEvent(on ? "applicationSuspend" : "applicationResume");
}

Engine& Engine::initForTests(const std::string& device, const std::string& dataDir) {
  Engine& e = instance();
  Config cfg;
  cfg.headless = true;
  cfg.device = device;
  cfg.seed = 1;
  cfg.lang = Locale::kDefault;  // the tests' words are English whatever the machine speaks
  if (dataDir.empty()) {
    auto dir = std::filesystem::temp_directory_path() / ("tallyfruit-test-" + std::to_string(::getpid()));
    cfg.dataDir = dir.string();
  } else {
    cfg.dataDir = dataDir;
  }
  std::string err;
  if (!e.init(cfg, &err)) logError("engine::initForTests " + err);
  return e;
}

void Engine::shutdown() {
  if (!initialized_) return;
  initialized_ = false;
  rememberWindow();
  if (audio_) audio_->stopAll();
  scenes_.reset();
  input_.clear();
  scheduler_.reset();
  stage_.reset();
  setTextMeasurer(nullptr);
  renderer_.reset();
  audio_.reset();
  native_.reset();
  if (window_) {
    SDL_DestroyWindow(window_->sdl);
    window_.reset();
  }
  releaseAllSounds();
  int freq = 0, channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&freq, &format, &channels)) Mix_CloseAudio();
  TTF_Quit();
  SDL_Quit();
}

void Engine::preloadPictures(const ObjectPtr& o) {
  // Headless runs draw only for screenshots (unless every frame is drawn): nothing to ready.
  if (config_.headless && !renderEveryFrame) return;
#ifdef __EMSCRIPTEN__
  return;  // the page fetches a scene's pictures itself and holds the change until they are in
#endif
  if (renderer_ && o) renderer_->preload(*o);
}

bool Engine::capture(const std::string& pngPath) {
  return renderer_ && renderer_->capture(stage_, pngPath);
}

bool Engine::capturePixels(std::vector<std::uint32_t>& argb, int& w, int& h) {
  return renderer_ && renderer_->capturePixels(stage_, argb, w, h);
}

void Engine::setWindowTitle(const std::string& t) {
  if (window_) SDL_SetWindowTitle(window_->sdl, t.c_str());
}

void Engine::step(double dtMs, bool render) {
  double t0 = wallMs();
  double now = scheduler_.now();
  std::uint64_t events = input_.eventCount();
  auto hooks = preStep_;
  for (auto& h : hooks) h(now);
  if (scenes_.waiting()) {
    scheduler_.holdStep(dtMs);  // a change asked for before the step waits: the step too
  } else {
    scheduler_.advance(dtMs);
  }
  if (!scheduler_.stepCut()) afterTimers();
  if (stepEnd_) stepEnd_();
  double t1 = wallMs();
  if (recordFrameTimes) stats_.updateMs.push_back(t1 - t0);
  if (render && renderer_) drawFrame(input_.eventCount() != events);
  ++stats_.frames;
}

void Engine::afterTimers() {
  if (stage_) advanceSprites(*stage_, scheduler_.now());
  if (audio_) audio_->pump(scheduler_.now());
  if (native_)
    if (auto field = native_->keyboardFocus()) field->blink(scheduler_.now());
}

bool Engine::sceneWaits() {
  scenes_.retryHeld();
  while (!scenes_.waiting() && scheduler_.stepCut()) {
    scheduler_.finishStep();
    if (!scheduler_.stepCut()) afterTimers();
  }
  return scenes_.waiting();
}

bool Engine::drawFrame(bool urgent, bool always) {
  double t0 = wallMs();
  bool drawn = renderer_->frame(stage_, urgent, always);
  if (drawn) {
    ++stats_.framesDrawn;
    if (recordFrameTimes) stats_.renderMs.push_back(wallMs() - t0);
  }
  return drawn;
}

void Engine::advance(double ms) {
  double end = scheduler_.now() + ms;
  while (scheduler_.now() + 1e-9 < end) {
    double dt = std::min(kStepMs, end - scheduler_.now());
    step(dt, false);
    if (scenes_.waiting()) break;  // the clock stands until the change is made
  }
}

void Engine::requestQuit(int status) {
  quit_ = true;
  exitStatus_ = status;
}

Point Engine::windowToContent(double wx, double wy) const {
  double dx = wx, dy = wy;
  if (renderer_) renderer_->windowToDevice(wx, wy, dx, dy);
  return {dx / content_.pixelsPerUnit, dy / content_.pixelsPerUnit};
}

void Engine::pumpSdlEvents() {
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT:
        input_.systemEvent("applicationExit");
        requestQuit(0);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        fingerEvent(ev.type == SDL_FINGERDOWN ? TouchPhase::Began
                    : ev.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved,
                    static_cast<long long>(ev.tfinger.fingerId), ev.tfinger.x, ev.tfinger.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
        // Mouse events SDL makes from a finger are already handled as that finger.
        if (ev.button.which == SDL_TOUCH_MOUSEID) break;
        if (ev.button.button == SDL_BUTTON_LEFT && !fingerDown_) {
          mouseDown_ = true;
          Point p = windowToContent(ev.button.x, ev.button.y);
          input_.touch(TouchPhase::Began, p.x, p.y);
        }
        break;
      case SDL_MOUSEMOTION:
        if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
        if (mouseDown_) {
          Point p = windowToContent(ev.motion.x, ev.motion.y);
          input_.touch(TouchPhase::Moved, p.x, p.y);
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (ev.button.which == SDL_TOUCH_MOUSEID) break;
        if (ev.button.button == SDL_BUTTON_LEFT && mouseDown_) {
          mouseDown_ = false;
          Point p = windowToContent(ev.button.x, ev.button.y);
          input_.touch(TouchPhase::Ended, p.x, p.y);
        }
        break;
      case SDL_TEXTINPUT:
        if (auto f = native_->keyboardFocus()) f->typed(ev.text.text);
        break;
      case SDL_MOUSEWHEEL:
        // A wheel's notch is a key of its own, so a page that scrolls takes it as it takes
        // the page keys; it is never a touch.
        if (ev.wheel.y != 0) {
          const char* name = ev.wheel.y > 0 ? "wheelup" : "wheeldown";
          input_.key(name, "down");
          input_.key(name, "up");
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const char* phase = ev.type == SDL_KEYDOWN ? "down" : "up";
        auto sym = ev.key.keysym.sym;
        bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
        if (sym == SDLK_F11 || (enter && (ev.key.keysym.mod & KMOD_ALT))) {
          // The window's own command, also while a text field has the keyboard.
          if (ev.type == SDL_KEYDOWN && !ev.key.repeat) toggleFullscreen();
          break;
        }
        if (auto f = native_->keyboardFocus()) {
          if (ev.type == SDL_KEYDOWN && sym == SDLK_BACKSPACE) f->backspace();
          if (ev.type == SDL_KEYDOWN && enter) f->submit();
          if (sym != SDLK_ESCAPE && sym != SDLK_AC_BACK) break;  // typing is not a key command
        }
        if (ev.key.repeat) break;
        if (sym == SDLK_ESCAPE || sym == SDLK_AC_BACK)
          input_.key("back", phase);
        else if (const char* name = keyName(sym))
          input_.key(name, phase);
        break;
      }
      case SDL_APP_WILLENTERBACKGROUND:
        setSuspended(true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        setSuspended(false);
        break;
      case SDL_WINDOWEVENT:
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_MINIMIZED:
            // Only minimising: a window is also hidden and shown again while SDL makes its
            // renderer, and an alert takes the focus; neither is the player leaving.
            setSuspended(true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_MAXIMIZED:
            setSuspended(false);
            break;
          case SDL_WINDOWEVENT_MOVED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            // The windowed place only: a fullscreen window covers the screen.
            if (SDL_Window* w = sdlWindow(window_);
                w && !fullscreen() && !(SDL_GetWindowFlags(w) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))) {
              SDL_GetWindowPosition(w, &windowed_.x, &windowed_.y);
              SDL_GetWindowSize(w, &windowed_.width, &windowed_.height);
              int top = 0, left = 0;
              if (SDL_GetWindowBordersSize(w, &top, &left, nullptr, nullptr) == 0) {
                frameTop_ = top;
                frameLeft_ = left;
              }
            }
            break;
          default:
            break;
        }
        break;
      default:
        break;
    }
  }
}

namespace {
volatile std::sig_atomic_t g_stopSignal = 0;
extern "C" void onStopSignal(int sig) { g_stopSignal = sig; }

// SIGTERM and SIGINT end the main loop at the next step, in either mode, through the same
// exit path as closing the window; the handlers before run() are back afterwards.
class StopSignals {
 public:
  StopSignals() {
    g_stopSignal = 0;
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, &oldTerm_);
    sigaction(SIGINT, &sa, &oldInt_);
  }
  ~StopSignals() {
    sigaction(SIGTERM, &oldTerm_, nullptr);
    sigaction(SIGINT, &oldInt_, nullptr);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  struct sigaction oldTerm_ {}, oldInt_ {};
};
}  // namespace

void Engine::stopOnSignal() {
  int sig = g_stopSignal;
  if (!sig || quit_) return;
  logError(std::string("engine::run stopping on ") + (sig == SIGINT ? "SIGINT" : "SIGTERM"));
  input_.systemEvent("applicationExit");
  requestQuit(128 + sig);
}

// The first finger down is the one that plays, as on a phone: later fingers are ignored until
// it lifts, so a second finger can neither steal its touch nor end it early.
void Engine::fingerEvent(TouchPhase phase, long long id, double fx, double fy) {
  if (phase == TouchPhase::Began) {
    if (fingerDown_ || mouseDown_) return;
    fingerDown_ = true;
    finger_ = id;
  } else if (!fingerDown_ || id != finger_) {
    return;
  } else if (phase == TouchPhase::Ended) {
    fingerDown_ = false;
  }
  // Finger positions are fractions of the window; the renderer maps them past any letterbox.
  auto [px, py] = renderer_ ? renderer_->windowFractionToPixels(fx, fy)
                            : std::pair<double, double>{fx * system_.pixelWidth(), fy * system_.pixelHeight()};
  input_.touch(phase, px / content_.pixelsPerUnit, py / content_.pixelsPerUnit);
}

int Engine::run(double runMs) {
  StopSignals signals;
  input_.systemEvent("applicationStart");
  double end = runMs >= 0 ? runMs : -1;
  double wall0 = wallMs(), cpu0 = cpuMs();
  auto finish = [&] {
    stats_.runWallMs += wallMs() - wall0;
    stats_.runCpuMs += cpuMs() - cpu0;
    return exitStatus_;
  };
  if (config_.headless) {
    while (!quit_ && (end < 0 || scheduler_.now() + 1e-9 < end)) {
      double dt = end < 0 ? kStepMs : std::min(kStepMs, end - scheduler_.now());
      step(dt, renderEveryFrame);
      stopOnSignal();
    }
    return finish();
  }
  double last = wallMs();
  double acc = 0;
  std::uint64_t events = input_.eventCount();
  while (!quit_ && (end < 0 || scheduler_.now() + 1e-9 < end)) {
    ++stats_.loopPasses;
    pumpSdlEvents();
    stopOnSignal();
    if (suspended_) {
      // Nothing moves while the window is away; wait for the event that brings it back.
      SDL_WaitEventTimeout(nullptr, 100);
      last = wallMs();
      acc = 0;
      continue;
    }
    double t = wallMs();
    acc += std::min(250.0, t - last);  // a stall (debugger, drag) does not fast-forward
    last = t;
    int steps = 0;
    while (acc >= kStepMs && steps < 8) {
      step(kStepMs, false);
      acc -= kStepMs;
      ++steps;
    }
    if (steps == 8) acc = 0;
    // Input is drawn in the frame it arrives; a frame equal to the one on screen is not drawn.
    bool urgent = input_.eventCount() != events;
    events = input_.eventCount();
    bool drawn = false;
    if (renderer_ && (steps > 0 || urgent)) drawn = drawFrame(urgent);
    if (!drawn) {
      // Nothing to show: sleep until the next step is due or an event comes in.
      // Rounded up: a wait cut short to 0 ms would spin, pumping the window system's events
      // thousands of times a second for the last fraction of a millisecond.
      int wait = std::max(1, static_cast<int>(std::ceil(kStepMs - acc)));
      SDL_WaitEventTimeout(nullptr, wait);
    }
  }
  return finish();
}

}  // namespace eng
