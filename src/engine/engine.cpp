/*
 * Starts the game up, steps it and shuts it down. init builds the platform, file paths, language,
 * renderer, audio, scheduler, scenes and input, and the rest relies on that having succeeded. run
 * hands a StepLoop to the platform; a step calls the hooks, then the timers, then sprites, sound
 * and the text caret, and draws if asked. When a scene change has to wait, the step is held or cut
 * short, and sceneWaits completes it later. The stage group is shared by the scenes, the input and
 * the renderer.
 */
#include "engine.hpp"
#include "locale.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <functional>

#include "engine/sdl/renderer.hpp"
#include "folders.hpp"
#include "engine/sdl/platform.hpp"
#include "step_loop.hpp"
#include "text_measure.hpp"

namespace eng {

namespace {

constexpr double kStepMs = StepLoop::kStepMs;

// The steady clock has an arbitrary origin, so only differences between two readings mean
// anything; changes to the system time do not disturb them.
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


// Walks the whole tree without testing visibility, so hidden sprites keep their place in time too.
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

// shutdown returns at once when nothing is initialized, so an earlier explicit call does no harm
// here.
Engine::~Engine() { shutdown(); }

// The device's language, then the one a grown-up picked (settings.json), then --lang.
bool Engine::chooseLanguage(const std::string& asked, std::string* error) {
  languageRejected_ = false;
  Locale& l = locale();
  // Reads the resource folder, and further down the saved settings, so init must have set
  // files_.resourceDir and loaded localSettings_ before this is called.
  l.init(files_.resourceDir);
  std::string code = languageFromEnvironment(l.languages(), [](const char* name) { return SDL_getenv(name); });
  const nlohmann::json& kept = localSettings_.get("lang");
  if (kept.is_string() && l.has(kept.get<std::string>())) code = kept.get<std::string>();
  else if (!kept.is_null()) logError("engine::init settings.json names a language the game does not have; not used");
  if (!asked.empty()) {
    // An unknown language asked for in the config fails the start, whereas an unknown saved one is
    // logged and passed over.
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
  // Makes a second init a clean restart. initialized_ is set at the very end, so the failing paths
  // below must undo their own work: shutdown would skip it.
  shutdown();
  config_ = cfg;
  if (cfg.quiet) setQuiet(true);
  double t0 = wallMs();
  const DeviceProfile* prof = findDeviceProfile(cfg.device);
  if (!prof) {
    if (error) *error = "unknown device " + cfg.device;
    return false;
  }
  platform_ = cfg.headless ? makeHeadlessPlatform(*this) : makeScreenPlatform(*this);
  system_.profile = *prof;
  platform_->prepare(system_.profile);  // in a page: its pixel size, the profile's shape
  // From here on prof is the engine's own copy, the one handed to prepare, and no longer the
  // table's entry; the content area and the renderer take their sizes from it.
  prof = &system_.profile;
  system_.isSimulator = true;
  system_.fixedClock = cfg.seed.has_value();
  system_.fixedEpoch = cfg.seed ? static_cast<long long>(*cfg.seed) : 0;
  system_.gameMs = [this] { return scheduler_.now(); };
  content_ = contentAreaFor(prof->pixelWidth, prof->pixelHeight);

  // Headless runs open no audio device (sound lengths come from the manifest).
  bool device = !cfg.headless && cfg.soundDevice;
  Uint32 flags = SDL_INIT_EVENTS | (platform_->showsFrames() ? SDL_INIT_VIDEO : 0) | (device ? SDL_INIT_AUDIO : 0);
  if (device) quietSystemSoundLog();
  if (SDL_Init(flags) != 0) {
    // Audio alone failing must not stop the game.
    if (SDL_Init(flags & ~SDL_INIT_AUDIO) != 0) {
      platform_.reset();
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
    // With an error code weakly_canonical does not throw; on failure it returns an empty path,
    // which leaves programDir empty.
    std::error_code ec;
    programDir = std::filesystem::weakly_canonical(cfg.exePath, ec).parent_path().string();
  }
  files_.resourceDir = locateAssets(cfg.assetsDir, programDir);
  std::string data = cfg.dataDir.empty() ? platform_->dataFolder() : cfg.dataDir;
  if (data.empty()) {
    logError("engine::init neither XDG_DATA_HOME nor HOME is set: saving in the current folder");
    data.push_back('.');  // (an assignment from "." trips a false stringop-overflow in GCC 12)
  }
  std::error_code ec;
  std::filesystem::create_directories(data, ec);
  files_.documentsDir = data;
  logInfo("engine::init assets " + files_.resourceDir + ", data " + files_.documentsDir);
  localSettings_.load(files_.documentsPath(LocalSettings::kFileName));
  suspended_ = false;
  // The language is settled first, so a rejected one ends the start before the platform is opened.
  if (!chooseLanguage(cfg.lang, error) || !platform_->open(*prof, error)) {
    platform_.reset();
    SDL_Quit();
    return false;
  }
  renderer_ = std::make_unique<Renderer>(platform_->window(), prof->pixelWidth, prof->pixelHeight, content_,
                                         files_.resourceDir, platform_->keepsFrame());
  // The measurer keeps this raw pointer, so it must be taken out before the renderer is destroyed,
  // as shutdown does.
  Renderer* r = renderer_.get();
  if (!cfg.headless) logInfo(std::string("engine::init frames drawn with ") + r->rendererName());
  setTextMeasurer([r](const std::string& t, const std::string& f, double s) { return r->measure(t, f, s); });

  audio_ = platform_->makeAudio(device);
  native_ = platform_->makeNative();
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
  // Hooks and end callbacks do not outlive a restart: they have to be registered after init.
  preStep_.clear();
  stepEnd_ = nullptr;
  runEnd_ = nullptr;
  loop_.reset();
  stats_ = FrameStats{};
  stats_.renderer = renderer_ ? renderer_->rendererName() : "none";
  stats_.startupMs = wallMs() - t0;
  initialized_ = true;
  return true;
}

// Gives 0, which SDL uses for no window, when there is no platform or it has no window.
std::uint32_t Engine::windowId() const {
  SDL_Window* w = platform_ ? platform_->window() : nullptr;
  return w ? SDL_GetWindowID(w) : 0;
}

bool Engine::fullscreen() const { return platform_ && platform_->fullscreen(); }

void Engine::toggleFullscreen() {
  if (platform_) platform_->toggleFullscreen();
}

WindowGeometry Engine::windowGeometry() const { return platform_ ? platform_->geometry() : WindowGeometry{}; }

void Engine::setSuspended(bool on) {
  // A repeated call with the same state sends no second event. The state is stored before the
  // event goes out, so a listener that asks for the same state again returns here.
  if (on == suspended_) return;
  suspended_ = on;
  if (audio_) audio_->setPaused(on);
  input_.systemEvent(on ? "applicationSuspend" : "applicationResume");
}

// A fixed seed makes the clock repeatable, and the default folder carries the process id so that
// test processes running side by side do not share saved data. A failed init is only logged, and
// the engine is returned all the same.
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

// The order matters: the text measurer points into the renderer, so it is cleared first, and the
// renderer goes before the platform closes the window it draws to. Sounds are released while the
// mixer is still open.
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
  if (platform_) platform_->close();  // its place written, the window closed
  platform_.reset();
  releaseAllSounds();
  int freq = 0, channels = 0;
  Uint16 format = 0;
  // Mix_QuerySpec returns 0 when no audio device is open, as in a headless run, and then there is
  // nothing to close.
  if (Mix_QuerySpec(&freq, &format, &channels)) Mix_CloseAudio();
  TTF_Quit();
  SDL_Quit();
}

void Engine::preloadPictures(const ObjectPtr& o) {
  // platform_ needs no test of its own: init creates it before the renderer and shutdown drops it
  // afterwards, so a live renderer implies a live platform.
  if (renderer_ && o && platform_->preloadsPictures()) renderer_->preload(*o);
}

bool Engine::capture(const std::string& pngPath) {
  return renderer_ && renderer_->capture(stage_, pngPath);
}

bool Engine::capturePixels(std::vector<std::uint32_t>& argb, int& w, int& h) {
  return renderer_ && renderer_->capturePixels(stage_, argb, w, h);
}

void Engine::setWindowTitle(const std::string& t) {
  if (SDL_Window* w = platform_ ? platform_->window() : nullptr) SDL_SetWindowTitle(w, t.c_str());
}

void Engine::step(double dtMs, bool render) {
  double t0 = wallMs();
  double now = scheduler_.now();
  // Counted before the hooks run, so that input they feed in also makes this step's drawing
  // urgent.
  std::uint64_t events = input_.eventCount();
  // Runs over a copy, because a hook may add or remove hooks, which would invalidate the
  // iteration.
  auto hooks = preStep_;
  for (auto& h : hooks) h(now);
  if (scenes_.waiting()) {
    scheduler_.holdStep(dtMs);  // a change asked for before the step waits: the step too
  } else {
    scheduler_.advance(dtMs);
  }
  // A cut step still has timers to run; sceneWaits calls afterTimers once the rest is done, so
  // sprites and sound see the finished step.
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
  // Finishing a step may cut it again or ask for another scene change, hence the loop. It ends
  // when the step is complete or a change is waiting, and the result tells the caller which.
  while (!scenes_.waiting() && scheduler_.stepCut()) {
    scheduler_.finishStep();
    if (!scheduler_.stepCut()) afterTimers();
  }
  return scenes_.waiting();
}

bool Engine::drawFrame(bool urgent, bool always) {
  if (!renderer_) return false;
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
  // Splits the time into steps without drawing: at 16 ms a step, 40 ms would run as 16, 16 and 8.
  // The small tolerance keeps a rounding remainder from becoming an extra step.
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
  // Without a renderer, window coordinates are taken as device pixels: 200 at 4 pixels per unit
  // becomes 50.
  double dx = wx, dy = wy;
  if (renderer_) renderer_->windowToDevice(wx, wy, dx, dy);
  return {dx / content_.pixelsPerUnit, dy / content_.pixelsPerUnit};
}

namespace {
// A signal handler may do very little, so it just stores the number in a type that can be written
// in one piece; stopOnSignal does the logging and quitting later, outside the handler.
volatile std::sig_atomic_t g_stopSignal = 0;
extern "C" void onStopSignal(int sig) { g_stopSignal = sig; }

// SIGTERM and SIGINT end the main loop at the next step, in either mode, through the same
// exit path as closing the window; the handlers before run() are back afterwards.
class StopSignals {
 public:
  StopSignals() {
    // Forgets a signal left from an earlier run, which would otherwise stop this one at its first
    // check.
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
  // Follows the shell's convention for a process ended by a signal: SIGINT (2) gives 130 and
  // SIGTERM (15) gives 143.
  requestQuit(128 + sig);
}

int Engine::run(double runMs) {
  StopSignals signals;
  input_.systemEvent("applicationStart");
  double wall0 = wallMs(), cpu0 = cpuMs();
  // Held in a member rather than a local, because a platform that returns no status goes on using
  // the loop after run has returned.
  loop_ = std::make_unique<StepLoop>(*this, runMs);
  std::optional<int> status = platform_->run(*loop_);
  if (!status) return 0;  // the page's animation frames drive the loop from now on
  stats_.runWallMs += wallMs() - wall0;
  stats_.runCpuMs += cpuMs() - cpu0;
  loopEnded(*status);
  return *status;
}

void Engine::loopEnded(int status) {
  // Moved out first so that the callback fires once. A moved-from std::function has unspecified
  // content, hence the explicit null afterwards.
  if (auto fn = std::move(runEnd_)) fn(status);
  runEnd_ = nullptr;
}

}  // namespace eng
