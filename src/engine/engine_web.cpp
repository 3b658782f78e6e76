// The engine inside a web page: the animation-frame main loop, the page's pixel size, and
// the small calls between the game and the page's script (web/index.html, web/page.js).
#include "web.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine.hpp"
#include "files.hpp"
#include "log.hpp"
#include "engine/sdl/renderer.hpp"

// clang-format off
EM_JS(int, tf_page_pixels, (int* w, int* h), {
  var p = Module.tfPage && Module.tfPage.pixels;
  if (!p) return 0;
  HEAP32[w >> 2] = p[0];
  HEAP32[h >> 2] = p[1];
  return 1;
});
// Whether every file under these paths (a JSON list) is in the file system; the page fetches
// what is missing before anything else.
EM_JS(int, tf_page_assets_in, (const char* paths), {
  return !Module.tfPage || !Module.tfPage.assetsIn || Module.tfPage.assetsIn(JSON.parse(UTF8ToString(paths))) ? 1 : 0;
});
// Where the background fetches should go next (a JSON list of paths, most urgent first).
EM_JS(void, tf_page_fetch_ahead, (const char* paths), {
  if (Module.tfPage && Module.tfPage.fetchAhead) Module.tfPage.fetchAhead(JSON.parse(UTF8ToString(paths)));
});
// A file the page will fetch but has not written yet (it is fetched first from now on).
EM_JS(int, tf_page_asset_coming, (const char* path), {
  return Module.tfPage && Module.tfPage.assetComing && Module.tfPage.assetComing(UTF8ToString(path)) ? 1 : 0;
});
// A scene change waits for its files (1), or no longer waits (0); the page's loading sign.
EM_JS(void, tf_page_waiting, (int waiting), {
  if (Module.tfPage && Module.tfPage.waiting) Module.tfPage.waiting(waiting);
});
EM_JS(void, tf_page_scene_shown, (const char* name), {
  if (Module.tfPage && Module.tfPage.sceneShown) Module.tfPage.sceneShown(UTF8ToString(name));
});
EM_JS(void, tf_page_trace, (const char* line), {
  if (Module.tfPage) Module.tfPage.trace(UTF8ToString(line));
});
EM_JS(void, tf_page_ended, (int status), {
  if (Module.tfPage) Module.tfPage.ended(status);
});
EM_JS(void, tf_page_first_frame, (), {
  if (Module.tfPage) Module.tfPage.firstFrame();
});
EM_JS(void, tf_page_persist, (), {
  if (Module.tfPage) Module.tfPage.persist();
});
EM_JS(void, tf_page_file_written, (const char* path), {
  if (Module.tfPage && Module.tfPage.fileWritten) Module.tfPage.fileWritten(UTF8ToString(path));
});
// Asks the page for a language's files; the answer comes back through tf_web_language_fetched.
// 0 when there is no page to ask.
EM_JS(int, tf_page_fetch_language, (const char* code, int id), {
  var page = Module.tfPage;
  if (!page || !page.fetchLanguage) return 0;
  var lang = UTF8ToString(code);
  Promise.resolve().then(function() { return page.fetchLanguage(lang); }).then(function(ok) { return !!ok; }, function(e) {
    console.error("tallyfruit: cannot fetch the files of " + lang + ": " + e);
    return false;
  }).then(function(ok) { Module.ccall("tf_web_language_fetched", null, ["number", "number"], [id, ok ? 1 : 0]); });
  return 1;
});
// clang-format on

