#include "engine/sdl/renderer.hpp"
#include "engine/locale.hpp"
#include "engine/rasteriser.hpp"

#include <nlohmann/json.hpp>

#include <SDL_image.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "files.hpp"
#include "log.hpp"

namespace eng {

namespace {
std::atomic<long> g_textures{0};

bool fileExists(const std::string& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

std::string hiResName(const std::string& path) {
  auto dot = path.rfind('.');
  auto slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + "@2x";
  // "appImage.jpg.txt" style names: the suffix goes before the first extension.
  auto firstDot = path.find('.', slash == std::string::npos ? 0 : slash);
  return path.substr(0, firstDot) + "@2x" + path.substr(firstDot);
}

Uint8 to8(double v) { return static_cast<Uint8>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); }
}  // namespace

// Everything a turned picture's rows need, worked out once on the drawing thread.
struct QuadJob {
  const Uint32* src = nullptr;  // premultiplied texels (null: a plain rectangle of the tint)
  const Uint8* clearFor = nullptr;
  int stride = 0;
  int rx0 = 0, rx1 = 0, ry0 = 0, ry1 = 0;  // the picture's texels
  double su0 = 0, sv0 = 0, du = 0, dv = 0, isx = 0, isy = 0, itx = 0, ity = 0, p0x = 0, p0y = 0;
  SDL_Rect area{0, 0, 0, 0};
  Uint8 r = 255, g = 255, b = 255, a = 255;
  Uint8 mod[4]{};  // tint and alpha per channel (B, G, R, A), colours already times the alpha
  bool blend = true;
};

// Runs a function over bands of rows on a few threads of its own and the calling one. Every
// row belongs to one band and each band draws its rows in order, so the picture does not
// depend on the number of threads.
class RowBands {
 public:
  RowBands() {
    int n = drawingThreads(16);
    for (int i = 1; i < n; ++i) threads_.emplace_back([this] { work(); });
  }
  ~RowBands() {
    {
      std::lock_guard<std::mutex> lk(m_);
      stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
  }
  int threads() const { return static_cast<int>(threads_.size()) + 1; }
  // Rows drawn together: a band of the frame stays in the core's cache while every picture
  // over it is drawn (a whole-frame pass per picture would fetch the frame from memory again
  // for each of a thousand particles).
  static constexpr int kBandRows = 32;
  void run(int y0, int y1, const std::function<void(int, int)>& fn) {
    int n = threads();
    {
      std::lock_guard<std::mutex> lk(m_);
      fn_ = &fn;
      y0_ = y0;
      y1_ = y1;
      band_ = std::min(kBandRows, std::max(8, (y1 - y0 + 4 * n - 1) / (4 * n)));
      next_ = 0;
      busy_ = static_cast<int>(threads_.size());
      ++round_;
    }
    wake_.notify_all();
    bands();
    std::unique_lock<std::mutex> lk(m_);
    done_.wait(lk, [this] { return busy_ == 0; });
    fn_ = nullptr;
  }

 private:
  void bands() {
    for (;;) {
      int from = y0_ + band_ * next_.fetch_add(1);
      if (from >= y1_) return;
      (*fn_)(from, std::min(from + band_, y1_));
    }
  }
  void work() {
    unsigned seen = 0;
    for (;;) {
      std::unique_lock<std::mutex> lk(m_);
      wake_.wait(lk, [&] { return stop_ || round_ != seen; });
      if (stop_) return;
      seen = round_;
      lk.unlock();
      bands();
      lk.lock();
      if (--busy_ == 0) done_.notify_one();
    }
  }
  std::vector<std::thread> threads_;
  std::mutex m_;
  std::condition_variable wake_, done_;
  const std::function<void(int, int)>* fn_ = nullptr;
  int y0_ = 0, y1_ = 0, band_ = 8, busy_ = 0;
  std::atomic<int> next_{0};
  unsigned round_ = 0;
  bool stop_ = false;
};

// Every live texture, so that a renderer going away (engine shutdown, a new test engine)
// can disown them: SDL frees a renderer's textures with it, and objects held by long-lived
// modules must not free them a second time later.
std::set<TextureRef*>& liveRefs() {
  static auto* refs = new std::set<TextureRef*>;  // outlives every static holder
  return *refs;
}

TextureRef::TextureRef() { liveRefs().insert(this); }

TextureRef::~TextureRef() {
  liveRefs().erase(this);
  if (tex) {
    releaseTextureData(tex);
    SDL_DestroyTexture(tex);
    --g_textures;
  }
}

Renderer::Renderer(SDL_Window* window, int pixelW, int pixelH, ContentArea area, std::string assetsDir)
    : window_(window), pw_(pixelW), ph_(pixelH), area_(area), assets_(std::move(assetsDir)) {
  ppu_ = area_.pixelsPerUnit;
  hiRes_ = area_.useHiRes();
  if (window_) {
    // A window drawn in software sends its frame through the window's own memory: SDL would
    // otherwise put that on a GPU texture and draw all of it at every update. (Decided once,
    // at the first use of the window's surface, so before any renderer is made.)
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    SDL_RendererInfo info;
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && std::string(info.name) == "software") {
      // SDL's software renderer on a window redraws and sends the whole window every
      // present; drawing into a frame of our own lets a frame send only what changed.
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
    }
    if (!renderer_) {
      softWindow_ = true;
      makeSoftwareFrame();
    }
  } else {
    // Zeroed pages from the system, touched only where a frame is drawn: a headless run that
    // draws nothing does not clear the whole device-sized frame at start.
    headlessPixels_ = std::calloc(static_cast<size_t>(pw_) * ph_, 4);
    if (headlessPixels_)
      surface_ = SDL_CreateRGBSurfaceWithFormatFrom(headlessPixels_, pw_, ph_, 32, pw_ * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
  }
  if (!renderer_) {
    logError(std::string("engine::renderer cannot create a renderer: ") + SDL_GetError());
    return;
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  Uint32 px = 0xFFFFFFFF;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(&px, 1, 1, 32, 4, SDL_PIXELFORMAT_ARGB8888);
  white_ = makeTexture(s);
  SDL_FreeSurface(s);
  SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
  if (!softWindow_) {
    ow_ = pw_;
    oh_ = ph_;
    scale_ = ppu_;
  }
  if (window_ && !softWindow_) updateOutput();
}

void Renderer::fitWindow(int w, int h) {
  winW_ = w;
  winH_ = h;
  // The device's picture, as large as fits, centred; the rest of the window is black.
  double s = std::min(static_cast<double>(w) / pw_, static_cast<double>(h) / ph_);
  ow_ = std::max(1, static_cast<int>(std::lround(pw_ * s)));
  oh_ = std::max(1, static_cast<int>(std::lround(ph_ * s)));
  ox_ = (w - ow_) / 2;
  oy_ = (h - oh_) / 2;
  scale_ = ppu_ * ow_ / pw_;
  bool hi = scale_ >= 1.5;
  if (hi != hiRes_) {
    // The window now shows pictures at another density: they are loaded again on use.
    hiRes_ = hi;
    dropTextures();
  }
}

void Renderer::dropTextures() {
  images_.clear();
  for (TextureRef* t : liveRefs())
    if (t->tex && t != placeholder_.get()) {
      releaseTextureData(t->tex);
      SDL_DestroyTexture(t->tex);
      --g_textures;
      t->tex = nullptr;
    }
}

void Renderer::followLanguage() {
  if (language_ == locale().generation()) return;
  language_ = locale().generation();
  // Pictures with words, and the faces of the texts, may be the language's own: every
  // picture and text is made again on its next draw.
  dropTextures();
  for (auto& [k, f] : fonts_)
    if (f) TTF_CloseFont(f);
  fonts_.clear();
  fontTable_.clear();
  fontTableLoaded_ = false;
  warned_.clear();
  // A new texture may take a dropped one's address: the next frame is drawn whole.
  needFull_ = true;
}

void Renderer::disownTextures() {
  images_.clear();
  placeholder_.reset();
  for (TextureRef* t : liveRefs()) {
    if (t->tex) --g_textures;
    releaseTextureData(t->tex);
    t->tex = nullptr;
  }
}

void Renderer::makeSoftwareFrame() {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  fitWindow(std::max(1, w), std::max(1, h));
  if (renderer_) {
    // Textures belong to the renderer they were made with: they are made again on use.
    disownTextures();
    if (white_) SDL_DestroyTexture(white_);
    white_ = nullptr;
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }
  if (surface_) SDL_FreeSurface(surface_);
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, ow_, oh_, 32, SDL_PIXELFORMAT_ARGB8888);
  if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (renderer_ && !white_) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    Uint32 px = 0xFFFFFFFF;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(&px, 1, 1, 32, 4, SDL_PIXELFORMAT_ARGB8888);
    white_ = makeTexture(s);
    SDL_FreeSurface(s);
    SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
  }
  needFull_ = true;
}

SDL_Texture* Renderer::makeTexture(SDL_Surface* s) {
  if (!surface_) return SDL_CreateTextureFromSurface(renderer_, s);
  // Drawing into a surface of our own: textures that can be locked, so that rotated pictures
  // can be drawn straight from their pixels.
  SDL_Surface* conv = s->format->format == SDL_PIXELFORMAT_ARGB8888
                          ? s
                          : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!conv) return nullptr;
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     conv->w, conv->h);
  if (t) {
    if (SDL_MUSTLOCK(conv)) SDL_LockSurface(conv);
    SDL_UpdateTexture(t, nullptr, conv->pixels, conv->pitch);
    if (SDL_MUSTLOCK(conv)) SDL_UnlockSurface(conv);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  }
  if (conv != s) SDL_FreeSurface(conv);
  return t;
}

