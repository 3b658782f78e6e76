#include "engine/sdl/pictures.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "engine/gl_probe.hpp"
#include "engine/locale.hpp"
#include "engine/log.hpp"
#include "engine/soft/raster.hpp"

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

Pictures::Pictures(SDL_Renderer* const& renderer, SDL_Surface* const& frame, const double& scale,
                   std::string assetsDir, bool hiRes)
    : renderer_(renderer), frame_(frame), scale_(scale), assets_(std::move(assetsDir)), hiRes_(hiRes) {}

void Pictures::useHiRes(bool hi) {
  if (hi == hiRes_) return;
  // The window now shows pictures at another density: they are loaded again on use.
  hiRes_ = hi;
  dropTextures();
}

void Pictures::dropTextures() {
  images_.clear();
  for (TextureRef* t : liveRefs())
    if (t->tex && t != placeholder_.get()) {
      releaseTextureData(t->tex);
      SDL_DestroyTexture(t->tex);
      --g_textures;
      t->tex = nullptr;
    }
}

void Pictures::newLanguage() {
  dropTextures();
  warned_.clear();
}

void Pictures::disownTextures() {
  images_.clear();
  placeholder_.reset();
  for (TextureRef* t : liveRefs()) {
    if (t->tex) --g_textures;
    releaseTextureData(t->tex);
    t->tex = nullptr;
  }
}