namespace eng {

namespace {
constexpr double kStepMs = 1000.0 / 60.0;

double wallMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

struct BrowserLoop {
  double last = 0, acc = 0, endMs = -1;
  std::function<void(int)> onEnd;
  bool running = false;
  bool drawn = false;  // the first frame is on the screen
  bool waiting = false;  // a scene change waits for its files
  // Update plus render time of the latest frames, for the page's own measurements.
  std::vector<double> work;
  size_t next = 0;
  std::uint64_t events = 0;  // input seen by the latest frame
};
BrowserLoop g_loop;
constexpr size_t kWorkFrames = 600;

// Languages asked of the page, by request, and the answers that came back; the answers are
// handed to the game at the start of the next frame, never from inside the page's callback.
struct LanguageFetches {
  int lastId = 0;
  std::map<int, std::function<void(bool)>> waiting;
  std::vector<std::pair<int, bool>> answered;
};
LanguageFetches g_languages;

void deliverLanguageFetches() {
  if (g_languages.answered.empty()) return;
  auto answered = std::move(g_languages.answered);
  g_languages.answered.clear();
  for (const auto& [id, ok] : answered) {
    auto it = g_languages.waiting.find(id);
    if (it == g_languages.waiting.end()) continue;
    auto ready = std::move(it->second);
    g_languages.waiting.erase(it);  // before the call: it may ask for another language
    if (ready) ready(ok);
  }
}

void loopCallback(void* arg) { static_cast<Engine*>(arg)->browserFrameEntry(); }
}  // namespace

void Engine::browserFrameEntry() { browserFrame(); }

void Engine::runInBrowser(double runMs, std::function<void(int)> onEnd) {
  input_.systemEvent("applicationStart");
  g_loop = BrowserLoop{};
  g_loop.last = wallMs();
  g_loop.endMs = runMs;
  g_loop.onEnd = std::move(onEnd);
  g_loop.running = true;
  g_loop.work.reserve(kWorkFrames);
  // What the first scene makes likely next (it was shown before the loop began).
  if (scenes_.assetsAhead && scenes_.fetchAhead) scenes_.fetchAhead(scenes_.assetsAhead(scenes_.currentSceneName()));
  // Each file written into the data folder is copied to lasting storage on its own, at once.
  setFileWrittenHook([](const std::string& path) {
    if (path.rfind(engine().files().documentsDir + "/", 0) == 0) web::dataFileWritten(path);
  });
  // What start-up wrote before the hook (a mended record and the backup of the file as it
  // was, mended settings, a fresh record) goes to lasting storage now, not at the next save.
  web::persistData();
  // 0 fps: the browser's animation frames; do not simulate an endless loop, main returns.
  emscripten_set_main_loop_arg(loopCallback, this, 0, 0);
}

void Engine::browserFrame() {
  if (!g_loop.running) return;
  pumpSdlEvents();
  deliverLanguageFetches();
  double t = wallMs();
  g_loop.acc += std::min(250.0, t - g_loop.last);  // a hidden tab does not fast-forward
  g_loop.last = t;
  double t0 = wallMs();
  int steps = 0;
  // While a scene waits for its files the game clock stands still, so a seeded run goes
  // exactly as on the desktop however long the files take.
  bool waits = sceneWaits();
  while (!waits && g_loop.acc >= kStepMs && steps < 8 && !quit_) {
    step(kStepMs, false);
    g_loop.acc -= kStepMs;
    ++steps;
    waits = scenes_.waiting();
    if (g_loop.endMs >= 0 && scheduler_.now() + 1e-9 >= g_loop.endMs) requestQuit(0);
  }
  if (steps == 8 || waits) g_loop.acc = 0;
  if (waits != g_loop.waiting) {
    g_loop.waiting = waits;
    tf_page_waiting(waits ? 1 : 0);
  }
  web::followInputField();
  // As in a window: a frame is drawn (whole, straight onto the canvas) only when the picture
  // changed, and slow drifts wait a few frames; the canvas keeps showing the last one meanwhile.
  bool urgent = input_.eventCount() != g_loop.events;
  g_loop.events = input_.eventCount();
  bool drawn = renderer_ && (steps > 0 || urgent || !g_loop.drawn) && drawFrame(urgent);
  double work = wallMs() - t0;
  if (g_loop.work.size() < kWorkFrames)
    g_loop.work.push_back(work);
  else
    g_loop.work[g_loop.next] = work;
  g_loop.next = (g_loop.next + 1) % kWorkFrames;
  if (drawn && !g_loop.drawn) {
    g_loop.drawn = true;
    tf_page_first_frame();
  }
  if (quit_) {
    g_loop.running = false;
    emscripten_cancel_main_loop();
    auto fn = std::move(g_loop.onEnd);
    if (fn) fn(exitStatus_);
  }
}

namespace web {

bool inBrowser() { return true; }

void fitProfileToPage(DeviceProfile& profile) {
  int w = 0, h = 0;
  if (!tf_page_pixels(&w, &h) || w <= 0 || h <= 0) return;
  double s = std::min(static_cast<double>(w) / profile.pixelWidth,
                      static_cast<double>(h) / profile.pixelHeight);
  profile.pixelWidth = std::max(1, static_cast<int>(std::lround(profile.pixelWidth * s)));
  profile.pixelHeight = std::max(1, static_cast<int>(std::lround(profile.pixelHeight * s)));
}

void waitForPageFiles(SceneManager& scenes) {
  scenes.assetsIn = [](const SceneManager::AssetList& paths) {
    return paths.empty() || tf_page_assets_in(nlohmann::json(paths).dump().c_str()) != 0;
  };
  scenes.fetchAhead = [](const SceneManager::AssetList& paths) {
    if (!paths.empty()) tf_page_fetch_ahead(nlohmann::json(paths).dump().c_str());
  };
  scenes.onSceneMade = [](const std::string& name) { tf_page_scene_shown(name.c_str()); };
}

bool assetComing(const std::string& path) { return tf_page_asset_coming(path.c_str()) != 0; }
void sendTraceLine(const std::string& line) { tf_page_trace(line.c_str()); }
void pageEnded(int status) { tf_page_ended(status); }
void persistData() { tf_page_persist(); }
void dataFileWritten(const std::string& path) { tf_page_file_written(path.c_str()); }
void fetchLanguage(const std::string& code, std::function<void(bool)> ready) {
  int id = ++g_languages.lastId;
  g_languages.waiting[id] = std::move(ready);
  if (!tf_page_fetch_language(code.c_str(), id)) {
    // No page around the game: whatever the file system holds is all there is.
    g_languages.answered.emplace_back(id, true);
  }
}

}  // namespace web
}  // namespace eng