Renderer::~Renderer() {
  dropDecoded();
  disownTextures();
  bands_.reset();
  for (auto& [k, f] : fonts_) TTF_CloseFont(f);
  if (white_) SDL_DestroyTexture(white_);
  if (target_) SDL_DestroyTexture(target_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  std::free(headlessPixels_);
}

const char* Renderer::rendererName() const {
  if (softWindow_) return "software frame";
  if (!window_) return "headless software";
  SDL_RendererInfo info;
  if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) return info.name;
  return "none";
}

std::pair<double, double> Renderer::windowFractionToPixels(double fx, double fy) const {
  if (!window_) return {fx * pw_, fy * ph_};
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  double dx = 0, dy = 0;
  windowToDevice(fx * ww, fy * wh, dx, dy);
  return {dx, dy};
}

long Renderer::liveTextures() const { return g_textures.load(); }

std::shared_ptr<TextureRef> Renderer::placeholderTexture() {
  if (placeholder_) return placeholder_;
  // A pink and white checker: plainly not a finished picture.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
  auto* p = static_cast<Uint32*>(s->pixels);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      p[y * (s->pitch / 4) + x] = ((x / 4 + y / 4) % 2) ? 0xFFFF4FB4u : 0xFFFFFFFFu;
  placeholder_ = std::make_shared<TextureRef>();
  placeholder_->tex = makeTexture(s);
  SDL_SetTextureBlendMode(placeholder_->tex, SDL_BLENDMODE_BLEND);
  placeholder_->w = 16;
  placeholder_->h = 16;
  placeholder_->placeholder = true;
  SDL_SetTextureScaleMode(placeholder_->tex, SDL_ScaleModeNearest);
  ++g_textures;
  SDL_FreeSurface(s);
  return placeholder_;
}

std::string Renderer::pictureFile(const std::string& path) const {
  // The language's own picture first (at the density shown, then the other), then English.
  for (const std::string& rel : locale().candidates(path)) {
    if (hiRes_ && fileExists(assets_ + "/" + hiResName(rel))) return assets_ + "/" + hiResName(rel);
    if (std::string lo = assets_ + "/" + rel; fileExists(lo)) return lo;
  }
  return "";
}

// The picture at `f` times its size (software frames drawing it at another density than its
// file's): filtered once here, it is then copied texel for texel at every draw instead of
// filtered again at every draw. Mixed with premultiplied alpha, as the turned pictures are, so
// clear texels lend no colour to the edges; the edges themselves are kept, not faded.
static SDL_Surface* resampled(SDL_Surface* s, double f, bool opaque) {
  int w = std::max(1, static_cast<int>(s->w * f + 1e-4)), h = std::max(1, static_cast<int>(s->h * f + 1e-4));
  if (w == s->w && h == s->h) return nullptr;
  SDL_Surface* src = opaque ? s : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!src || !out) {
    if (src && src != s) SDL_FreeSurface(src);
    if (out) SDL_FreeSurface(out);
    return nullptr;
  }
  auto each = [](SDL_Surface* t, auto fn) {
    for (int y = 0; y < t->h; ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(t->pixels) + static_cast<size_t>(y) * t->pitch);
      for (int x = 0; x < t->w; ++x) row[x] = fn(row[x]);
    }
  };
  if (!opaque)
    each(src, [](Uint32 c) {
      unsigned a = c >> 24;
      if (a == 255) return c;
      if (a == 0) return Uint32{0};
      auto times = [a](unsigned v) { unsigned x = v * a + 128; return (x + (x >> 8)) >> 8; };
      return (a << 24) | (times((c >> 16) & 0xFF) << 16) | (times((c >> 8) & 0xFF) << 8) | times(c & 0xFF);
    });
  bool ok = SDL_SoftStretchLinear(src, nullptr, out, nullptr) == 0;
  if (src != s) SDL_FreeSurface(src);
  if (!ok) {
    SDL_FreeSurface(out);
    return nullptr;
  }
  if (!opaque) {
    // Back to straight alpha: v * 255 / a, through a table of 255 / a in 16.16.
    static const auto inverse = [] {
      std::array<Uint32, 256> t{};
      for (unsigned a = 1; a < 256; ++a) t[a] = (255u * 65536u + a / 2) / a;
      return t;
    }();
    each(out, [](Uint32 c) {
      unsigned a = c >> 24;
      if (a == 255) return c;
      if (a == 0) return Uint32{0};
      Uint32 k = inverse[a];
      auto un = [k](unsigned v) { return std::min(255u, (v * k + 32768) >> 16); };
      return (a << 24) | (un((c >> 16) & 0xFF) << 16) | (un((c >> 8) & 0xFF) << 8) | un(c & 0xFF);
    });
  }
  return out;
}

// Safe on any thread: it touches nothing but the new surface. `scale` != 1 resamples it.
static DecodedPicture decodePicture(const std::string& file, double scale) {
  DecodedPicture d;
  SDL_Surface* s = file.empty() ? nullptr : IMG_Load(file.c_str());
  if (!s) return d;
  // The renderer's own pixel format keeps blits on SDL's fast paths.
  if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
    if (SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0)) {
      SDL_FreeSurface(s);
      s = conv;
    }
  }
  bool opaque = true;
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  for (int y = 0; y < s->h && opaque; ++y) {
    auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] >> 24) != 0xFF) {
        opaque = false;
        break;
      }
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  if (std::fabs(scale - 1.0) > 1e-3) {
    if (SDL_Surface* r = resampled(s, scale, opaque)) {
      SDL_FreeSurface(s);
      s = r;
      d.scale = scale;
      for (int y = 0; y < s->h && opaque; ++y) {  // the filter may soften an opaque edge
        auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w && opaque; ++x) opaque = (row[x] >> 24) == 0xFF;
      }
    }
  }
  d.surface = s;
  d.opaque = opaque;
  return d;
}

double Renderer::loadScale(const std::string& file) const {
  // A software frame draws pictures at scale_ pixels a unit; a file holds 1 or (@2x) 2 texels a
  // unit. A GPU filters at every draw for nothing, so its pictures stay as they are.
  if (!surface_ || file.empty()) return 1.0;
  auto slash = file.rfind('/');
  bool twin = file.find("@2x", slash == std::string::npos ? 0 : slash) != std::string::npos;
  return scale_ / (twin ? 2.0 : 1.0);
}

std::shared_ptr<TextureRef> Renderer::imageTexture(const std::string& path) {
  auto it = images_.find(path);
  if (it != images_.end())
    if (auto t = it->second.lock()) return t;
  DecodedPicture d;
  if (auto ahead = decoded_.find(path); ahead != decoded_.end()) {
    d = ahead->second;  // decoded by preload's workers
    decoded_.erase(ahead);
  } else {
    std::string file = pictureFile(path);
    d = decodePicture(file, loadScale(file));
  }
  SDL_Surface* s = d.surface;
  if (!s) {
    if (!warned_[path]) {
      logError("engine::image missing or unreadable: " + path);
      warned_[path] = true;
    }
    return placeholderTexture();
  }
  bool opaque = d.opaque;
  auto t = std::make_shared<TextureRef>();
  t->tex = makeTexture(s);
  t->w = s->w;
  t->h = s->h;
  t->scale = d.scale;
  SDL_FreeSurface(s);
  if (!t->tex) return placeholderTexture();
  ++g_textures;
  // Wholly opaque pictures (backgrounds) are copied without blending: much cheaper in
  // the software renderer.
  SDL_SetTextureBlendMode(t->tex, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  t->opaque = opaque;
  images_[path] = t;
  return t;
}

void Renderer::listPictures(const DisplayObject& o, std::vector<std::string>& paths) const {
  auto wants = [&](const std::string& path) {
    auto it = images_.find(path);
    if ((it == images_.end() || it->second.expired()) && !decoded_.count(path) &&
        std::find(paths.begin(), paths.end(), path) == paths.end())
      paths.push_back(path);
  };
  switch (o.kind()) {
    case ObjectKind::Group:
      for (auto& c : static_cast<const Group&>(o).children()) listPictures(*c, paths);
      break;
    case ObjectKind::Image: {
      auto& img = static_cast<const Image&>(o);
      if (!img.texture || !img.texture->tex) wants(img.path());
      break;
    }
    case ObjectKind::Sprite: {
      auto& sheet = static_cast<const Sprite&>(o).sheet();
      if (sheet && !sheet->unreadable && (!sheet->texture || !sheet->texture->tex)) wants(sheet->imagePath);
      break;
    }
    default:
      break;
  }
}

void Renderer::decodeAhead(const DisplayObject& o) {
  std::vector<std::string> paths;
  listPictures(o, paths);
  int workers = std::min<int>(drawingThreads(8), static_cast<int>(paths.size()));
  if (workers < 2) return;  // decoded one by one as they are made
  std::vector<std::string> files;
  for (const auto& p : paths) files.push_back(pictureFile(p));
  // Largest first, so that one big background does not come last on a thread of its own.
  std::vector<size_t> order(files.size());
  std::vector<std::uintmax_t> bytes(files.size(), 0);
  for (size_t i = 0; i < files.size(); ++i) {
    order[i] = i;
    std::error_code ec;
    if (!files[i].empty()) bytes[i] = std::filesystem::file_size(files[i], ec);
  }
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return bytes[a] > bytes[b]; });
  std::vector<double> scales;
  for (const auto& f : files) scales.push_back(loadScale(f));
  std::vector<DecodedPicture> out(files.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < order.size();) out[order[i]] = decodePicture(files[order[i]], scales[order[i]]);
  };
  std::vector<std::thread> pool;
  for (int i = 1; i < workers; ++i) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
  for (size_t i = 0; i < paths.size(); ++i) decoded_[paths[i]] = out[i];
}

void Renderer::dropDecoded() {
  for (auto& [path, d] : decoded_)
    if (d.surface) SDL_FreeSurface(d.surface);
  decoded_.clear();
}

