#include "engine/sdl/renderer.hpp"

#include <nlohmann/json.hpp>

#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <set>

#include "files.hpp"
#include "log.hpp"

namespace eng {

namespace {
std::atomic<long> g_textures{0};
constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;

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
    SDL_DestroyTexture(tex);
    --g_textures;
  }
}

Renderer::Renderer(SDL_Window* window, int pixelW, int pixelH, ContentArea area, std::string assetsDir)
    : window_(window), pw_(pixelW), ph_(pixelH), area_(area), assets_(std::move(assetsDir)) {
  ppu_ = area_.pixelsPerUnit;
  if (window_) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_) SDL_RenderSetLogicalSize(renderer_, pw_, ph_);
  } else {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, pw_, ph_, 32, SDL_PIXELFORMAT_ARGB8888);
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
  white_ = SDL_CreateTextureFromSurface(renderer_, s);
  SDL_FreeSurface(s);
  SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
}

Renderer::~Renderer() {
  images_.clear();
  placeholder_.reset();
  for (TextureRef* t : liveRefs()) {
    if (t->tex) --g_textures;
    t->tex = nullptr;
  }
  for (auto& [k, f] : fonts_) TTF_CloseFont(f);
  if (white_) SDL_DestroyTexture(white_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

const char* Renderer::rendererName() const {
  SDL_RendererInfo info;
  if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) return info.name;
  return "none";
}

std::pair<double, double> Renderer::windowFractionToPixels(double fx, double fy) const {
  if (!window_ || !renderer_) return {fx * pw_, fy * ph_};
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  float lx = 0, ly = 0;
  SDL_RenderWindowToLogical(renderer_, static_cast<int>(fx * ww), static_cast<int>(fy * wh), &lx, &ly);
  return {lx, ly};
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
  placeholder_->tex = SDL_CreateTextureFromSurface(renderer_, s);
  placeholder_->w = 16;
  placeholder_->h = 16;
  placeholder_->placeholder = true;
  SDL_SetTextureScaleMode(placeholder_->tex, SDL_ScaleModeNearest);
  ++g_textures;
  SDL_FreeSurface(s);
  return placeholder_;
}

std::shared_ptr<TextureRef> Renderer::imageTexture(const std::string& path) {
  auto it = images_.find(path);
  if (it != images_.end())
    if (auto t = it->second.lock()) return t;
  std::string full = assets_ + "/" + path;
  std::string chosen = full;
  if (area_.useHiRes()) {
    std::string hi = assets_ + "/" + hiResName(path);
    if (fileExists(hi)) chosen = hi;
  }
  SDL_Surface* s = fileExists(chosen) ? IMG_Load(chosen.c_str()) : nullptr;
  if (!s) {
    if (!warned_[path]) {
      logError("engine::image missing or unreadable: " + path);
      warned_[path] = true;
    }
    return placeholderTexture();
  }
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
  auto t = std::make_shared<TextureRef>();
  t->tex = SDL_CreateTextureFromSurface(renderer_, s);
  t->w = s->w;
  t->h = s->h;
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

std::string Renderer::fontFile(const std::string& name) {
  if (!fontTableLoaded_) {
    fontTableLoaded_ = true;
    std::string why;
    auto j = readJsonFile(assets_ + "/fonts/fonts.json", &why);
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
    std::string p = assets_ + "/fonts/" + it->second;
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
  if (!f && !warned_["font:" + name]) {
    logError("engine::font cannot open a font for " + name);
    warned_["font:" + name] = true;
  }
  // An outlined face is a handle of its own: the outline setting belongs to the handle.
  if (f && outlinePx > 0) TTF_SetFontOutline(f, outlinePx);
  fonts_[key] = f;
  return f;
}

std::pair<double, double> Renderer::measure(const std::string& text, const std::string& fontName,
                                            double size) {
  TTF_Font* f = font(fontName, static_cast<int>(std::lround(size)));
  if (!f) return {0.5 * size * static_cast<double>(text.size()), 1.2 * size};
  int w = 0, h = TTF_FontHeight(f);
  if (!text.empty()) TTF_SizeUTF8(f, text.c_str(), &w, &h);
  return {static_cast<double>(w), static_cast<double>(h)};
}

std::shared_ptr<TextureRef> Renderer::textTexture(const Text& t) {
  int px = static_cast<int>(std::lround(t.fontSize() * ppu_));
  std::string key = t.font() + "|" + std::to_string(px) + "|" + t.text();
  auto& mt = const_cast<Text&>(t);
  if (mt.texture && mt.texture->tex && mt.textureKey == key) return mt.texture;
  mt.texture.reset();
  mt.textureKey = key;
  if (t.text().empty()) return nullptr;
  TTF_Font* f = font(t.font(), px);
  if (!f) return nullptr;
  SDL_Surface* s = TTF_RenderUTF8_Blended(f, t.text().c_str(), SDL_Color{255, 255, 255, 255});
  if (!s) return nullptr;
  auto tr = std::make_shared<TextureRef>();
  tr->tex = SDL_CreateTextureFromSurface(renderer_, s);
  tr->w = s->w;
  tr->h = s->h;
  SDL_FreeSurface(s);
  if (!tr->tex) return nullptr;
  ++g_textures;
  SDL_SetTextureBlendMode(tr->tex, SDL_BLENDMODE_BLEND);
  mt.texture = tr;
  return tr;
}

std::shared_ptr<TextureRef> Renderer::outlineTexture(const Text& t, int outlinePx) {
  int px = static_cast<int>(std::lround(t.fontSize() * ppu_));
  std::string key = t.font() + "|" + std::to_string(px) + "|" + std::to_string(outlinePx) + "|" + t.text();
  auto& mt = const_cast<Text&>(t);
  if (mt.outlineTexture && mt.outlineTexture->tex && mt.outlineKey == key) return mt.outlineTexture;
  mt.outlineTexture.reset();
  mt.outlineKey = key;
  if (t.text().empty()) return nullptr;
  TTF_Font* f = font(t.font(), px, outlinePx);
  if (!f) return nullptr;
  SDL_Surface* s = TTF_RenderUTF8_Blended(f, t.text().c_str(), SDL_Color{255, 255, 255, 255});
  if (!s) return nullptr;
  auto tr = std::make_shared<TextureRef>();
  tr->tex = SDL_CreateTextureFromSurface(renderer_, s);
  tr->w = s->w;
  tr->h = s->h;
  SDL_FreeSurface(s);
  if (!tr->tex) return nullptr;
  ++g_textures;
  SDL_SetTextureBlendMode(tr->tex, SDL_BLENDMODE_BLEND);
  mt.outlineTexture = tr;
  return tr;
}

void Renderer::applyClip(const Clip& c) {
  if (c.on)
    SDL_RenderSetClipRect(renderer_, &c.r);
  else
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void Renderer::drawTexture(SDL_Texture* tex, const SDL_Rect* src, double lx, double ly, double lw,
                           double lh, const Affine& m, Color mod, double alpha) {
  // m maps local content units to pixels. Split it into rotation and axis scales.
  double sy = std::hypot(m.c, m.d);
  if (sy < 1e-9) return;
  double theta = std::atan2(-m.c, m.d);
  double sx = m.a * std::cos(theta) + m.b * std::sin(theta);
  if (std::fabs(sx) < 1e-9) return;
  Point c = m.apply({lx + lw / 2, ly + lh / 2});
  double w = std::fabs(sx) * lw, h = sy * lh;
  // Cull what lies wholly off screen.
  double r = 0.5 * std::hypot(w, h);
  if (c.x + r < 0 || c.y + r < 0 || c.x - r > pw_ || c.y - r > ph_) return;
  SDL_FRect dst{static_cast<float>(c.x - w / 2), static_cast<float>(c.y - h / 2),
                static_cast<float>(w), static_cast<float>(h)};
  SDL_SetTextureColorMod(tex, to8(mod.r), to8(mod.g), to8(mod.b));
  Uint8 a8 = to8(alpha * mod.a);
  SDL_SetTextureAlphaMod(tex, a8);
  if (opaqueHint_) SDL_SetTextureBlendMode(tex, a8 < 255 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  double deg = theta * kRadToDeg;
  bool flip = sx < 0;
  if (tex == white_ && std::fabs(deg) < 1e-6) {
    // Plain rectangles: a fill respects the clip exactly (a stretched 1x1 texture does not).
    SDL_SetRenderDrawColor(renderer_, to8(mod.r), to8(mod.g), to8(mod.b), to8(alpha * mod.a));
    SDL_RenderFillRectF(renderer_, &dst);
    return;
  }
  if (!flip && std::fabs(deg) < 1e-6) {
    SDL_RenderCopyF(renderer_, tex, src, &dst);
  } else {
    SDL_RenderCopyExF(renderer_, tex, src, &dst, deg, nullptr,
                      flip ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
  }
}

void Renderer::drawObject(const DisplayObject& o, const Affine& parentM, double parentAlpha, Clip clip) {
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
  applyClip(clip);
  switch (o.kind()) {
    case ObjectKind::Group: {
      auto& g = static_cast<const Group&>(o);
      for (auto& c : g.children()) drawObject(*c, m, alpha, clip);
      applyClip(clip);
      break;
    }
    case ObjectKind::Image: {
      auto& img = const_cast<Image&>(static_cast<const Image&>(o));
      if (!img.texture || !img.texture->tex) img.texture = imageTexture(img.path());
      if (img.texture) {
        opaqueHint_ = img.texture->opaque;
        drawTexture(img.texture->tex, nullptr, 0, 0, o.width(), o.height(), m, o.tint, alpha);
        opaqueHint_ = false;
      }
      break;
    }
    case ObjectKind::Rect: {
      auto& rc = static_cast<const Rect&>(o);
      if (rc.fill.a > 0) drawTexture(white_, nullptr, 0, 0, o.width(), o.height(), m, rc.fill, alpha);
      break;
    }
    case ObjectKind::Text: {
      auto& t = static_cast<const Text&>(o);
      auto tr = textTexture(t);
      if (!tr) break;
      // The texture was made at pixel size; draw it over the measured box.
      double lw = tr->w / ppu_, lh = tr->h / ppu_;
      Color col{t.color.r * t.tint.r, t.color.g * t.tint.g, t.color.b * t.tint.b, t.color.a};
      int outlinePx = t.outlineWidth > 0 ? std::max(1, static_cast<int>(std::lround(t.outlineWidth * ppu_))) : 0;
      std::shared_ptr<TextureRef> rim = outlinePx ? outlineTexture(t, outlinePx) : nullptr;
      if (t.embossed) {
        double d = t.embossOffset;
        if (rim)
          drawTexture(rim->tex, nullptr, d * 0.5 - outlinePx / ppu_, d - outlinePx / ppu_, rim->w / ppu_,
                      rim->h / ppu_, m, t.shadowColor, alpha);
        else
          drawTexture(tr->tex, nullptr, d * 0.5, d, lw, lh, m, t.shadowColor, alpha);
      }
      // The outlined glyphs are larger by the rim on every side; they sit under the fill.
      if (rim)
        drawTexture(rim->tex, nullptr, -outlinePx / ppu_, -outlinePx / ppu_, rim->w / ppu_, rim->h / ppu_, m,
                    Color{t.outlineColor.r, t.outlineColor.g, t.outlineColor.b, t.outlineColor.a * t.color.a},
                    alpha);
      drawTexture(tr->tex, nullptr, 0, 0, lw, lh, m, col, alpha);
      break;
    }
    case ObjectKind::Sprite: {
      auto& sp = static_cast<const Sprite&>(o);
      auto& sheet = sp.sheet();
      if (!sheet) break;
      if (!sheet->texture || !sheet->texture->tex) sheet->texture = imageTexture(sheet->imagePath);
      int f = sp.sheetFrame();
      if (f < 1 || f > static_cast<int>(sheet->frames.size())) break;
      const SheetFrame& fr = sheet->frames[static_cast<size_t>(f - 1)];
      auto& tex = sheet->texture;
      if (tex->placeholder) {
        drawTexture(tex->tex, nullptr, 0, 0, o.width(), o.height(), m, o.tint, alpha);
        break;
      }
      double k = sheet->contentWidth > 0 ? static_cast<double>(tex->w) / sheet->contentWidth : 1.0;
      SDL_Rect src{static_cast<int>(std::lround(fr.x * k)), static_cast<int>(std::lround(fr.y * k)),
                   static_cast<int>(std::lround(fr.width * k)),
                   static_cast<int>(std::lround(fr.height * k))};
      double lx = fr.trimmed ? fr.sourceX : 0, ly = fr.trimmed ? fr.sourceY : 0;
      drawTexture(tex->tex, &src, lx, ly, fr.width, fr.height, m, o.tint, alpha);
      break;
    }
  }
}

void Renderer::draw(const GroupPtr& stage) {
  if (!renderer_) return;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_RenderClear(renderer_);
  Affine px{ppu_, 0, 0, ppu_, 0, 0};
  if (stage) drawObject(*stage, px, 1.0, Clip{});
  SDL_RenderSetClipRect(renderer_, nullptr);
}

void Renderer::present() {
  if (renderer_ && window_) SDL_RenderPresent(renderer_);
}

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

SDL_Surface* Renderer::renderFrame(const GroupPtr& stage) {
  if (!renderer_) return nullptr;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, pw_, ph_, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  bool ok = false;
  if (surface_) {
    draw(stage);
    ok = SDL_BlitSurface(surface_, nullptr, out, nullptr) == 0;
  } else {
    // Draw the frame into a texture of the device's pixel size and read that back, so the
    // window's letterbox and logical size play no part.
    SDL_Texture* target = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_TARGET, pw_, ph_);
    if (target) {
      SDL_RenderSetLogicalSize(renderer_, 0, 0);
      SDL_SetRenderTarget(renderer_, target);
      SDL_RenderSetViewport(renderer_, nullptr);
      draw(stage);
      ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, out->pixels, out->pitch) == 0;
      SDL_SetRenderTarget(renderer_, nullptr);
      SDL_RenderSetLogicalSize(renderer_, pw_, ph_);
      SDL_DestroyTexture(target);
    }
  }
  if (!ok) {
    SDL_FreeSurface(out);
    return nullptr;
  }
  return out;
}

}  // namespace eng
