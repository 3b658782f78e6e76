#pragma once
// The platform the game runs on: one object owning every engine piece.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio.hpp"
#include "display.hpp"
#include "files.hpp"
#include "input.hpp"
#include "localSettings.hpp"
#include "log.hpp"
#include "native.hpp"
#include "scenes.hpp"
#include "scheduler.hpp"
#include "system.hpp"
#include "windowPlacement.hpp"

namespace eng {

class Platform;
class Renderer;
class StepLoop;

struct Config {
  bool headless = false;
  std::string device = "iPad";
  std::string dataDir;    // empty: the platform's per-user folder
  std::string assetsDir;  // empty: found next to the executable / source tree / install prefix
  std::optional<std::uint64_t> seed;
  std::string exePath;    // argv[0]: finds assets beside the binary when its real path is unknown
  bool quiet = false;
  // A window without the sound device (tests of the window): sounds take their lengths from
  // the manifest, as headless.
  bool soundDevice = true;
  // The language for this run ("" : the one kept in settings.json, else the device's).
  // One the game does not have fails init() with languageRejected() set.
  std::string lang;
};

struct FrameStats {
  long frames = 0;
  long framesDrawn = 0;  // frames that changed the picture and were drawn
  double runWallMs = 0, runCpuMs = 0;  // over run(): wall time and the process's CPU time
  std::vector<double> updateMs, renderMs;
  double startupMs = 0;
  std::string renderer;  // how frames are drawn: "opengl", "software frame", ...
  long loopPasses = 0;  // passes of the window's main loop (it sleeps between steps)
};

class Engine {
 public:
  static Engine& instance();

  // Create the backends. Returns false (with *error) when it cannot start, e.g. no display.
  bool init(const Config& cfg, std::string* error = nullptr);
  // Fresh headless engine for tests: everything dropped, clock at 0.
  static Engine& initForTests(const std::string& device = "iPad", const std::string& dataDir = "");
  void shutdown();
  bool initialized() const { return initialized_; }
  // init() failed because Config::lang names a language the game does not have.
  bool languageRejected() const { return languageRejected_; }

  Scheduler& scheduler() { return scheduler_; }
  SceneManager& scenes() { return scenes_; }
  Input& input() { return input_; }
  Audio& audio() { return *audio_; }
  Native& native() { return *native_; }
  System& system() { return system_; }
  Files& files() { return files_; }
  // settings.json beside the saved record: this computer's settings (the window's place).
  LocalSettings& localSettings() { return localSettings_; }
  const Config& config() const { return config_; }

  GroupPtr stage() const { return stage_; }
  const ContentArea& content() const { return content_; }
  double contentWidth() const { return content_.width; }
  double contentHeight() const { return content_.height; }
  bool headless() const { return config_.headless; }
  double now() const { return scheduler_.now(); }

  // Decode and upload every picture under o now (a scene about to be shown), so that none is
  // decoded in the middle of its fade.
  void preloadPictures(const ObjectPtr& o);
  // Save the whole frame at the device's pixel size.
  bool capture(const std::string& pngPath);
  // The frame in memory as 0xAARRGGBB pixels (w x h, row by row): what capture would save.
  bool capturePixels(std::vector<std::uint32_t>& argb, int& w, int& h);
  // One fixed 1000/60 ms step (headless), or dtMs: input, timers, tweens, sprites, audio, draw.
  // While a scene change waits for its files the step stops where it was asked for (or does
  // not begin), so the game clock stands still until the change is made.
  void step(double dtMs = 1000.0 / 60.0, bool render = true);
  // Makes the scene changes whose files are in and then the rest of a step they cut short;
  // true while one still waits (the clock does not move then).
  bool sceneWaits();
  // Advance the clock by ms in fixed steps without drawing (tests).
  void advance(double ms);
  // The main loop, in fixed steps of 1000/60 ms, until the game quits (or runMs of game time
  // passed, when >= 0); returns the exit status. In a web page the browser's animation frames
  // drive the loop: run() returns at once and the end hook gets the status when the game ends.
  int run(double runMs = -1);
  // Called with the exit status when run()'s loop ends (one hook, replaced by the next call).
  void setRunEndHook(std::function<void(int status)> fn) { runEnd_ = std::move(fn); }
  void requestQuit(int status = 0);
  bool quitRequested() const { return quit_; }
  // Called before each step with the time the step starts (scripted input, bots).
  void addPreStepHook(std::function<void(double nowMs)> fn) { preStep_.push_back(std::move(fn)); }
  // Called once at the end of each step, after everything the step ran (the game writes
  // what the step changed here); one hook, replaced by the next call.
  void setStepEndHook(std::function<void()> fn) { stepEnd_ = std::move(fn); }
  FrameStats& stats() { return stats_; }
  Renderer* renderer() { return renderer_.get(); }
  void setWindowTitle(const std::string& t);
  // The desktop window (no-ops headless). F11 and Alt+Enter toggle fullscreen; the place
  // of the window in windowed mode is kept while it is fullscreen, and both are written to
  // the settings file when they change and when the engine shuts down.
  void toggleFullscreen();
  bool fullscreen() const;
  WindowGeometry windowGeometry() const;
  std::uint32_t windowId() const;  // SDL's id of the window, 0 headless
  // Minimised: the game clock stops (timers, tweens, the question timer), sounds
  // hold, nothing is drawn, and the game gets the suspend notice; showing it again resumes.
  bool suspended() const { return suspended_; }

  // What the platforms' loops (platform.hpp) call on each pass.
  // SDL's events since the last pass, as touches, keys, text and window events.
  void pumpSdlEvents();
  // A SIGTERM or SIGINT caught during run() ends it.
  void stopOnSignal();
  // Draws the frame when it changed (always: whole, whatever changed); whether it drew.
  bool drawFrame(bool urgent, bool always = false);
  int exitStatus() const { return exitStatus_; }
  // run()'s loop ended with this status: the end hook is called.
  void loopEnded(int status);

  ~Engine();

 private:
  Engine() = default;
  void afterTimers();  // sprites, audio completions and the caret after a step's timers
  void setSuspended(bool on);
  void fingerEvent(TouchPhase phase, long long id, double fx, double fy);
  Point windowToContent(double wx, double wy) const;
  bool initialized_ = false;
  bool languageRejected_ = false;
  bool chooseLanguage(const std::string& asked, std::string* error);
  Config config_;
  Scheduler scheduler_;
  SceneManager scenes_;
  Input input_;
  std::unique_ptr<Audio> audio_;
  std::unique_ptr<Native> native_;
  System system_;
  Files files_;
  LocalSettings localSettings_;
  bool suspended_ = false;
  GroupPtr stage_;
  ContentArea content_;
  std::unique_ptr<Renderer> renderer_;
  bool quit_ = false;
  int exitStatus_ = 0;
  std::vector<std::function<void(double)>> preStep_;
  std::function<void()> stepEnd_;
  std::function<void(int)> runEnd_;
  FrameStats stats_;
  bool mouseDown_ = false;
  bool fingerDown_ = false;  // a finger is playing: finger_ is its id
  long long finger_ = 0;
  std::unique_ptr<Platform> platform_;  // the window, the canvas or none; drives run()'s loop
  std::unique_ptr<StepLoop> loop_;

 public:
  // Headless runs draw only for captures unless this is set (benchmarks, --stats).
  bool renderEveryFrame = false;
  // Per-frame update and render times are kept only when asked for (--stats): a long
  // session would otherwise grow them without end.
  bool recordFrameTimes = false;
};

inline Engine& engine() { return Engine::instance(); }

}  // namespace eng