std::string Renderer::fontFile(const std::string& name) {
  if (!fontTableLoaded_) {
    fontTableLoaded_ = true;
    std::string why;
    // A language whose letters the game's faces lack has a table of its own.
    auto j = readJsonFile(assets_ + "/" + locale().resolve("fonts/fonts.json"), &why);
    if (j && j->is_object()) {
      for (auto& [k, v] : j->items())
        if (v.is_string()) fontTable_[k] = v.get<std::string>();
    } else {
      logError("renderer::font cannot read fonts/fonts.json (" + (j ? std::string("not a table") : why) +
               "); text uses a system font");
    }
  }
  auto pick = [&](const std::string& key) -> std::string {
    auto it = fontTable_.find(key);
    if (it == fontTable_.end()) return "";
    std::string p = assets_ + "/" + locale().resolve("fonts/" + it->second);
    return fileExists(p) ? p : "";
  };
  std::string f = pick(name);
  if (f.empty()) f = pick("_fallback");
  if (f.empty()) {
    // Last resort: a font that every Debian desktop has.
    for (const char* sys : {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                            "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"})
      if (fileExists(sys)) return sys;
  }
  return f;
}

TTF_Font* Renderer::font(const std::string& name, int px, int outlinePx) {
  px = std::max(1, px);
  auto key = std::make_tuple(name, px, outlinePx);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  std::string file = fontFile(name);
  TTF_Font* f = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), px);
  if (!f) {
    // A damaged font file: the fallback, then a system font, so the words still show.
    std::string tried = file;
    for (const std::string& other : {fontFile("_fallback"), std::string("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")}) {
      if (other.empty() || other == file) continue;
      if ((f = TTF_OpenFont(other.c_str(), px))) {
        file = other;
        break;
      }
    }
    if (!warned_["font:" + name]) {
      logError("engine::font cannot open " + (tried.empty() ? std::string("a font") : tried) + " for " + name +
               (f ? "; using " + file : "; its text is left out"));
      warned_["font:" + name] = true;
    }
  }
  // An outlined face is a handle of its own: the outline setting belongs to the handle.
  if (f && outlinePx > 0) TTF_SetFontOutline(f, outlinePx);
  fonts_[key] = f;
  return f;
}

std::pair<double, double> Renderer::measure(const std::string& text, const std::string& fontName,
                                            double size) {
  followLanguage();
  TTF_Font* f = font(fontName, static_cast<int>(std::lround(size)));
  if (!f) return {0.5 * size * static_cast<double>(text.size()), 1.2 * size};
  int w = 0, h = TTF_FontHeight(f);
  if (!text.empty()) TTF_SizeUTF8(f, text.c_str(), &w, &h);
  return {static_cast<double>(w), static_cast<double>(h)};
}

std::shared_ptr<TextureRef> Renderer::textTexture(const Text& t) {
  auto& mt = const_cast<Text&>(t);
  return renderedText(t, 0, mt.texture, mt.textureKey);
}

std::shared_ptr<TextureRef> Renderer::outlineTexture(const Text& t, int outlinePx) {
  auto& mt = const_cast<Text&>(t);
  return renderedText(t, outlinePx, mt.outlineTexture, mt.outlineKey);
}

std::shared_ptr<TextureRef> Renderer::renderedText(const Text& t, int outlinePx, std::shared_ptr<TextureRef>& kept,
                                                   std::string& keptKey) {
  int px = static_cast<int>(std::lround(t.fontSize() * scale_));
  std::string key = t.font() + "|" + std::to_string(px) + "|" +
                    (outlinePx > 0 ? std::to_string(outlinePx) + "|" : std::string()) + t.text();
  if (kept && kept->tex && keptKey == key) return kept;
  kept.reset();
  keptKey = key;
  if (t.text().empty()) return nullptr;
  TTF_Font* f = font(t.font(), px, outlinePx);
  if (!f) return nullptr;
  SDL_Surface* s = TTF_RenderUTF8_Blended(f, t.text().c_str(), SDL_Color{255, 255, 255, 255});
  if (!s) return nullptr;
  auto tr = std::make_shared<TextureRef>();
  tr->tex = makeTexture(s);
  tr->w = s->w;
  tr->h = s->h;
  SDL_FreeSurface(s);
  if (!tr->tex) return nullptr;
  ++g_textures;
  SDL_SetTextureBlendMode(tr->tex, SDL_BLENDMODE_BLEND);
  kept = tr;
  return tr;
}

// ---- the frame as a list of draw commands ----

bool DrawItem::sameAs(const DrawItem& o) const {
  if (tex != o.tex || quad != o.quad || r != o.r || g != o.g || b != o.b || a != o.a ||
      blendNone != o.blendNone || clipOn != o.clipOn || u0 != o.u0 || v0 != o.v0 || u1 != o.u1 ||
      v1 != o.v1 || hasSrc != o.hasSrc)
    return false;
  if (hasSrc && (src.x != o.src.x || src.y != o.src.y || src.w != o.src.w || src.h != o.src.h)) return false;
  if (clipOn && (clip.x != o.clip.x || clip.y != o.clip.y || clip.w != o.clip.w || clip.h != o.clip.h))
    return false;
  for (int i = 0; i < 4; ++i)
    if (p[i].x != o.p[i].x || p[i].y != o.p[i].y) return false;
  return true;
}

bool DrawItem::sameLook(const DrawItem& o) const {
  DrawItem moved = o;
  for (int i = 0; i < 4; ++i) moved.p[i] = p[i];
  moved.box = box;
  return sameAs(moved);
}

double DrawItem::moveFrom(const DrawItem& o) const {
  double d = 0;
  for (int i = 0; i < 4; ++i)
    d = std::max({d, std::fabs(double(p[i].x) - o.p[i].x), std::fabs(double(p[i].y) - o.p[i].y)});
  return d;
}

void Renderer::addItem(SDL_Texture* tex, int texW, int texH, const SDL_Rect* src, double lx,
                       double ly, double lw, double lh, const Affine& m, Color mod, double alpha,
                       bool opaque, const Clip& clip) {
  // m maps local content units to output pixels.
  Point c0 = m.apply({lx, ly}), c1 = m.apply({lx + lw, ly}), c2 = m.apply({lx + lw, ly + lh}),
        c3 = m.apply({lx, ly + lh});
  double x0 = std::min({c0.x, c1.x, c2.x, c3.x}), x1 = std::max({c0.x, c1.x, c2.x, c3.x});
  double y0 = std::min({c0.y, c1.y, c2.y, c3.y}), y1 = std::max({c0.y, c1.y, c2.y, c3.y});
  // Cull what lies wholly off screen, and what has no area.
  if (x1 < 0 || y1 < 0 || x0 > ow_ || y0 > oh_) return;
  if (x1 - x0 < 1e-6 || y1 - y0 < 1e-6) return;
  DrawItem it;
  it.tex = tex;
  it.r = to8(mod.r);
  it.g = to8(mod.g);
  it.b = to8(mod.b);
  it.a = to8(alpha * mod.a);
  if (it.a == 0) return;
  it.opaque = opaque;
  it.blendNone = opaque && it.a == 255;
  it.p[0] = {static_cast<float>(c0.x), static_cast<float>(c0.y)};
  it.p[1] = {static_cast<float>(c1.x), static_cast<float>(c1.y)};
  it.p[2] = {static_cast<float>(c2.x), static_cast<float>(c2.y)};
  it.p[3] = {static_cast<float>(c3.x), static_cast<float>(c3.y)};
  // Axis-aligned and not mirrored: a plain copy; anything else is a textured quad.
  it.quad = !(std::fabs(m.b) < 1e-9 && std::fabs(m.c) < 1e-9 && m.a > 0 && m.d > 0);
  it.tw = texW;
  it.th = texH;
  if (src) {
    it.hasSrc = true;
    it.src = *src;
  }
  if (it.quad && tex && texW > 0 && texH > 0) {
    SDL_Rect s = src ? *src : SDL_Rect{0, 0, texW, texH};
    it.u0 = static_cast<float>(s.x) / texW;
    it.v0 = static_cast<float>(s.y) / texH;
    it.u1 = static_cast<float>(s.x + s.w) / texW;
    it.v1 = static_cast<float>(s.y + s.h) / texH;
  }
  it.clipOn = clip.on;
  it.clip = clip.r;
  // The pixels it may touch, with a pixel of margin for filtering.
  SDL_Rect box{static_cast<int>(std::floor(x0)) - 1, static_cast<int>(std::floor(y0)) - 1,
               static_cast<int>(std::ceil(x1) - std::floor(x0)) + 2,
               static_cast<int>(std::ceil(y1) - std::floor(y0)) + 2};
  SDL_Rect screen{0, 0, ow_, oh_};
  SDL_Rect out{0, 0, 0, 0};
  if (!SDL_IntersectRect(&box, &screen, &out)) return;
  if (clip.on) {
    SDL_Rect c = out;
    if (!SDL_IntersectRect(&c, &clip.r, &out)) return;
  }
  it.box = out;
  next_.push_back(it);
}

