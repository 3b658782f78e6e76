// The web page's platform: the canvas at the page's pixel size, the main loop driven by the
// browser's animation frames, and the small calls between the game and the page's script
// (web/index.html, web/page.js). Built for the page only.
#include <emscripten.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/sdl/platform.hpp"
#include "engine/sdl/renderer.hpp"
#include "engine/step_loop.hpp"
#include "engine/web.hpp"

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

double wallMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The page's loop between two animation frames.
struct PageLoop {
  StepLoop* loop = nullptr;
  double last = 0;
  bool running = false;
  bool drawn = false;  // the first frame is on the screen
  bool waiting = false;  // a scene change waits for its files
  // Update plus render time of the latest frames, for the page's own measurements.
  std::vector<double> work;
  size_t next = 0;
  std::uint64_t events = 0;  // input seen by the latest frame
};
PageLoop g_page;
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

class WebPlatform : public Platform {
 public:
  explicit WebPlatform(Engine& e) : engine_(e) {}
  ~WebPlatform() override { close(); }

  // The profile keeps its shape (and so its letterbox) and takes the page's pixel size: the
  // largest rectangle of the profile's aspect that fits the viewport at the device pixel ratio.
  void prepare(DeviceProfile& profile) override {
    int w = 0, h = 0;
    if (!tf_page_pixels(&w, &h) || w <= 0 || h <= 0) return;
    double s = std::min(static_cast<double>(w) / profile.pixelWidth,
                        static_cast<double>(h) / profile.pixelHeight);
    profile.pixelWidth = std::max(1, static_cast<int>(std::lround(profile.pixelWidth * s)));
    profile.pixelHeight = std::max(1, static_cast<int>(std::lround(profile.pixelHeight * s)));
  }
  // In a page the canvas has the pixel size; the page scales and letterboxes it.
  bool open(const DeviceProfile& profile, std::string* error) override {
    window_ = SDL_CreateWindow("Tallyfruit", 0, 0, profile.pixelWidth, profile.pixelHeight, 0);
    if (!window_ && error) *error = std::string("cannot make the canvas: ") + SDL_GetError();
    return window_ != nullptr;
  }
  SDL_Window* window() const override { return window_; }
  void close() override {
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  // The canvas is drawn whole, straight from the draw list: no frame is kept between frames.
  bool keepsFrame() const override { return false; }
  // The page fetches a scene's pictures itself and holds the change until they are in.
  bool preloadsPictures() const override { return false; }
  std::unique_ptr<Audio> makeAudio(bool) override { return makeWebAudio(); }
  std::unique_ptr<Native> makeNative() override { return makeWebNative(); }

  std::optional<int> run(StepLoop& loop) override {
    g_page = PageLoop{};
    g_page.loop = &loop;
    g_page.last = wallMs();
    g_page.running = true;
    g_page.work.reserve(kWorkFrames);
    SceneManager& scenes = engine_.scenes();
    // What the first scene makes likely next (it was shown before the loop began).
    if (scenes.assetsAhead && scenes.fetchAhead) scenes.fetchAhead(scenes.assetsAhead(scenes.currentSceneName()));
    // Each file written into the data folder is copied to lasting storage on its own, at once.
    setFileWrittenHook([](const std::string& path) {
      if (path.rfind(engine().files().documentsDir + "/", 0) == 0) web::dataFileWritten(path);
    });
    // What start-up wrote before the hook (a mended record and the backup of the file as it
    // was, mended settings, a fresh record) goes to lasting storage now, not at the next save.
    web::persistData();
    // 0 fps: the browser's animation frames; do not simulate an endless loop, main returns.
    emscripten_set_main_loop_arg(frameCallback, this, 0, 0);
    return std::nullopt;
  }

 private:
  static void frameCallback(void* self) { static_cast<WebPlatform*>(self)->frame(); }
  void frame();
  Engine& engine_;
  SDL_Window* window_ = nullptr;
};

void WebPlatform::frame() {
  if (!g_page.running) return;
  Engine& e = engine_;
  StepLoop& loop = *g_page.loop;
  e.pumpSdlEvents();
  deliverLanguageFetches();
  double t = wallMs();
  loop.elapse(t - g_page.last);  // a hidden tab does not fast-forward
  g_page.last = t;
  double t0 = wallMs();
  // While a scene waits for its files the game clock stands still, so a seeded run goes
  // exactly as on the desktop however long the files take.
  int steps = loop.pass();
  if (!e.quitRequested() && loop.endReached()) e.requestQuit(0);
  if (loop.waiting() != g_page.waiting) {
    g_page.waiting = loop.waiting();
    tf_page_waiting(g_page.waiting ? 1 : 0);
  }
  web::followInputField();
  // As in a window: a frame is drawn (whole, straight onto the canvas) only when the picture
  // changed, and slow drifts wait a few frames; the canvas keeps showing the last one meanwhile.
  bool urgent = e.input().eventCount() != g_page.events;
  g_page.events = e.input().eventCount();
  bool drawn = e.renderer() && (steps > 0 || urgent || !g_page.drawn) && e.drawFrame(urgent);
  double work = wallMs() - t0;
  if (g_page.work.size() < kWorkFrames)
    g_page.work.push_back(work);
  else
    g_page.work[g_page.next] = work;
  g_page.next = (g_page.next + 1) % kWorkFrames;
  if (drawn && !g_page.drawn) {
    g_page.drawn = true;
    tf_page_first_frame();
  }
  if (e.quitRequested()) {
    g_page.running = false;
    emscripten_cancel_main_loop();
    e.loopEnded(e.exitStatus());
  }
}

}  // namespace

std::unique_ptr<Platform> makeScreenPlatform(Engine& e) { return std::make_unique<WebPlatform>(e); }

namespace web {

bool inBrowser() { return true; }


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
  auto& w = eng::g_page.work;
  double median = 0;
  if (!w.empty()) {
    std::vector<double> v = w;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    median = v[v.size() / 2];
  }
  if (reset) {
    w.clear();
    eng::g_page.next = 0;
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
