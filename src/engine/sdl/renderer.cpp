#include "engine/sdl/renderer.hpp"
#include "engine/gl_probe.hpp"
#include "engine/locale.hpp"
#include "engine/soft/raster.hpp"

#include <nlohmann/json.hpp>

#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <thread>

#include "engine/files.hpp"
#include "engine/log.hpp"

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

SDL_Rect sdlRect(const PixelRect& r) { return SDL_Rect{r.x, r.y, r.w, r.h}; }
PixelRect pixelRect(const SDL_Rect& r) { return PixelRect{r.x, r.y, r.w, r.h}; }
SDL_Texture* sdlTexture(const DrawItem& it) { return static_cast<SDL_Texture*>(it.tex); }
}  // namespace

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
  text_.setAssets(assets_);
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
  text_.reset();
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
  raster_.reset();
  text_.reset();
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

std::pair<double, double> Renderer::measure(const std::string& text, const std::string& fontName,
                                            double size) {
  followLanguage();
  auto [w, h] = text_.size(text, fontName, static_cast<int>(std::lround(size)));
  if (h <= 0) return {0.5 * size * static_cast<double>(text.size()), 1.2 * size};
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
                    (outlinePx > 0 ? std::to_string(outlinePx) + "|" : std::string()) +
                    std::to_string(static_cast<int>(t.direction)) + "|" + t.text();
  if (kept && kept->tex && keptKey == key) return kept;
  kept.reset();
  keptKey = key;
  if (t.text().empty()) return nullptr;
  SDL_Surface* s = text_.render(t.text(), t.font(), px, outlinePx, t.direction);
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

void Renderer::addItem(SDL_Texture* tex, int texW, int texH, const SDL_Rect* src, double lx,
                       double ly, double lw, double lh, const Affine& m, Color mod, double alpha,
                       bool opaque, const Clip& clip) {
  std::optional<PixelRect> s;
  if (src) s = pixelRect(*src);
  addDrawItem(next_, ow_, oh_, tex, texW, texH, s ? &*s : nullptr, lx, ly, lw, lh, m, mod, alpha, opaque,
              DrawClip{clip.on, pixelRect(clip.r)});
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
  std::vector<soft::QuadJob> quads;  // turned pictures in a software frame, drawn by the engine
  auto flushBatch = [&] {
    if (!batch || verts.empty()) {
      batch = nullptr;
      return;
    }
    SDL_Texture* t = batch->tex ? sdlTexture(*batch) : white_;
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
    SDL_Rect c = sdlRect(it.box);
    if (region && !SDL_HasIntersection(&c, region)) continue;
    // The clip of the item, within the region being drawn.
    SDL_Rect clipR{0, 0, 0, 0};
    const SDL_Rect* want = nullptr;
    if (it.clipOn && region) {
      SDL_Rect itemClip = sdlRect(it.clip);
      if (!SDL_IntersectRect(&itemClip, region, &clipR)) continue;
      want = &clipR;
    } else if (it.clipOn) {
      clipR = sdlRect(it.clip);
      want = &clipR;
    } else if (region) {
      want = region;
    }
    bool sameClip = batch && ((!want && !batch->clipOn && !region) ||
                              (want && clipSet_ && want->x == clipNow_.x && want->y == clipNow_.y &&
                               want->w == clipNow_.w && want->h == clipNow_.h));
    if (surface_ && it.quad) {
      soft::QuadJob j;
      if (prepareQuad(it, want, j)) quads.push_back(j);
      continue;
    }
    if (surface_) {
      // Faded or tinted copies, see-through fills (a fading scene, an overlay coming in) and
      // see-through pictures drawn scaled take SDL's slowest blending: drawn here with the
      // turned pictures (unscaled ones at SDL's whole pixels, each texel sampled exactly).
      DrawItem flat;
      if (soft::flatAsQuad(it, flat)) {
        soft::QuadJob j;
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
      for (int i = 0; i < 4; ++i) verts.push_back(SDL_Vertex{SDL_FPoint{it.p[i].x, it.p[i].y}, col, SDL_FPoint{u[i], v[i]}});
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
    SDL_Texture* tex = sdlTexture(it);
    SDL_SetTextureColorMod(tex, it.r, it.g, it.b);
    SDL_SetTextureAlphaMod(tex, it.a);
    if (it.opaque)
      SDL_SetTextureBlendMode(tex, it.blendNone ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_Rect itemSrc = sdlRect(it.src);
    if (surface_)
      copyClipped(it, want);
    else
      SDL_RenderCopyF(renderer_, tex, it.hasSrc ? &itemSrc : nullptr, &dst);
  }
  flushBatch();
  if (surface_) drawQuads(quads);
  setClip(nullptr);
}

bool Renderer::coveredByOpaque(const SDL_Rect& region) const {
  for (const DrawItem& it : next_) {
    if (!it.tex || it.quad || !it.blendNone || it.r != 255 || it.g != 255 || it.b != 255) continue;
    // Where copyClipped puts it, in whole pixels.
    SDL_Rect d{static_cast<int>(it.p[0].x), static_cast<int>(it.p[0].y),
               static_cast<int>(it.p[2].x - it.p[0].x), static_cast<int>(it.p[2].y - it.p[0].y)};
    if (it.clipOn) {
      SDL_Rect c = sdlRect(it.clip);
      if (!SDL_IntersectRect(&d, &c, &d)) continue;
    }
    if (d.x <= region.x && d.y <= region.y && d.x + d.w >= region.x + region.w && d.y + d.h >= region.y + region.h)
      return true;
  }
  return false;
}

void Renderer::copyClipped(const DrawItem& it, const SDL_Rect* clip) {
  // The rectangle SDL's software renderer would fill, in whole pixels.
  SDL_Rect d{static_cast<int>(it.p[0].x), static_cast<int>(it.p[0].y),
             static_cast<int>(it.p[2].x - it.p[0].x), static_cast<int>(it.p[2].y - it.p[0].y)};
  SDL_Rect src = it.hasSrc ? sdlRect(it.src) : SDL_Rect{0, 0, it.tw, it.th};
  SDL_Rect bounds{0, 0, ow_, oh_};
  SDL_Rect vis;
  if (!SDL_IntersectRect(&d, clip ? clip : &bounds, &vis)) return;
  if (!SDL_IntersectRect(&vis, &bounds, &vis)) return;
  if (vis.x == d.x && vis.y == d.y && vis.w == d.w && vis.h == d.h) {
    if (!blendCopy(it, src, d)) SDL_RenderCopy(renderer_, sdlTexture(it), &src, &d);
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
  if (!blendCopy(it, s2, vis)) SDL_RenderCopy(renderer_, sdlTexture(it), &s2, &vis);
}

bool Renderer::blendCopy(const DrawItem& it, const SDL_Rect& src, const SDL_Rect& dst) {
  // Only the copies SDL makes with its plain see-through blend or as they are: an untinted
  // picture at its own size, wholly inside its texture and the frame.
  if (!surface_ || !it.tex || (it.opaque && !it.blendNone) || it.r != 255 || it.g != 255 || it.b != 255 ||
      it.a != 255)
    return false;
  if (src.w != dst.w || src.h != dst.h || src.w <= 0 || src.h <= 0) return false;
  if (src.x < 0 || src.y < 0 || src.x + src.w > it.tw || src.y + src.h > it.th) return false;
  if (dst.x < 0 || dst.y < 0 || dst.x + dst.w > surface_->w || dst.y + dst.h > surface_->h) return false;
  SDL_Texture* tex = sdlTexture(it);
  void* pixels = nullptr;
  int pitch = 0;
  SDL_RenderFlush(renderer_);  // what was queued before lies under it
  if (SDL_LockTexture(tex, nullptr, &pixels, &pitch) != 0) return false;
  for (int y = 0; y < dst.h; ++y) {
    auto* to = reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(surface_->pixels) +
                                                static_cast<size_t>(dst.y + y) * surface_->pitch) + dst.x;
    const auto* from = reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(pixels) +
                                                              static_cast<size_t>(src.y + y) * pitch) + src.x;
    if (it.blendNone)
      std::memcpy(to, from, static_cast<size_t>(dst.w) * 4);  // an opaque picture: its texels
    else
      soft::blendRow(to, from, dst.w);
  }
  SDL_UnlockTexture(tex);
  return true;
}

namespace {
// A texture's premultiplied texels, made at its first turned draw and kept as its user data.
const soft::Premultiplied* premultipliedOf(SDL_Texture* tex) {
  if (auto* p = static_cast<soft::Premultiplied*>(SDL_GetTextureUserData(tex))) return p;
  int w = 0, h = 0;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_QueryTexture(tex, nullptr, nullptr, &w, &h) != 0 || w <= 0 || h <= 0) return nullptr;
  if (SDL_LockTexture(tex, nullptr, &pixels, &pitch) != 0) return nullptr;
  soft::Premultiplied* p = soft::premultiply(pixels, pitch, w, h).release();
  SDL_UnlockTexture(tex);
  SDL_SetTextureUserData(tex, p);
  return p;
}
}  // namespace

void releaseTextureData(SDL_Texture* tex) {
  if (!tex) return;
  delete static_cast<soft::Premultiplied*>(SDL_GetTextureUserData(tex));
  SDL_SetTextureUserData(tex, nullptr);
}

// Turned, faded and scaled see-through pictures of a software frame are drawn by the engine's
// own rasteriser (engine/soft), over what SDL's software renderer drew before them.
bool Renderer::prepareQuad(const DrawItem& it, const SDL_Rect* clip, soft::QuadJob& job) {
  const soft::Premultiplied* p = it.tex ? premultipliedOf(sdlTexture(it)) : nullptr;
  std::optional<PixelRect> c;
  if (clip) c = pixelRect(*clip);
  return soft::prepareQuad(it, p, c ? &*c : nullptr, surface_->w, surface_->h, job);
}

void Renderer::drawQuads(std::vector<soft::QuadJob>& jobs) {
  if (jobs.empty()) return;
  SDL_RenderFlush(renderer_);  // what was queued before lies under these
  if (!raster_) raster_ = std::make_unique<soft::Rasteriser>([] { return drawingThreads(16); });
  raster_->draw(soft::Frame{surface_->pixels, surface_->pitch, surface_->w, surface_->h}, jobs, referenceQuads);
}

void Renderer::draw(const GroupPtr& stage) {
  if (!renderer_) return;
  collectFrame(stage);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_RenderClear(renderer_);
  execute(next_, nullptr);
}

bool Renderer::frame(const GroupPtr& stage, bool urgent, bool always) {
  if (!renderer_) return false;
  if (window_) updateOutput();
  collectFrame(stage);
  bool full = always || needFull_ || next_.size() != shown_.size();
  std::vector<SDL_Rect> dirty;
  if (!full) {
    // What changed since the frame on screen; only moves of under a pixel a frame (a drifting
    // cloud, a swaying flower) may wait a few frames.
    FrameDiff diff = compareFrames(next_, shown_, kSlowPxPerFrame, sinceDrawn_ + 1, ow_, oh_);
    if (diff.dirty.empty()) {
      ++sinceDrawn_;
      return false;
    }
    if (diff.onlySlow && !urgent && sinceDrawn_ + 1 < kSlowFrames) {
      ++sinceDrawn_;
      return false;
    }
    full = diff.full;
    for (const PixelRect& r : diff.dirty) dirty.push_back(sdlRect(r));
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
      // The black under the frame, written rather than blended (the same pixels, without a
      // multiply per pixel), and not at all in a software frame where an opaque picture (a
      // background) covers the region anyway.
      if (!surface_ || !coveredByOpaque(r)) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderFillRect(renderer_, &r);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
      }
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

namespace {
// The frame's rectangle r to the window's pixels at (x, y). Where the window keeps the frame's
// own 32-bit pixels (red, green and blue in the same bytes; the fourth unused or alpha) the rows
// are copied as they are: SDL would convert them pixel by pixel for the unused byte alone.
void copyToWindow(SDL_Surface* frame, SDL_Rect r, SDL_Surface* ws, int x, int y) {
  const SDL_PixelFormat* f = ws->format;
  const SDL_PixelFormat* g = frame->format;
  bool same = f->BytesPerPixel == 4 && f->Rmask == g->Rmask && f->Gmask == g->Gmask && f->Bmask == g->Bmask &&
              (f->Amask == 0 || f->Amask == g->Amask);
  if (!same) {
    SDL_Rect d{x, y, r.w, r.h};
    SDL_BlitSurface(frame, &r, ws, &d);
    return;
  }
  // Clipped to both surfaces, as a blit is.
  SDL_Rect fb{0, 0, frame->w, frame->h}, src;
  if (!SDL_IntersectRect(&r, &fb, &src)) return;
  SDL_Rect d{x + (src.x - r.x), y + (src.y - r.y), src.w, src.h};
  SDL_Rect wb{0, 0, ws->w, ws->h}, vis;
  if (!SDL_IntersectRect(&d, &wb, &vis)) return;
  int sx = src.x + (vis.x - d.x), sy = src.y + (vis.y - d.y);
  if (SDL_MUSTLOCK(ws) && SDL_LockSurface(ws) != 0) return;
  for (int row = 0; row < vis.h; ++row)
    std::memcpy(static_cast<Uint8*>(ws->pixels) + static_cast<size_t>(vis.y + row) * ws->pitch + vis.x * 4,
                static_cast<const Uint8*>(frame->pixels) + static_cast<size_t>(sy + row) * frame->pitch + sx * 4,
                static_cast<size_t>(vis.w) * 4);
  if (SDL_MUSTLOCK(ws)) SDL_UnlockSurface(ws);
}
}  // namespace

void Renderer::sendToWindow(const std::vector<SDL_Rect>* regions) {
  SDL_Surface* ws = SDL_GetWindowSurface(window_);
  if (!ws || !surface_) return;
  SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_NONE);
  if (!regions) {
    SDL_FillRect(ws, nullptr, SDL_MapRGB(ws->format, 0, 0, 0));
    copyToWindow(surface_, SDL_Rect{0, 0, surface_->w, surface_->h}, ws, ox_, oy_);
    SDL_UpdateWindowSurface(window_);
    return;
  }
  std::vector<SDL_Rect> out;
  for (SDL_Rect r : *regions) {
    copyToWindow(surface_, r, ws, r.x + ox_, r.y + oy_);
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