void Renderer::collect(const DisplayObject& o, const Affine& parentM, double parentAlpha, Clip clip) {
  if (!o.isVisible) return;
  double alpha = parentAlpha * o.alpha;
  if (alpha <= 0.001 && o.kind() != ObjectKind::Group) return;
  Affine m = parentM * o.localTransform();
  if (o.hasMask) {
    Point pts[4] = {m.apply({o.maskX, o.maskY}), m.apply({o.maskX + o.maskWidth, o.maskY}),
                    m.apply({o.maskX, o.maskY + o.maskHeight}),
                    m.apply({o.maskX + o.maskWidth, o.maskY + o.maskHeight})};
    double x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
    for (auto& p : pts) {
      x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
    }
    SDL_Rect r{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
               static_cast<int>(std::ceil(x1) - std::floor(x0)),
               static_cast<int>(std::ceil(y1) - std::floor(y0))};
    if (clip.on) {
      SDL_Rect out;
      if (!SDL_IntersectRect(&clip.r, &r, &out)) return;
      r = out;
    }
    if (r.w <= 0 || r.h <= 0) return;
    clip.on = true;
    clip.r = r;
  }
  switch (o.kind()) {
    case ObjectKind::Group: {
      auto& g = static_cast<const Group&>(o);
      for (auto& c : g.children()) collect(*c, m, alpha, clip);
      break;
    }
    case ObjectKind::Image: {
      auto& img = const_cast<Image&>(static_cast<const Image&>(o));
      if (!img.texture || !img.texture->tex) img.texture = imageTexture(img.path());
      // A picture that is missing or unreadable is left out (its log line says which).
      if (img.texture && !img.texture->placeholder)
        addItem(img.texture->tex, img.texture->w, img.texture->h, nullptr, 0, 0, o.width(), o.height(), m,
                o.tint, alpha, img.texture->opaque, clip);
      break;
    }
    case ObjectKind::Rect: {
      auto& rc = static_cast<const Rect&>(o);
      if (rc.fill.a > 0) addItem(nullptr, 1, 1, nullptr, 0, 0, o.width(), o.height(), m, rc.fill, alpha, false, clip);
      break;
    }
    case ObjectKind::Text: {
      auto& t = static_cast<const Text&>(o);
      auto tr = textTexture(t);
      if (!tr) break;
      // The texture was made at pixel size; draw it over the measured box.
      double lw = tr->w / scale_, lh = tr->h / scale_;
      Color col{t.color.r * t.tint.r, t.color.g * t.tint.g, t.color.b * t.tint.b, t.color.a};
      int outlinePx = t.outlineWidth > 0 ? std::max(1, static_cast<int>(std::lround(t.outlineWidth * scale_))) : 0;
      std::shared_ptr<TextureRef> rim = outlinePx ? outlineTexture(t, outlinePx) : nullptr;
      if (t.embossed) {
        double d = t.embossOffset;
        if (rim)
          addItem(rim->tex, rim->w, rim->h, nullptr, d * 0.5 - outlinePx / scale_, d - outlinePx / scale_,
                  rim->w / scale_, rim->h / scale_, m, t.shadowColor, alpha, false, clip);
        else
          addItem(tr->tex, tr->w, tr->h, nullptr, d * 0.5, d, lw, lh, m, t.shadowColor, alpha, false, clip);
      }
      // The outlined glyphs are larger by the rim on every side; they sit under the fill.
      if (rim)
        addItem(rim->tex, rim->w, rim->h, nullptr, -outlinePx / scale_, -outlinePx / scale_, rim->w / scale_,
                rim->h / scale_, m,
                Color{t.outlineColor.r, t.outlineColor.g, t.outlineColor.b, t.outlineColor.a * t.color.a},
                alpha, false, clip);
      addItem(tr->tex, tr->w, tr->h, nullptr, 0, 0, lw, lh, m, col, alpha, false, clip);
      break;
    }
    case ObjectKind::Sprite: {
      auto& sp = static_cast<const Sprite&>(o);
      auto& sheet = sp.sheet();
      if (!sheet || sheet->unreadable) break;  // left out; loading it said why
      if (!sheet->texture || !sheet->texture->tex) sheet->texture = imageTexture(sheet->imagePath);
      int f = sp.sheetFrame();
      if (f < 1 || f > static_cast<int>(sheet->frames.size())) break;
      const SheetFrame& fr = sheet->frames[static_cast<size_t>(f - 1)];
      auto& tex = sheet->texture;
      if (tex->placeholder || fr.leftOut) break;
      double k = sheet->contentWidth > 0 ? static_cast<double>(tex->w) / sheet->contentWidth : tex->scale;
      SDL_Rect src{static_cast<int>(std::lround(fr.x * k)), static_cast<int>(std::lround(fr.y * k)),
                   static_cast<int>(std::lround(fr.width * k)),
                   static_cast<int>(std::lround(fr.height * k))};
      double lx = fr.trimmed ? fr.sourceX : 0, ly = fr.trimmed ? fr.sourceY : 0;
      addItem(tex->tex, tex->w, tex->h, &src, lx, ly, fr.width, fr.height, m, o.tint, alpha, false, clip);
      break;
    }
  }
}

void Renderer::preload(const DisplayObject& o) {
  followLanguage();
  // The pictures are decoded on a few threads first; the textures are made here, in order.
  decodeAhead(o);
  preloadTree(o);
  dropDecoded();
}

void Renderer::preloadTree(const DisplayObject& o) {
  switch (o.kind()) {
    case ObjectKind::Group:
      for (auto& c : static_cast<const Group&>(o).children()) preloadTree(*c);
      break;
    case ObjectKind::Image: {
      auto& img = const_cast<Image&>(static_cast<const Image&>(o));
      if (!img.texture || !img.texture->tex) {
        img.texture = imageTexture(img.path());
        ++preloaded_;
      }
      break;
    }
    case ObjectKind::Sprite: {
      auto& sheet = static_cast<const Sprite&>(o).sheet();
      if (sheet && (!sheet->texture || !sheet->texture->tex)) {
        sheet->texture = imageTexture(sheet->imagePath);
        ++preloaded_;
      }
      break;
    }
    case ObjectKind::Text:
      textTexture(static_cast<const Text&>(o));
      break;
    case ObjectKind::Rect:
      break;
  }
}

void Renderer::collectFrame(const GroupPtr& stage) {
  // Between frames only: the textures of a frame being collected stay whole.
  followLanguage();
  next_.clear();
  Affine px{scale_, 0, 0, scale_, 0, 0};
  if (stage) collect(*stage, px, 1.0, Clip{});
}

void Renderer::setClip(const SDL_Rect* r) {
  if (!r) {
    if (!clipSet_) return;
    SDL_RenderSetClipRect(renderer_, nullptr);
    clipSet_ = false;
    return;
  }
  if (clipSet_ && r->x == clipNow_.x && r->y == clipNow_.y && r->w == clipNow_.w && r->h == clipNow_.h) return;
  SDL_RenderSetClipRect(renderer_, r);
  clipNow_ = *r;
  clipSet_ = true;
}

