// tallyfruit: the game, and the simulator that runs it on any device profile.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>

#include "cli/commandLine.hpp"
#include "cli/scriptedInput.hpp"
#include "demo/demoScene.hpp"
#include "engine/folders.hpp"
#include "engine/engine.hpp"
#include "engine/files.hpp"
#include "engine/locale.hpp"
#include "cli/autoplay.hpp"
#include "libs/earlierDataFolder.hpp"
#include "modules/app/app.hpp"
#include "scenes/startup.hpp"
#include "modules/app/eventManager.hpp"
#include "modules/app/events.hpp"
#include "modules/app/scenes.hpp"
#include "modules/app/sound.hpp"

namespace {

// Nearest-rank percentile with p as a fraction from 0 to 1. The list comes in by value, so the
// sort leaves the caller's frame times in their recorded order. Five values at p 0.5 give 0.5 * 4
// + 0.5 = 2.5, so index 2, the middle one; four give index 2 too, the upper of the two in the
// middle. The empty case must leave first, since size() - 1 would wrap.
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

// Reads figures the engine has gathered, so main calls it after run() and before shutdown().
// cpuPercent can pass 100 when several threads are busy: 3000 ms of CPU over 2000 ms of wall time
// gives 150.
void writeStats(const std::string& path, double firstFrameMs) {
  auto& st = eng::engine().stats();
  struct rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  nlohmann::json j = {
      {"frames", st.frames},
      {"updateMs", {{"median", percentile(st.updateMs, 0.5)}, {"p99", percentile(st.updateMs, 0.99)},
                    {"max", percentile(st.updateMs, 1.0)}}},
      {"renderMs", {{"median", percentile(st.renderMs, 0.5)}, {"p99", percentile(st.renderMs, 0.99)},
                    {"max", percentile(st.renderMs, 1.0)}}},
      {"startupMs", firstFrameMs},
      {"peakMemoryKb", ru.ru_maxrss},
      {"framesDrawn", st.framesDrawn},
      {"renderer", st.renderer},
      // CPU of the whole process over the run, in % of one core.
      {"cpuPercent", st.runWallMs > 0 ? 100.0 * st.runCpuMs / st.runWallMs : 0.0},
  };
  // A failed write is only logged; the exit status stays as it was.
  if (!eng::writeFileAtomic(path, j.dump(2) + "\n")) eng::logError("tallyfruit: cannot write stats to " + path);
}

}  // namespace

