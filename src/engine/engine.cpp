#include "engine.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <signal.h>

#include <chrono>
#include <csignal>
#include <cmath>
#include <filesystem>
#include <functional>

#include "engine/sdl/renderer.hpp"
#include "text_measure.hpp"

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
    default: return nullptr;
  }
}

constexpr double kStepMs = 1000.0 / 60.0;

double wallMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

bool dirExists(const std::string& p) {
  std::error_code ec;
  return !p.empty() && std::filesystem::is_directory(p, ec);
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

std::string Engine::findAssets(const Config& cfg) const {
  if (!cfg.assetsDir.empty()) return cfg.assetsDir;
  if (!cfg.exePath.empty()) {
    std::error_code ec;
    auto exe = std::filesystem::weakly_canonical(cfg.exePath, ec);
    auto beside = exe.parent_path() / "assets";
    if (dirExists(beside.string())) return beside.string();
  }
#ifdef TALLYFRUIT_SOURCE_ASSETS
  if (dirExists(TALLYFRUIT_SOURCE_ASSETS)) return TALLYFRUIT_SOURCE_ASSETS;
#endif
#ifdef TALLYFRUIT_INSTALL_ASSETS
  if (dirExists(TALLYFRUIT_INSTALL_ASSETS)) return TALLYFRUIT_INSTALL_ASSETS;
#endif
  return "assets";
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
  system_.isSimulator = true;
  system_.fixedClock = cfg.seed.has_value();
  system_.fixedEpoch = cfg.seed ? static_cast<long long>(*cfg.seed) : 0;
  system_.gameMs = [this] { return scheduler_.now(); };
  content_ = contentAreaFor(prof->pixelWidth, prof->pixelHeight);

  if (cfg.headless) {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  // Headless runs open no audio device (sound lengths come from the manifest).
  Uint32 flags = SDL_INIT_EVENTS | (cfg.headless ? 0 : SDL_INIT_VIDEO | SDL_INIT_AUDIO);
  if (SDL_Init(flags) != 0) {
    // Audio alone failing must not stop the game.
    if (SDL_Init(flags & ~SDL_INIT_AUDIO) != 0) {
      if (error)
        *error = std::string("cannot start SDL: ") + SDL_GetError() +
                 " (no display? try --headless or xvfb-run)";
      return false;
    }
  }
  TTF_Init();
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  Mix_Init(MIX_INIT_MP3);

  files_.resourceDir = findAssets(cfg);
  std::string data = cfg.dataDir;
  if (data.empty()) {
    if (char* p = SDL_GetPrefPath("Tallyfruit", "tallyfruit")) {
      data = p;
      SDL_free(p);
      if (!data.empty() && data.back() == '/') data.pop_back();
    } else {
      data = ".";
    }
  }
  std::error_code ec;
  std::filesystem::create_directories(data, ec);
  files_.documentsDir = data;

  SDL_Window* window = nullptr;
  if (!cfg.headless) {
    // SDL falls back to drivers that show nothing when there is no display; say so instead
    // of running invisibly (unless someone asked for such a driver on purpose).
    const char* drv = SDL_GetCurrentVideoDriver();
    std::string d = drv ? drv : "";
    if (!SDL_getenv("SDL_VIDEODRIVER") && (d.empty() || d == "dummy" || d == "offscreen" || d == "evdev")) {
      if (error) *error = "no display found (video driver '" + d + "'): run with --headless, or under xvfb-run";
      SDL_Quit();
      return false;
    }
    SDL_Rect usable{0, 0, prof->pixelWidth, prof->pixelHeight};
    SDL_GetDisplayUsableBounds(0, &usable);
    double fit = std::min({1.0, 0.92 * usable.w / prof->pixelWidth, 0.92 * usable.h / prof->pixelHeight});
    int ww = std::max(200, static_cast<int>(prof->pixelWidth * fit));
    int wh = std::max(200, static_cast<int>(prof->pixelHeight * fit));
    window = SDL_CreateWindow("Tallyfruit", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww, wh,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
      if (error)
        *error = std::string("cannot open a window: ") + SDL_GetError() +
                 " (no display? try --headless or xvfb-run)";
      SDL_Quit();
      return false;
    }
  }
  renderer_ = std::make_unique<Renderer>(window, prof->pixelWidth, prof->pixelHeight, content_,
                                         files_.resourceDir);
  window_ = std::make_unique<Window>(Window{window});
  Renderer* r = renderer_.get();
  setTextMeasurer([r](const std::string& t, const std::string& f, double s) { return r->measure(t, f, s); });

  if (cfg.headless) {
    audio_ = makeHeadlessAudio();
    native_ = makeHeadlessNative();
  } else {
    audio_ = makeMixerAudio(nullptr);
    native_ = makeDesktopNative();
  }
  scheduler_.reset();
  stage_ = newGroup();
  stage_->name = "stage";
  scenes_.reset();
  scenes_.attach(stage_);
  input_.clear();
  input_.attach(stage_);
  quit_ = false;
  exitStatus_ = 0;
  preStep_.clear();
  stats_ = FrameStats{};
  stats_.startupMs = wallMs() - t0;
  initialized_ = true;
  return true;
}

Engine& Engine::initForTests(const std::string& device, const std::string& dataDir) {
  Engine& e = instance();
  Config cfg;
  cfg.headless = true;
  cfg.device = device;
  cfg.seed = 1;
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
  auto hooks = preStep_;
  for (auto& h : hooks) h(now);
  scheduler_.advance(dtMs);
  if (stage_) advanceSprites(*stage_, scheduler_.now());
  if (audio_) audio_->pump(scheduler_.now());
  double t1 = wallMs();
  if (recordFrameTimes) stats_.updateMs.push_back(t1 - t0);
  if (render && renderer_) {
    renderer_->draw(stage_);
    renderer_->present();
    if (recordFrameTimes) stats_.renderMs.push_back(wallMs() - t1);
  }
  ++stats_.frames;
}

void Engine::advance(double ms) {
  double end = scheduler_.now() + ms;
  while (scheduler_.now() + 1e-9 < end) {
    double dt = std::min(kStepMs, end - scheduler_.now());
    step(dt, false);
  }
}

void Engine::requestQuit(int status) {
  quit_ = true;
  exitStatus_ = status;
}

void Engine::pumpSdlEvents() {
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT:
        input_.systemEvent("applicationExit");
        requestQuit(0);
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (ev.button.button == SDL_BUTTON_LEFT) {
          mouseDown_ = true;
          input_.touch(TouchPhase::Began, ev.button.x / content_.pixelsPerUnit,
                       ev.button.y / content_.pixelsPerUnit);
        }
        break;
      case SDL_MOUSEMOTION:
        if (mouseDown_)
          input_.touch(TouchPhase::Moved, ev.motion.x / content_.pixelsPerUnit,
                       ev.motion.y / content_.pixelsPerUnit);
        break;
      case SDL_MOUSEBUTTONUP:
        if (ev.button.button == SDL_BUTTON_LEFT && mouseDown_) {
          mouseDown_ = false;
          input_.touch(TouchPhase::Ended, ev.button.x / content_.pixelsPerUnit,
                       ev.button.y / content_.pixelsPerUnit);
        }
        break;
      case SDL_TEXTINPUT:
        if (auto f = native_->keyboardFocus()) f->typed(ev.text.text);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const char* phase = ev.type == SDL_KEYDOWN ? "down" : "up";
        auto sym = ev.key.keysym.sym;
        if (auto f = native_->keyboardFocus()) {
          if (ev.type == SDL_KEYDOWN && sym == SDLK_BACKSPACE) f->backspace();
          if (ev.type == SDL_KEYDOWN && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)) f->submit();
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
        input_.systemEvent("applicationSuspend");
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        input_.systemEvent("applicationResume");
        break;
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED) input_.systemEvent("applicationSuspend");
        if (ev.window.event == SDL_WINDOWEVENT_RESTORED) input_.systemEvent("applicationResume");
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

int Engine::run(double runMs) {
  StopSignals signals;
  input_.systemEvent("applicationStart");
  double end = runMs >= 0 ? runMs : -1;
  if (config_.headless) {
    while (!quit_ && (end < 0 || scheduler_.now() + 1e-9 < end)) {
      double dt = end < 0 ? kStepMs : std::min(kStepMs, end - scheduler_.now());
      step(dt, renderEveryFrame);
      stopOnSignal();
    }
    return exitStatus_;
  }
  double last = wallMs();
  double acc = 0;
  while (!quit_ && (end < 0 || scheduler_.now() + 1e-9 < end)) {
    pumpSdlEvents();
    stopOnSignal();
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
    double r0 = wallMs();
    if (renderer_) {
      renderer_->draw(stage_);
      renderer_->present();
    }
    if (recordFrameTimes) stats_.renderMs.push_back(wallMs() - r0);
    if (!renderer_ || std::string(renderer_->rendererName()) == "software") SDL_Delay(1);
  }
  return exitStatus_;
}

}  // namespace eng