void Renderer::execute(const std::vector<DrawItem>& items, const SDL_Rect* region) {
  clipSet_ = true;  // unknown: the first call sets it
  setClip(nullptr);
  if (region) setClip(region);
  // Quads of one texture that follow each other go to the GPU (or SDL's rasteriser) as one
  // batch of triangles: a burst of confetti is a few calls, not one rotated copy each.
  std::vector<SDL_Vertex> verts;
  std::vector<int> idx;
  const DrawItem* batch = nullptr;
  std::vector<QuadJob> quads;  // turned pictures in a software frame, drawn by the engine
  auto flushBatch = [&] {
    if (!batch || verts.empty()) {
      batch = nullptr;
      return;
    }
    SDL_Texture* t = batch->tex ? batch->tex : white_;
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    if (batch->tex && batch->opaque)
      SDL_SetTextureBlendMode(t, batch->blendNone ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, t, verts.data(), static_cast<int>(verts.size()), idx.data(),
                       static_cast<int>(idx.size()));
    verts.clear();
    idx.clear();
    batch = nullptr;
  };
  for (const DrawItem& it : items) {
    SDL_Rect c = it.box;
    if (region && !SDL_HasIntersection(&c, region)) continue;
    // The clip of the item, within the region being drawn.
    SDL_Rect clipR{0, 0, 0, 0};
    const SDL_Rect* want = nullptr;
    if (it.clipOn && region) {
      if (!SDL_IntersectRect(&it.clip, region, &clipR)) continue;
      want = &clipR;
    } else if (it.clipOn) {
      clipR = it.clip;
      want = &clipR;
    } else if (region) {
      want = region;
    }
    bool sameClip = batch && ((!want && !batch->clipOn && !region) ||
                              (want && clipSet_ && want->x == clipNow_.x && want->y == clipNow_.y &&
                               want->w == clipNow_.w && want->h == clipNow_.h));
    if (surface_ && it.quad) {
      QuadJob j;
      if (prepareQuad(it, want, j)) quads.push_back(j);
      continue;
    }
    if (surface_) {
      // Faded or tinted copies, see-through fills (a fading scene, an overlay coming in) and
      // see-through pictures drawn scaled take SDL's slowest blending: drawn here with the
      // turned pictures (unscaled ones at SDL's whole pixels, each texel sampled exactly).
      DrawItem flat;
      if (flatAsQuad(it, flat)) {
        QuadJob j;
        if (prepareQuad(flat, want, j)) quads.push_back(j);
        continue;
      }
      drawQuads(quads);
    }
    if (it.quad) {
      if (batch && (batch->tex != it.tex || batch->blendNone != it.blendNone || !sameClip)) flushBatch();
      if (!batch) {
        setClip(want);
        batch = &it;
      }
      int base = static_cast<int>(verts.size());
      SDL_Color col{it.r, it.g, it.b, it.a};
      float u[4] = {it.u0, it.u1, it.u1, it.u0}, v[4] = {it.v0, it.v0, it.v1, it.v1};
      if (!it.tex) {
        for (int i = 0; i < 4; ++i) u[i] = v[i] = 0.5f;
      }
      for (int i = 0; i < 4; ++i) verts.push_back(SDL_Vertex{it.p[i], col, SDL_FPoint{u[i], v[i]}});
      for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(base + k);
      continue;
    }
    flushBatch();
    setClip(want);
    SDL_FRect dst{it.p[0].x, it.p[0].y, it.p[2].x - it.p[0].x, it.p[2].y - it.p[0].y};
    if (!it.tex) {
      // Plain rectangles: a fill respects the clip exactly (a stretched 1x1 texture does not).
      SDL_SetRenderDrawColor(renderer_, it.r, it.g, it.b, it.a);
      SDL_RenderFillRectF(renderer_, &dst);
      continue;
    }
    SDL_SetTextureColorMod(it.tex, it.r, it.g, it.b);
    SDL_SetTextureAlphaMod(it.tex, it.a);
    if (it.opaque)
      SDL_SetTextureBlendMode(it.tex, it.blendNone ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (surface_)
      copyClipped(it, want);
    else
      SDL_RenderCopyF(renderer_, it.tex, it.hasSrc ? &it.src : nullptr, &dst);
  }
  flushBatch();
  if (surface_) drawQuads(quads);
  setClip(nullptr);
}

void Renderer::copyClipped(const DrawItem& it, const SDL_Rect* clip) {
  // The rectangle SDL's software renderer would fill, in whole pixels.
  SDL_Rect d{static_cast<int>(it.p[0].x), static_cast<int>(it.p[0].y),
             static_cast<int>(it.p[2].x - it.p[0].x), static_cast<int>(it.p[2].y - it.p[0].y)};
  SDL_Rect src = it.hasSrc ? it.src : SDL_Rect{0, 0, it.tw, it.th};
  SDL_Rect bounds{0, 0, ow_, oh_};
  SDL_Rect vis;
  if (!SDL_IntersectRect(&d, clip ? clip : &bounds, &vis)) return;
  if (!SDL_IntersectRect(&vis, &bounds, &vis)) return;
  if (vis.x == d.x && vis.y == d.y && vis.w == d.w && vis.h == d.h) {
    SDL_RenderCopy(renderer_, it.tex, &src, &d);
    return;
  }
  // Only the visible part: SDL would otherwise scale the whole picture into a scratch
  // surface for a picture that reaches past the frame (tall backgrounds).
  double kx = static_cast<double>(src.w) / d.w, ky = static_cast<double>(src.h) / d.h;
  double sx0 = src.x + (vis.x - d.x) * kx, sy0 = src.y + (vis.y - d.y) * ky;
  double sx1 = src.x + (vis.x + vis.w - d.x) * kx, sy1 = src.y + (vis.y + vis.h - d.y) * ky;
  SDL_Rect s2{static_cast<int>(std::lround(sx0)), static_cast<int>(std::lround(sy0)), 0, 0};
  s2.w = std::max(1, static_cast<int>(std::lround(sx1)) - s2.x);
  s2.h = std::max(1, static_cast<int>(std::lround(sy1)) - s2.y);
  SDL_RenderCopy(renderer_, it.tex, &s2, &vis);
}

namespace {
inline unsigned div255(unsigned x) {  // x / 255, rounded, for x up to 255 * 255
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// A picture's texels with each colour already times its alpha, made once per texture at its
// first turned draw and kept with the texture (freed with it).
// With them, for every texel, how far (in texels, either way along x or y, at most 255) the
// nearest one that is not wholly clear lies: a turned picture's clear parts are stepped over
// several pixels at a time instead of being sampled pixel by pixel.
struct Premultiplied {
  std::vector<Uint32> px;
  std::vector<Uint8> clearFor;
  int w = 0, h = 0;
};

void measureClear(Premultiplied& p) {
  const int w = p.w, h = p.h;
  p.clearFor.assign(static_cast<size_t>(w) * h, 255);
  Uint8* d = p.clearFor.data();
  for (size_t i = 0; i < p.px.size(); ++i)
    if (p.px[i] >> 24) d[i] = 0;
  auto relax = [&](int x, int y, int nx, int ny) {
    if (nx < 0 || ny < 0 || nx >= w || ny >= h) return;
    Uint8& v = d[static_cast<size_t>(y) * w + x];
    int n = d[static_cast<size_t>(ny) * w + nx] + 1;
    if (n < v) v = static_cast<Uint8>(n);
  };
  // Two passes over the eight neighbours give the distance in the larger of the two axes.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      relax(x, y, x - 1, y);
      relax(x, y, x - 1, y - 1);
      relax(x, y, x, y - 1);
      relax(x, y, x + 1, y - 1);
    }
  for (int y = h - 1; y >= 0; --y)
    for (int x = w - 1; x >= 0; --x) {
      relax(x, y, x + 1, y);
      relax(x, y, x + 1, y + 1);
      relax(x, y, x, y + 1);
      relax(x, y, x - 1, y + 1);
    }
}

const Premultiplied* premultipliedOf(SDL_Texture* tex) {
  if (auto* p = static_cast<Premultiplied*>(SDL_GetTextureUserData(tex))) return p;
  int w = 0, h = 0;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_QueryTexture(tex, nullptr, nullptr, &w, &h) != 0 || w <= 0 || h <= 0) return nullptr;
  if (SDL_LockTexture(tex, nullptr, &pixels, &pitch) != 0) return nullptr;
  auto* p = new Premultiplied;
  p->w = w;
  p->h = h;
  p->px.resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels) + static_cast<size_t>(y) * pitch);
    Uint32* out = p->px.data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      Uint32 c = row[x];
      unsigned a = c >> 24;
      out[x] = (a << 24) | (div255(((c >> 16) & 0xFF) * a) << 16) | (div255(((c >> 8) & 0xFF) * a) << 8) |
               div255((c & 0xFF) * a);
    }
  }
  SDL_UnlockTexture(tex);
  measureClear(*p);
  SDL_SetTextureUserData(tex, p);
  return p;
}

// One output pixel of a turned picture: the four premultiplied texels around the sample point
// mixed bilinearly with 7-bit weights, tinted, and laid over d (source over).
#if defined(__SSE2__)
inline __m128i div255x8(__m128i t) {  // (t + 128 + ((t + 128) >> 8)) >> 8 in each 16-bit lane
  t = _mm_add_epi16(t, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}
inline Uint32 blendTexel(const Uint32 c[4], int wx, int wy, const __m128i& m, bool blend, Uint32 d) {
  const __m128i zero = _mm_setzero_si128();
  __m128i top = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(c)), zero);
  __m128i bot = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(c + 2)), zero);
  __m128i v = _mm_add_epi16(top, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(bot, top), _mm_set1_epi16(static_cast<short>(wy))), 7));
  __m128i right = _mm_srli_si128(v, 8);
  __m128i h = _mm_add_epi16(v, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(right, v), _mm_set1_epi16(static_cast<short>(wx))), 7));
  __m128i p = div255x8(_mm_mullo_epi16(h, m));
  if (blend) {
    int pa = _mm_extract_epi16(p, 3);
    __m128i dst = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(d)), zero);
    __m128i t = div255x8(_mm_mullo_epi16(dst, _mm_set1_epi16(static_cast<short>(255 - pa))));
    p = _mm_add_epi16(p, t);
  }
  Uint32 out = static_cast<Uint32>(_mm_cvtsi128_si32(_mm_packus_epi16(p, zero)));
  return blend ? out : (out | 0xFF000000u);
}
#else
inline Uint32 blendTexel(const Uint32 c[4], int wx, int wy, const Uint8 mod[4], bool blend, Uint32 d) {
  Uint32 out = 0;
  int px[4];
  for (int ch = 0; ch < 4; ++ch) {
    int p0 = static_cast<int>((c[0] >> (8 * ch)) & 0xFF), p1 = static_cast<int>((c[1] >> (8 * ch)) & 0xFF);
    int p2 = static_cast<int>((c[2] >> (8 * ch)) & 0xFF), p3 = static_cast<int>((c[3] >> (8 * ch)) & 0xFF);
    int top = p0 + (((p2 - p0) * wy) >> 7), bot = p1 + (((p3 - p1) * wy) >> 7);
    px[ch] = static_cast<int>(div255(static_cast<unsigned>(top + (((bot - top) * wx) >> 7)) * mod[ch]));
  }
  for (int ch = 0; ch < 4; ++ch) {
    int v = px[ch];
    if (blend) v += static_cast<int>(div255(((d >> (8 * ch)) & 0xFF) * static_cast<unsigned>(255 - px[3])));
    out |= static_cast<Uint32>(std::min(v, 255)) << (8 * ch);
  }
  return blend ? out : (out | 0xFF000000u);
}
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TALLYFRUIT_QUAD_AVX2 1
// The texels and bounds a row of a turned picture samples.
struct QuadRow {
  const Uint32* src;
  const Uint8* clearFor;
  int stride, rx0, rx1, ry0, ry1;
  Uint8 mod[4];
  bool blend;
};

bool haveAvx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}

#define TF_AVX2_FN __attribute__((target("avx2"), always_inline)) inline
TF_AVX2_FN __m256i div255x16(__m256i t) {
  t = _mm256_add_epi16(t, _mm256_set1_epi16(128));
  return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}
TF_AVX2_FN __m256i inRange(__m256i v, __m256i loM1, __m256i hiP1) {
  return _mm256_and_si256(_mm256_cmpgt_epi32(v, loM1), _mm256_cmpgt_epi32(hiP1, v));
}
TF_AVX2_FN __m256i evenTexels(__m256i a, __m256i b) {
  return _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), 0x88));
}
TF_AVX2_FN __m256i oddTexels(__m256i a, __m256i b) {
  return _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), 0xDD));
}
// Four pixels in 16-bit lanes, the weights spread over each pixel's four channels.
TF_AVX2_FN __m256i mixQuad(__m256i c0, __m256i c1, __m256i c2, __m256i c3, __m256i wx, __m256i wy, __m256i d,
                           __m256i mod, bool plainMod, bool blend) {
  __m256i l = _mm256_add_epi16(c0, _mm256_srai_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(c2, c0), wy), 7));
  __m256i r = _mm256_add_epi16(c1, _mm256_srai_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(c3, c1), wy), 7));
  __m256i h = _mm256_add_epi16(l, _mm256_srai_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(r, l), wx), 7));
  __m256i p = plainMod ? h : div255x16(_mm256_mullo_epi16(h, mod));  // times 255, over 255: itself
  if (blend) {
    __m256i pa = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(p, 0xFF), 0xFF);
    p = _mm256_add_epi16(p, div255x16(_mm256_mullo_epi16(d, _mm256_sub_epi16(_mm256_set1_epi16(255), pa))));
  }
  return p;
}