// Called by the page's script.
extern "C" {

// Median update plus render time of the latest frames (ms); resets the record when asked.
EMSCRIPTEN_KEEPALIVE double tf_web_frame_work_median(int reset) {
  auto& w = eng::g_loop.work;
  double median = 0;
  if (!w.empty()) {
    std::vector<double> v = w;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    median = v[v.size() / 2];
  }
  if (reset) {
    w.clear();
    eng::g_loop.next = 0;
  }
  return median;
}

// Frames drawn so far (a frame equal to the one on screen is not drawn), for the page's bench.
EMSCRIPTEN_KEEPALIVE double tf_web_frames_drawn() {
  auto& e = eng::engine();
  return e.initialized() ? static_cast<double>(e.stats().framesDrawn) : 0;
}

// The browser's back button: the back key on Android-like profiles. 1 when the game took it.
EMSCRIPTEN_KEEPALIVE int tf_web_back() {
  auto& e = eng::engine();
  if (!e.initialized() || e.system().platform() != "android") return 0;
  e.input().key("back", "down");
  e.input().key("back", "up");
  return 1;
}

// The page's answer to tf_page_fetch_language: 1 when every file of the language is in.
EMSCRIPTEN_KEEPALIVE void tf_web_language_fetched(int id, int ok) {
  eng::g_languages.answered.emplace_back(id, ok != 0);
}

// The start screen's @2x pictures are in (the page fetched the plain ones first, for a
// sooner start): the pictures on screen are made again from them.
EMSCRIPTEN_KEEPALIVE void tf_web_pictures_sharper() {
  auto& e = eng::engine();
  if (e.initialized() && e.renderer()) e.renderer()->reloadPictures();
}

// The page went out of sight or came back (another tab, the home screen).
EMSCRIPTEN_KEEPALIVE void tf_web_visibility(int visible) {
  auto& e = eng::engine();
  if (e.initialized()) e.input().systemEvent(visible ? "applicationResume" : "applicationSuspend");
}
}

#else  // not a browser build

namespace eng::web {
bool inBrowser() { return false; }
void fitProfileToPage(DeviceProfile&) {}
void waitForPageFiles(SceneManager&) {}
bool assetComing(const std::string&) { return false; }
void sendTraceLine(const std::string&) {}
void pageEnded(int) {}
void persistData() {}
void dataFileWritten(const std::string&) {}
void followInputField() {}
void fetchLanguage(const std::string&, std::function<void(bool)> ready) {
  if (ready) ready(true);
}
}  // namespace eng::web

#endif