SDL_Texture* Pictures::makeTexture(SDL_Surface* s) {
  if (!frame_) return SDL_CreateTextureFromSurface(renderer_, s);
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

std::shared_ptr<TextureRef> Pictures::texture(SDL_Surface* s) {
  auto t = std::make_shared<TextureRef>();
  t->tex = makeTexture(s);
  t->w = s->w;
  t->h = s->h;
  if (!t->tex) return nullptr;
  ++g_textures;
  SDL_SetTextureBlendMode(t->tex, SDL_BLENDMODE_BLEND);
  return t;
}

long Pictures::liveTextures() const { return g_textures.load(); }

std::shared_ptr<TextureRef> Pictures::placeholder() {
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

std::string Pictures::pictureFile(const std::string& path) const {
  // The language's own picture first (at the density shown, then the other), then English.
  for (const std::string& rel : locale().candidates(path)) {
    if (hiRes_ && fileExists(assets_ + "/" + hiResName(rel))) return assets_ + "/" + hiResName(rel);
    if (std::string lo = assets_ + "/" + rel; fileExists(lo)) return lo;
  }
  return "";
}

// Filtered once here, a picture is then copied texel for texel at every draw instead of
// filtered again at every draw. Mixed with premultiplied alpha, as the turned pictures are, so
// clear texels lend no colour to the edges; the edges themselves are kept, not faded.
SDL_Surface* resampledTo(SDL_Surface* s, int w, int h, bool opaque) {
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

// The picture at `f` times its size (software frames drawing it at another density than its
// file's).
static SDL_Surface* resampled(SDL_Surface* s, double f, bool opaque) {
  int w = std::max(1, static_cast<int>(s->w * f + 1e-4)), h = std::max(1, static_cast<int>(s->h * f + 1e-4));
  return resampledTo(s, w, h, opaque);
}

// Safe on any thread: it touches nothing but the new surface. `scale` != 1 resamples it.
static DecodedPicture decodePicture(const std::string& file, double scale) {
  DecodedPicture d;
  SDL_Surface* s = file.empty() ? nullptr : IMG_Load(file.c_str());
  if (!s) return d;
  // The renderer's own pixel format keeps blits on SDL's fast paths. The two formats PNG
  // pictures come in are turned here, a row at a time (the same pixels as SDL's conversion,
  // which goes texel by texel through masks and shifts): red and blue swapped, or each texel
  // widened with an opaque alpha. Others go through SDL.
  const Uint32 fmt = s->format->format;
  if ((fmt == SDL_PIXELFORMAT_ABGR8888 || fmt == SDL_PIXELFORMAT_RGB24) && !SDL_MUSTLOCK(s)) {
    if (SDL_Surface* conv = SDL_CreateRGBSurfaceWithFormat(0, s->w, s->h, 32, SDL_PIXELFORMAT_ARGB8888)) {
      for (int y = 0; y < s->h; ++y) {
        const auto* in = static_cast<const Uint8*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
        auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(conv->pixels) + static_cast<size_t>(y) * conv->pitch);
        if (fmt == SDL_PIXELFORMAT_RGB24) {
          for (int x = 0; x < s->w; ++x, in += 3) out[x] = 0xFF000000u | (Uint32{in[0]} << 16) | (Uint32{in[1]} << 8) | in[2];
        } else {
          for (int x = 0; x < s->w; ++x) {
            Uint32 c;
            std::memcpy(&c, in + 4 * x, 4);
            out[x] = (c & 0xFF00FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16);
          }
        }
      }
      SDL_FreeSurface(s);
      s = conv;
    }
  }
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

double Pictures::loadScale(const std::string& file) const {
  // A software frame draws pictures at scale_ pixels a unit; a file holds 1 or (@2x) 2 texels a
  // unit. A GPU filters at every draw for nothing, so its pictures stay as they are.
  if (!frame_ || file.empty()) return 1.0;
  auto slash = file.rfind('/');
  bool twin = file.find("@2x", slash == std::string::npos ? 0 : slash) != std::string::npos;
  return scale_ / (twin ? 2.0 : 1.0);
}

std::shared_ptr<TextureRef> Pictures::image(const std::string& path) {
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
    return placeholder();
  }
  bool opaque = d.opaque;
  auto t = std::make_shared<TextureRef>();
  t->tex = d.texture ? d.texture : makeTexture(s);
  t->w = s->w;
  t->h = s->h;
  t->scale = d.scale;
  SDL_FreeSurface(s);
  if (!t->tex) return placeholder();
  ++g_textures;
  // Wholly opaque pictures (backgrounds) are copied without blending: much cheaper in
  // the software renderer.
  SDL_SetTextureBlendMode(t->tex, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  t->opaque = opaque;
  images_[path] = t;
  return t;
}

void Pictures::listPictures(const DisplayObject& o, std::vector<std::string>& paths) const {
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

void Pictures::decodeAhead(const DisplayObject& o) {
  std::vector<std::string> paths;
  listPictures(o, paths);
  int workers = std::min<int>(drawingThreads(8), static_cast<int>(paths.size()));
  if (workers < 2) return;  // decoded one by one as they are made
  std::vector<std::string> files;
  for (const auto& p : paths) files.push_back(pictureFile(p));
  // Largest first, so that one big background does not come last on a thread of its own. The
  // size is the texels a PNG's header names (a smooth sky is a small file but the most work),
  // or the file's bytes.
  std::vector<size_t> order(files.size());
  std::vector<std::uintmax_t> bytes(files.size(), 0);
  for (size_t i = 0; i < files.size(); ++i) {
    order[i] = i;
    if (files[i].empty()) continue;
    unsigned char head[24] = {};
    if (std::FILE* f = std::fopen(files[i].c_str(), "rb")) {
      bool png = std::fread(head, 1, sizeof head, f) == sizeof head && std::memcmp(head, "\x89PNG", 4) == 0;
      std::fclose(f);
      auto be = [&](int at) { return (std::uintmax_t{head[at]} << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
      if (png) bytes[i] = be(16) * be(20) * 4;
    }
    std::error_code ec;
    if (!bytes[i]) bytes[i] = std::filesystem::file_size(files[i], ec);
  }
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return bytes[a] > bytes[b]; });
  std::vector<double> scales;
  for (const auto& f : files) scales.push_back(loadScale(f));
  std::vector<DecodedPicture> out(files.size());
  std::atomic<size_t> next{0};
  // Where the engine draws its own frame, a texture is a surface of SDL's software renderer:
  // each thread also makes its pictures' textures (one at a time: the renderer keeps a list of
  // them), while nothing else uses the renderer. A GPU's textures are made on this thread.
  std::mutex making;
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < order.size();) {
      DecodedPicture d = decodePicture(files[order[i]], scales[order[i]]);
      if (frame_ && d.surface) {
        std::lock_guard<std::mutex> lk(making);
        d.texture = makeTexture(d.surface);
      }
      out[order[i]] = d;
    }
  };
  std::vector<std::thread> pool;
  for (int i = 1; i < workers; ++i) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
  for (size_t i = 0; i < paths.size(); ++i) decoded_[paths[i]] = out[i];
}

void Pictures::dropDecoded() {
  for (auto& [path, d] : decoded_) {
    if (d.texture) SDL_DestroyTexture(d.texture);
    if (d.surface) SDL_FreeSurface(d.surface);
  }
  decoded_.clear();
}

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

void releaseTextureData(SDL_Texture* tex) {
  if (!tex) return;
  delete static_cast<soft::Premultiplied*>(SDL_GetTextureUserData(tex));
  SDL_SetTextureUserData(tex, nullptr);
}

}  // namespace eng