// Eight pixels of a row at a time, with the same integer steps as blendTexel, so every pixel
// comes out exactly as the one-pixel path gives it: bilinear with 7-bit weights, tint, source
// over. Texels outside the picture's rectangle read as clear; a pixel whose four texels are all
// clear is left as it is. Runs of clear texels are stepped over as in the one-pixel path.
__attribute__((target("avx2"))) void quadRowAvx2(Uint32* row, int k, int k1, long long fx, long long fy,
                                                 long long dfx, long long dfy, const QuadRow& q) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i rx0m1 = _mm256_set1_epi32(q.rx0 - 1), rx1p1 = _mm256_set1_epi32(q.rx1 + 1);
  const __m256i ry0m1 = _mm256_set1_epi32(q.ry0 - 1), ry1p1 = _mm256_set1_epi32(q.ry1 + 1);
  const __m256i one = _mm256_set1_epi32(1), w127 = _mm256_set1_epi32(127);
  const __m256i stride = _mm256_set1_epi32(q.stride);
  const __m256i mod = _mm256_set1_epi64x(static_cast<long long>(
      (Uint64{q.mod[3]} << 48) | (Uint64{q.mod[2]} << 32) | (Uint64{q.mod[1]} << 16) | Uint64{q.mod[0]}));
  const bool plainMod = q.mod[0] == 255 && q.mod[1] == 255 && q.mod[2] == 255 && q.mod[3] == 255;
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i dfxv = _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(dfx)));
  const __m256i dfyv = _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(dfy)));
  const int* base = reinterpret_cast<const int*>(q.src);
  const long long step = std::max({std::llabs(dfx), std::llabs(dfy), 1LL});
  while (k <= k1) {
    int x0 = static_cast<int>(fx >> 16), y0 = static_cast<int>(fy >> 16);
    if (x0 >= q.rx0 && x0 + 1 <= q.rx1 && y0 >= q.ry0 && y0 + 1 <= q.ry1) {
      if (int far = q.clearFor[static_cast<size_t>(y0) * q.stride + x0]; far >= 2) {
        long long skip = (static_cast<long long>(far - 2) << 16) / step + 1;
        skip = std::min<long long>(skip, k1 - k + 1);
        k += static_cast<int>(skip);
        fx += dfx * skip;
        fy += dfy * skip;
        continue;
      }
    }
    const int n = std::min(8, k1 - k + 1);
    __m256i fxv = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(fx)), dfxv);
    __m256i fyv = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(fy)), dfyv);
    __m256i x = _mm256_srai_epi32(fxv, 16), y = _mm256_srai_epi32(fyv, 16);
    __m256i x1 = _mm256_add_epi32(x, one), y1 = _mm256_add_epi32(y, one);
    __m256i okx0 = inRange(x, rx0m1, rx1p1), okx1 = inRange(x1, rx0m1, rx1p1);
    __m256i oky0 = inRange(y, ry0m1, ry1p1), oky1 = inRange(y1, ry0m1, ry1p1);
    __m256i live = n == 8 ? _mm256_set1_epi32(-1) : _mm256_cmpgt_epi32(_mm256_set1_epi32(n), lane);
    oky0 = _mm256_and_si256(oky0, live);
    oky1 = _mm256_and_si256(oky1, live);
    __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(y, stride), x);
    __m256i c0, c1, c2, c3;
    __m256i inside = _mm256_and_si256(_mm256_and_si256(okx0, okx1), _mm256_and_si256(oky0, oky1));
    if (n == 8 && _mm256_movemask_epi8(inside) == -1) {
      // All 32 texels inside the picture: each pixel's two pairs of neighbours are two 64-bit
      // loads (cheaper than gathering texel by texel), sorted into the four corners.
      alignas(32) int idx[8];
      _mm256_store_si256(reinterpret_cast<__m256i*>(idx), at);
      long long top[8], bot[8];
      for (int i = 0; i < 8; ++i) {
        std::memcpy(&top[i], q.src + idx[i], 8);
        std::memcpy(&bot[i], q.src + idx[i] + q.stride, 8);
      }
      // Pixels 0, 1, 4, 5 in one register and 2, 3, 6, 7 in the other: taking the even and the
      // odd texels of both gives the corners of pixels 0 to 7 in order.
      __m256i ta = _mm256_set_epi64x(top[5], top[4], top[1], top[0]), tb = _mm256_set_epi64x(top[7], top[6], top[3], top[2]);
      __m256i ba = _mm256_set_epi64x(bot[5], bot[4], bot[1], bot[0]), bb = _mm256_set_epi64x(bot[7], bot[6], bot[3], bot[2]);
      c0 = evenTexels(ta, tb);
      c1 = oddTexels(ta, tb);
      c2 = evenTexels(ba, bb);
      c3 = oddTexels(ba, bb);
    } else {
      c0 = _mm256_mask_i32gather_epi32(zero, base, at, _mm256_and_si256(okx0, oky0), 4);
      c1 = _mm256_mask_i32gather_epi32(zero, base, _mm256_add_epi32(at, one), _mm256_and_si256(okx1, oky0), 4);
      __m256i at2 = _mm256_add_epi32(at, stride);
      c2 = _mm256_mask_i32gather_epi32(zero, base, at2, _mm256_and_si256(okx0, oky1), 4);
      c3 = _mm256_mask_i32gather_epi32(zero, base, _mm256_add_epi32(at2, one), _mm256_and_si256(okx1, oky1), 4);
    }
    __m256i any = _mm256_or_si256(_mm256_or_si256(c0, c1), _mm256_or_si256(c2, c3));
    if (!_mm256_testz_si256(any, any)) {
      __m256i dst = n == 8 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + k))
                           : _mm256_maskload_epi32(reinterpret_cast<const int*>(row + k), live);
      __m256i wx = _mm256_and_si256(_mm256_srai_epi32(fxv, 9), w127);
      __m256i wy = _mm256_and_si256(_mm256_srai_epi32(fyv, 9), w127);
      wx = _mm256_or_si256(wx, _mm256_slli_epi32(wx, 16));
      wy = _mm256_or_si256(wy, _mm256_slli_epi32(wy, 16));
      __m256i lo = mixQuad(_mm256_unpacklo_epi8(c0, zero), _mm256_unpacklo_epi8(c1, zero), _mm256_unpacklo_epi8(c2, zero),
                       _mm256_unpacklo_epi8(c3, zero), _mm256_unpacklo_epi32(wx, wx), _mm256_unpacklo_epi32(wy, wy),
                       _mm256_unpacklo_epi8(dst, zero), mod, plainMod, q.blend);
      __m256i hi = mixQuad(_mm256_unpackhi_epi8(c0, zero), _mm256_unpackhi_epi8(c1, zero), _mm256_unpackhi_epi8(c2, zero),
                       _mm256_unpackhi_epi8(c3, zero), _mm256_unpackhi_epi32(wx, wx), _mm256_unpackhi_epi32(wy, wy),
                       _mm256_unpackhi_epi8(dst, zero), mod, plainMod, q.blend);
      __m256i out = _mm256_packus_epi16(lo, hi);
      if (!q.blend) out = _mm256_or_si256(out, opaque);
      out = _mm256_blendv_epi8(out, dst, _mm256_cmpeq_epi32(any, zero));  // all clear: unchanged
      if (n == 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + k), out);
      else
        _mm256_maskstore_epi32(reinterpret_cast<int*>(row + k), live, out);
    }
    k += n;
    fx += dfx * n;
    fy += dfy * n;
  }
}
#endif
}  // namespace

void releaseTextureData(SDL_Texture* tex) {
  if (!tex) return;
  delete static_cast<Premultiplied*>(SDL_GetTextureUserData(tex));
  SDL_SetTextureUserData(tex, nullptr);
}

bool Renderer::flatAsQuad(const DrawItem& it, DrawItem& out) const {
  if (it.quad || (it.tex && (it.tw <= 0 || it.th <= 0))) return false;
  bool tinted = it.a < 255 || it.r != 255 || it.g != 255 || it.b != 255;
  // The rectangle SDL's software renderer would fill, in whole pixels.
  int x = static_cast<int>(it.p[0].x), y = static_cast<int>(it.p[0].y);
  int w = static_cast<int>(it.p[2].x - it.p[0].x), h = static_cast<int>(it.p[2].y - it.p[0].y);
  if (w <= 0 || h <= 0) return false;
  SDL_Rect src = it.hasSrc ? it.src : SDL_Rect{0, 0, it.tw, it.th};
  bool scaled = it.tex && (src.w != w || src.h != h);
  // Plain copies stay SDL's, but for see-through pictures drawn scaled (SDL's slowest copy).
  if (!tinted && (!scaled || it.blendNone)) return false;
  out = it;
  out.quad = true;
  if (it.tex) {
    out.u0 = static_cast<float>(src.x) / it.tw;
    out.v0 = static_cast<float>(src.y) / it.th;
    out.u1 = static_cast<float>(src.x + src.w) / it.tw;
    out.v1 = static_cast<float>(src.y + src.h) / it.th;
  }
  // Scaled (a glow swelling, a panel zooming in): filtered like a turned picture, as the GPU
  // does, where it stands.
  if (scaled) return true;
  auto fx = static_cast<float>(x), fy = static_cast<float>(y);
  out.p[0] = {fx, fy};
  out.p[1] = {fx + w, fy};
  out.p[2] = {fx + w, fy + h};
  out.p[3] = {fx, fy + h};
  SDL_Rect box{x, y, w, h};
  return SDL_IntersectRect(&box, &it.box, &out.box);
}