int main(int argc, char** argv) {
  // Taken before the arguments are parsed, so startupMs covers parsing, the engine's init and the
  // first scene's set-up, up to the call of run().
  auto t0 = std::chrono::steady_clock::now();
  std::vector<std::string> args(argv + 1, argv + argc);
  tf::ParseResult pr = tf::parseCommandLine(args);
  // Exit status 2 means a mistake on the command line or in a file it names; 1 means that the
  // engine did not start or a screenshot failed.
  if (!pr.ok) {
    std::fprintf(stderr, "tallyfruit: %s\n", pr.error.c_str());
    return 2;
  }
  const tf::Options& opt = pr.options;
  if (opt.help) {
    std::cout << tf::usageText();
    return 0;
  }
  if (opt.version) {
    std::cout << "tallyfruit " << TALLYFRUIT_VERSION << "\n";
    return 0;
  }
  if (opt.listDevices) {
    for (auto& p : eng::deviceProfiles())
      std::printf("%-14s %-18s %-8s %4d x %-4d%s\n", p.name.c_str(), p.model.c_str(), p.platform.c_str(),
                  p.pixelWidth, p.pixelHeight,
                  p.apiLevel ? (" API " + std::to_string(p.apiLevel)).c_str() : "");
    return 0;
  }
  // The parser accepts any device name, so the check against the known profiles is made here,
  // before the engine starts.
  if (!eng::findDeviceProfile(opt.device)) {
    std::fprintf(stderr, "tallyfruit: unknown device '%s' (see --device list)\n", opt.device.c_str());
    return 2;
  }
  tf::ScriptedInput script;
  if (!opt.inputFile.empty()) {
    std::string err;
    if (!tf::loadScriptedInput(opt.inputFile, script, &err)) {
      std::fprintf(stderr, "tallyfruit: --input %s: %s\n", opt.inputFile.c_str(), err.c_str());
      return 2;
    }
  }
  // Opened before init, so an unwritable path ends the program early. The event manager and the
  // sound observer refer to this stream, so it must outlive their use of it.
  std::ofstream trace;
  if (!opt.traceFile.empty()) {
    trace.open(opt.traceFile, std::ios::trunc);
    if (!trace) {
      std::fprintf(stderr, "tallyfruit: cannot write the trace file %s\n", opt.traceFile.c_str());
      return 2;
    }
  }

  eng::Config cfg;
  cfg.headless = opt.headless;
  cfg.device = opt.device;
  cfg.dataDir = opt.dataDir;
  cfg.assetsDir = opt.assetsDir;
  cfg.seed = opt.seed;
  cfg.exePath = argv[0];
  cfg.lang = opt.lang == "list" ? "" : opt.lang;
  if (opt.lang == "list") cfg.headless = true;  // only the assets are needed
  // A folder given with --data-dir skips this step: nothing is brought over into it.
  if (cfg.dataDir.empty()) {
    // The per-user folder the engine is about to read: an earlier version's data comes over first.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    tf::adoptEarlierDataFolder(eng::userDataFolder(xdg, home), xdg, home);
  }
  auto& e = eng::engine();
  std::string err;
  if (!e.init(cfg, &err)) {
    std::fprintf(stderr, "tallyfruit: %s%s\n", e.languageRejected() ? "--lang: " : "", err.c_str());
    return e.languageRejected() ? 2 : 1;
  }
  // The languages are known only after init. This branch returns early, so it has to shut the
  // engine down itself.
  if (opt.lang == "list") {
    for (const auto& l : eng::locale().languages()) std::printf("%-6s %s\n", l.code.c_str(), l.name.c_str());
    e.shutdown();
    return 0;
  }
  if (!opt.statsFile.empty()) e.renderEveryFrame = e.recordFrameTimes = true;

  // Screenshots at their game times.
  auto shots = std::make_shared<std::vector<tf::Screenshot>>(opt.screenshots);
  // takeDue looks only at the front, so the list must be in time order. The stable sort keeps
  // shots of the same time in the order they were given.
  std::stable_sort(shots->begin(), shots->end(), [](auto& a, auto& b) { return a.ms < b.ms; });
  // Shared pointers, because the engine keeps its own copy of the hook: that copy and main must
  // see the same list and the same flag.
  auto shotFailed = std::make_shared<bool>(false);
  auto takeDue = [shots, shotFailed](double now) {
    // The small margin catches a time that rounding left just short, such as 999.9999999 for a
    // shot at 1000. Several shots can fall due in one step.
    while (!shots->empty() && shots->front().ms <= now + 1e-6) {
      if (!eng::engine().capture(shots->front().file)) *shotFailed = true;
      // Removed even when the capture failed, so each shot is tried once.
      shots->erase(shots->begin());
    }
  };
  e.addPreStepHook(takeDue);
  if (!script.items.empty()) tf::playScriptedInput(script);

  if (trace.is_open()) {
    tf::eventManager().setTrace(&trace);
    // Every sound that starts is a line of its own, so a run shows what was heard and when.
    tf::sound().setPlayObserver([&trace](const std::string& key, const std::string& file, double t) {
      // The outer object is written by hand to keep t first; nlohmann's default object would sort
      // its keys. The replace handler keeps a file name that is not valid UTF-8 from making dump
      // throw.
      trace << "{\"t\":" << nlohmann::json(t).dump() << ",\"name\":\"sound\",\"data\":"
            << nlohmann::json{{"key", key}, {"lang", eng::locale().code()}, {"file", file}}.dump(
                   -1, ' ', false, nlohmann::json::error_handler_t::replace)
            << "}\n";
      trace.flush();
    });
  }
  // The demo ignores the options for level, player, sound, date and autoplay, and leaves
  // background writes off.
  if (opt.demo) {
    tf::registerDemoScene();
    e.scenes().gotoScene(tf::kDemoScene, 0);
  } else {
    // The program's saves are written by a thread of their own: a step never waits for the disk.
    eng::setBackgroundWrites(true);
    tf::startup({opt.seed, opt.level, opt.sound, opt.player, opt.today});
    if (!opt.autoplay.empty())
      tf::startAutoplay({opt.autoplay, opt.autoplayEnd, opt.seed.value_or(1), "Bot", opt.autoplayWait});
  }
  double firstFrameMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  int status = e.run(opt.runMs);
  takeDue(e.now());  // a shot due at the very end of the run
  // Shots left over are logged but do not change the exit status, unlike a capture that failed.
  if (!shots->empty()) eng::logError("tallyfruit: the run ended before a screenshot's time");
  if (!opt.statsFile.empty()) writeStats(opt.statsFile, firstFrameMs);
  // Both users of the stream let go of it before it closes, so nothing writes to it during
  // shutdown.
  if (trace.is_open()) {
    tf::eventManager().setTrace(nullptr);
    tf::sound().setPlayObserver(nullptr);
    trace.close();
  }
  e.shutdown();
  return *shotFailed ? 1 : status;
}