// A rotated, scaled or mirrored picture is drawn straight into the software frame: every pixel
// inside the quad samples the picture with bilinear filtering, tinted, and blends over the
// frame. Much cheaper than SDL's rotated copies, which rotate a whole new surface each time.
bool Renderer::prepareQuad(const DrawItem& it, const SDL_Rect* clip, QuadJob& j) {
  int tw = 1, th = 1;
  if (it.tex) {
    const Premultiplied* p = premultipliedOf(it.tex);
    if (!p) return false;
    j.src = p->px.data();
    j.clearFor = p->clearFor.data();
    j.stride = p->w;
    tw = it.tw;
    th = it.th;
  } else {
    j.src = nullptr;
    j.stride = 1;
  }
  // Picture rectangle in texels, and the quad's axes in pixels.
  j.su0 = it.tex ? it.u0 * tw : 0;
  j.sv0 = it.tex ? it.v0 * th : 0;
  double su1 = it.tex ? it.u1 * tw : 1, sv1 = it.tex ? it.v1 * th : 1;
  j.rx0 = static_cast<int>(std::lround(std::min(j.su0, su1)));
  j.rx1 = static_cast<int>(std::lround(std::max(j.su0, su1))) - 1;
  j.ry0 = static_cast<int>(std::lround(std::min(j.sv0, sv1)));
  j.ry1 = static_cast<int>(std::lround(std::max(j.sv0, sv1))) - 1;
  double ax = it.p[1].x - it.p[0].x, ay = it.p[1].y - it.p[0].y;  // along u
  double bx = it.p[3].x - it.p[0].x, by = it.p[3].y - it.p[0].y;  // along v
  double det = ax * by - ay * bx;
  if (std::fabs(det) < 1e-9) return false;
  // (px, py) -> (s, t) in [0, 1]^2 over the quad.
  j.isx = by / det;
  j.isy = -bx / det;
  j.itx = -ay / det;
  j.ity = ax / det;
  j.area = it.box;
  if (clip && !SDL_IntersectRect(&j.area, clip, &j.area)) return false;
  SDL_Rect bounds{0, 0, surface_->w, surface_->h};
  if (!SDL_IntersectRect(&j.area, &bounds, &j.area)) return false;
  j.p0x = it.p[0].x;
  j.p0y = it.p[0].y;
  j.du = su1 - j.su0;
  j.dv = sv1 - j.sv0;
  j.r = it.r;
  j.g = it.g;
  j.b = it.b;
  j.a = it.a;
  j.blend = !it.blendNone;
  j.mod[0] = static_cast<Uint8>((it.b * it.a + 127) / 255);
  j.mod[1] = static_cast<Uint8>((it.g * it.a + 127) / 255);
  j.mod[2] = static_cast<Uint8>((it.r * it.a + 127) / 255);
  j.mod[3] = it.a;
  return true;
}

void Renderer::rasterQuad(const QuadJob& j, int yFrom, int yTo) {
  auto* dstBase = static_cast<Uint8*>(surface_->pixels);
  const int pitch = surface_->pitch;
  const int stride = j.stride;
  const Uint32* srcPx = j.src;
#if defined(__SSE2__)
  const __m128i m = _mm_set_epi16(0, 0, 0, 0, j.mod[3], j.mod[2], j.mod[1], j.mod[0]);
#else
  const Uint8* m = j.mod;
#endif
  int y0 = std::max(j.area.y, yFrom), y1 = std::min(j.area.y + j.area.h, yTo);
  for (int y = y0; y < y1; ++y) {
    double py = y + 0.5 - j.p0y;
    double px0 = j.area.x + 0.5 - j.p0x;
    double s0 = j.isx * px0 + j.isy * py, t0 = j.itx * px0 + j.ity * py;
    // The span of the row inside the quad: 0 <= s + isx*k <= 1 and 0 <= t + itx*k <= 1.
    double kLo = 0, kHi = j.area.w - 1;
    auto limit = [&](double v0, double dvk) {
      if (std::fabs(dvk) < 1e-12) {
        if (v0 < 0 || v0 > 1) kHi = -1;
        return;
      }
      double a = (0 - v0) / dvk, b = (1 - v0) / dvk;
      if (a > b) std::swap(a, b);
      kLo = std::max(kLo, std::ceil(a));
      kHi = std::min(kHi, std::floor(b));
    };
    limit(s0, j.isx);
    limit(t0, j.itx);
    if (kHi < kLo) continue;
    auto* row = reinterpret_cast<Uint32*>(dstBase + static_cast<size_t>(y) * pitch) + j.area.x;
    int k0 = static_cast<int>(kLo), k1 = static_cast<int>(kHi);
    if (!srcPx) {
      // A turned or mirrored rectangle: its colour over the whole span.
      unsigned sa = j.a, inv = 255 - sa;
      unsigned pr = div255(unsigned{j.r} * sa), pg = div255(unsigned{j.g} * sa), pb = div255(unsigned{j.b} * sa);
      for (int k = k0; k <= k1; ++k) {
        Uint32& d = row[k];
        if (!j.blend) {
          d = 0xFF000000u | (Uint32{j.r} << 16) | (Uint32{j.g} << 8) | Uint32{j.b};
          continue;
        }
        unsigned orr = pr + div255(((d >> 16) & 0xFF) * inv), og = pg + div255(((d >> 8) & 0xFF) * inv),
                 ob = pb + div255((d & 0xFF) * inv), oa = sa + div255((d >> 24) * inv);
        d = (std::min(oa, 255u) << 24) | (std::min(orr, 255u) << 16) | (std::min(og, 255u) << 8) | std::min(ob, 255u);
      }
      continue;
    }
    // Texel coordinates in 16.16 fixed point, stepping along the row.
    double fx0 = j.su0 + (s0 + j.isx * k0) * j.du - 0.5, fy0 = j.sv0 + (t0 + j.itx * k0) * j.dv - 0.5;
    long long fx = std::llround(fx0 * 65536.0), fy = std::llround(fy0 * 65536.0);
    const long long dfx = std::llround(j.isx * j.du * 65536.0), dfy = std::llround(j.itx * j.dv * 65536.0);
    const int rx0 = j.rx0, rx1 = j.rx1, ry0 = j.ry0, ry1 = j.ry1;
    const bool opaqueTint = j.mod[3] == 255;
    const bool plain = !referenceQuads && j.mod[0] == 255 && j.mod[1] == 255 && j.mod[2] == 255 && j.mod[3] == 255;
    const bool skipClear = !referenceQuads;
#ifdef TALLYFRUIT_QUAD_AVX2
    // Eight pixels at a time where the processor has AVX2 and the row's texel steps fit in
    // 32 bits (any picture under 16,384 texels a side).
    constexpr long long kFits = 1LL << 30;
    const long long fxEnd = fx + dfx * (k1 - k0 + 8), fyEnd = fy + dfy * (k1 - k0 + 8);
    if (skipClear && haveAvx2() && std::llabs(fx) < kFits && std::llabs(fy) < kFits && std::llabs(fxEnd) < kFits &&
        std::llabs(fyEnd) < kFits && stride < (1 << 14) && rx1 < (1 << 14) && ry1 < (1 << 14)) {
      QuadRow q{srcPx, j.clearFor, stride, rx0, rx1, ry0, ry1, {j.mod[0], j.mod[1], j.mod[2], j.mod[3]}, j.blend};
      quadRowAvx2(row, k0, k1, fx, fy, dfx, dfy, q);
      continue;
    }
#endif
    // Texels moved per pixel along the row (16.16), for stepping over clear parts.
    const long long step = std::max({std::llabs(dfx), std::llabs(dfy), 1LL});
    for (int k = k0; k <= k1; ++k, fx += dfx, fy += dfy) {
      int x0 = static_cast<int>(fx >> 16), yy0 = static_cast<int>(fy >> 16);
      Uint32 c[4];  // the four texels around the sample; outside the picture counts as clear
      if (x0 >= rx0 && x0 + 1 <= rx1 && yy0 >= ry0 && yy0 + 1 <= ry1) {
        size_t at = static_cast<size_t>(yy0) * stride + x0;
        if (int far = skipClear ? j.clearFor[at] : 0; far >= 2) {
          // Every texel nearer than `far` to this one is clear. A sample whose texel lies at
          // most far - 2 away reads only such texels: the pixels up to there change nothing.
          long long skip = (static_cast<long long>(far - 2) << 16) / step + 1;
          skip = std::min<long long>(skip, k1 - k + 1);
          k += static_cast<int>(skip) - 1;
          fx += dfx * (skip - 1);
          fy += dfy * (skip - 1);
          continue;
        }
        const Uint32* t = srcPx + at;
        c[0] = t[0];
        c[1] = t[1];
        c[2] = t[stride];
        c[3] = t[stride + 1];
      } else {
        auto at = [&](int xx, int yy) -> Uint32 {
          return (xx < rx0 || xx > rx1 || yy < ry0 || yy > ry1) ? 0u : srcPx[yy * stride + xx];
        };
        c[0] = at(x0, yy0);
        c[1] = at(x0 + 1, yy0);
        c[2] = at(x0, yy0 + 1);
        c[3] = at(x0 + 1, yy0 + 1);
      }
      if ((c[0] | c[1] | c[2] | c[3]) >> 24 == 0) continue;  // all clear
      if (plain && c[0] >> 24 == 0xFF && ((c[0] ^ c[1]) | (c[0] ^ c[2]) | (c[0] ^ c[3])) == 0) {
        row[k] = c[0];  // inside one opaque colour, untinted: that colour, as the filter gives
        continue;
      }
      int wx = static_cast<int>((fx >> 9) & 127), wy = static_cast<int>((fy >> 9) & 127);
      // Four opaque texels under an opaque tint cover the pixel whatever was there.
      bool covers = opaqueTint && (c[0] & c[1] & c[2] & c[3]) >> 24 == 0xFF;
      Uint32& d = row[k];
      d = blendTexel(c, wx, wy, m, j.blend && !covers, d);
    }
  }
}

void Renderer::drawQuads(std::vector<QuadJob>& jobs) {
  if (jobs.empty()) return;
  SDL_RenderFlush(renderer_);  // what was queued before lies under these
  long pixels = 0;
  int y0 = surface_->h, y1 = 0;
  for (const QuadJob& j : jobs) {
    pixels += static_cast<long>(j.area.w) * j.area.h;
    y0 = std::min(y0, j.area.y);
    y1 = std::max(y1, j.area.y + j.area.h);
  }
  auto rows = [&](int from, int to) {
    for (const QuadJob& j : jobs)
      if (j.area.y < to && j.area.y + j.area.h > from) rasterQuad(j, from, to);
  };
  // A burst of confetti covers millions of pixels a frame: shared out over bands of rows.
  constexpr long kShareFrom = 200000;
  if (pixels >= kShareFrom && !referenceQuads) {
    if (!bands_) bands_ = std::make_unique<RowBands>();
    if (bands_->threads() > 1) {
      bands_->run(y0, y1, rows);
      jobs.clear();
      return;
    }
  }
  for (int y = y0; y < y1; y += RowBands::kBandRows) rows(y, std::min(y1, y + RowBands::kBandRows));
  jobs.clear();
}
void Renderer::draw(const GroupPtr& stage) {
  if (!renderer_) return;
  collectFrame(stage);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_RenderClear(renderer_);
  execute(next_, nullptr);
}

namespace {
long area(const SDL_Rect& r) { return static_cast<long>(r.w) * r.h; }

// Adds r to a short list of regions, joining it with any it overlaps or nearly touches.
void addRegion(std::vector<SDL_Rect>& list, SDL_Rect r) {
  for (;;) {
    bool joined = false;
    for (size_t i = 0; i < list.size(); ++i) {
      SDL_Rect grown{list[i].x - 8, list[i].y - 8, list[i].w + 16, list[i].h + 16};
      if (SDL_HasIntersection(&grown, &r)) {
        SDL_Rect u;
        SDL_UnionRect(&list[i], &r, &u);
        r = u;
        list.erase(list.begin() + static_cast<long>(i));
        joined = true;
        break;
      }
    }
    if (!joined) break;
  }
  list.push_back(r);
}
}  // namespace

bool Renderer::frame(const GroupPtr& stage, bool urgent, bool always) {
  if (!renderer_) return false;
  if (window_) updateOutput();
  collectFrame(stage);
  bool full = always || needFull_ || next_.size() != shown_.size();
  std::vector<SDL_Rect> dirty;
  if (!full) {
    // What changed since the frame on screen; only moves of under a pixel a frame (a drifting
    // cloud, a swaying flower) may wait a few frames.
    bool onlySlow = true;
    double frames = static_cast<double>(sinceDrawn_ + 1);
    long dirtyArea = 0;
    for (size_t i = 0; i < next_.size(); ++i) {
      const DrawItem& n = next_[i];
      const DrawItem& o = shown_[i];
      if (n.sameAs(o)) continue;
      if (!n.sameLook(o) || n.moveFrom(o) >= kSlowPxPerFrame * frames) onlySlow = false;
      if (dirty.size() < 32) {
        addRegion(dirty, o.box);
        addRegion(dirty, n.box);
      } else {
        full = true;
      }
    }
    if (dirty.empty()) {
      ++sinceDrawn_;
      return false;
    }
    if (onlySlow && !urgent && sinceDrawn_ + 1 < kSlowFrames) {
      ++sinceDrawn_;
      return false;
    }
    for (auto& r : dirty) dirtyArea += area(r);
    if (dirtyArea * 10 > static_cast<long>(ow_) * oh_ * 6) full = true;
  }
  // Headless frames are drawn whole, so every drawn frame is the exact picture; a window
  // redraws only the regions that changed, on the frame it keeps between presents.
  if (!window_ && !partialHeadless) full = true;
  if (window_ && !softWindow_ && !target_) full = true;
  if (target_) SDL_SetRenderTarget(renderer_, target_);
  if (full) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderClear(renderer_);
    execute(next_, nullptr);
  } else {
    for (auto& r : dirty) {
      setClip(&r);
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      SDL_RenderFillRect(renderer_, &r);
      execute(next_, &r);
    }
  }
  if (surface_) SDL_RenderFlush(renderer_);
  if (softWindow_) {
    sendToWindow(full ? nullptr : &dirty);
  } else if (target_) {
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_Rect dst{ox_, oy_, ow_, oh_};
    SDL_RenderCopy(renderer_, target_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
  } else if (window_) {
    SDL_RenderPresent(renderer_);
  }
  shown_.swap(next_);
  needFull_ = false;
  sinceDrawn_ = 0;
  return true;
}

void Renderer::updateOutput() {
  int w = 0, h = 0;
  if (softWindow_) {
    SDL_GetWindowSize(window_, &w, &h);
    if (w > 0 && h > 0 && (w != winW_ || h != winH_)) makeSoftwareFrame();
    return;
  }
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return;
  if (target_ && w == winW_ && h == winH_) return;
#ifdef __EMSCRIPTEN__
  // The page redraws every frame onto its canvas (which the page scales): no frame kept.
  if (w != winW_ || h != winH_) fitWindow(w, h);
  return;
#endif
  fitWindow(w, h);
  if (target_) SDL_DestroyTexture(target_);
  target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, ow_, oh_);
  if (target_) SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
  else logError(std::string("engine::renderer no frame texture, drawing whole frames: ") + SDL_GetError());
  needFull_ = true;
}

void Renderer::sendToWindow(const std::vector<SDL_Rect>* regions) {
  SDL_Surface* ws = SDL_GetWindowSurface(window_);
  if (!ws || !surface_) return;
  SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_NONE);
  if (!regions) {
    SDL_FillRect(ws, nullptr, SDL_MapRGB(ws->format, 0, 0, 0));
    SDL_Rect d{ox_, oy_, ow_, oh_};
    SDL_BlitSurface(surface_, nullptr, ws, &d);
    SDL_UpdateWindowSurface(window_);
    return;
  }
  std::vector<SDL_Rect> out;
  for (SDL_Rect r : *regions) {
    SDL_Rect d{r.x + ox_, r.y + oy_, r.w, r.h};
    SDL_BlitSurface(surface_, &r, ws, &d);
    out.push_back(SDL_Rect{r.x + ox_, r.y + oy_, r.w, r.h});
  }
  SDL_UpdateWindowSurfaceRects(window_, out.data(), static_cast<int>(out.size()));
}

bool Renderer::windowToDevice(double wx, double wy, double& dx, double& dy) const {
  if (!window_ || ow_ <= 0) {
    dx = wx;
    dy = wy;
    return true;
  }
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  double k = ww > 0 ? static_cast<double>(winW_) / ww : 1.0;  // points to drawable pixels
  dx = (wx * k - ox_) * pw_ / ow_;
  dy = (wy * k - oy_) * ph_ / oh_;
  return true;
}

void Renderer::present() {}

bool Renderer::capture(const GroupPtr& stage, const std::string& pngPath) {
  SDL_Surface* out = renderFrame(stage);
  if (!out) {
    logError("engine::capture failed for " + pngPath + ": " + SDL_GetError());
    return false;
  }
  std::error_code ec;
  auto parent = std::filesystem::path(pngPath).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  bool ok = IMG_SavePNG(out, pngPath.c_str()) == 0;
  if (!ok) logError("engine::capture failed for " + pngPath + ": " + SDL_GetError());
  SDL_FreeSurface(out);
  return ok;
}

bool Renderer::capturePixels(const GroupPtr& stage, std::vector<std::uint32_t>& argb, int& w, int& h) {
  SDL_Surface* out = renderFrame(stage);
  if (!out) return false;
  w = out->w;
  h = out->h;
  argb.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(out->pixels) + y * out->pitch);
    std::copy(row, row + w, argb.begin() + static_cast<long>(y) * w);
  }
  SDL_FreeSurface(out);
  return true;
}

bool Renderer::framePixels(std::vector<std::uint32_t>& argb, int& w, int& h) {
  if (!surface_ || !renderer_) return false;
  SDL_RenderFlush(renderer_);
  w = surface_->w;
  h = surface_->h;
  argb.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch);
    std::copy(row, row + w, argb.begin() + static_cast<long>(y) * w);
  }
  return true;
}

SDL_Surface* Renderer::renderFrame(const GroupPtr& stage) {
  if (!renderer_) return nullptr;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, pw_, ph_, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  bool ok = false;
  if (surface_ && softWindow_) {
    // The window's own frame, at the window's size, scaled to the device's.
    draw(stage);
    SDL_RenderFlush(renderer_);
    SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_NONE);
    ok = SDL_BlitScaled(surface_, nullptr, out, nullptr) == 0;
    needFull_ = true;
  } else if (surface_) {
    draw(stage);
    SDL_RenderFlush(renderer_);
    ok = SDL_BlitSurface(surface_, nullptr, out, nullptr) == 0;
    shown_ = next_;  // the surface now holds this frame
  } else {
    // Draw the frame at the device's pixel size into a texture of its own and read that
    // back, so the window's size and letterbox play no part.
    SDL_Texture* target = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_TARGET, pw_, ph_);
    if (target) {
      int ow = ow_, oh = oh_;
      double sc = scale_;
      ow_ = pw_;
      oh_ = ph_;
      scale_ = ppu_;
      SDL_SetRenderTarget(renderer_, target);
      draw(stage);
      ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, out->pixels, out->pitch) == 0;
      SDL_SetRenderTarget(renderer_, nullptr);
      SDL_DestroyTexture(target);
      ow_ = ow;
      oh_ = oh;
      scale_ = sc;
    }
  }
  if (!ok) {
    SDL_FreeSurface(out);
    return nullptr;
  }
  return out;
}

}  // namespace eng
