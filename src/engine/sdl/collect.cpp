// The renderer's walk of the display tree: every visible picture, text, rectangle and sprite
// frame becomes an item of the frame's draw list (engine/draw_list), in drawing order, with its
// transform, tint, alpha and clip; and the preloading of a tree's pictures and texts.
#include "engine/sdl/renderer.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace eng {

namespace {
PixelRect pixelRect(const SDL_Rect& r) { return PixelRect{r.x, r.y, r.w, r.h}; }
}  // namespace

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
      if (img.texture && !img.texture->placeholder) {
        size_t before = next_.size();
        addItem(img.texture->tex, img.texture->w, img.texture->h, nullptr, 0, 0, o.width(), o.height(), m,
                o.tint, alpha, img.texture->opaque, clip);
        if (surface_ && next_.size() > before) settleScaled(img.texture, next_.back());
      }
      break;
    }
    case ObjectKind::Rect: {
      auto& rc = static_cast<const Rect&>(o);
      if (rc.fill.a > 0) addItem(nullptr, 1, 1, nullptr, 0, 0, o.width(), o.height(), m, rc.fill, alpha, false, clip);
      break;
    }
    case ObjectKind::Text: {
      auto& t = static_cast<const Text&>(o);
      auto tr = texts_.fill(t);
      if (!tr) break;
      // The texture was made at pixel size; draw it over the measured box.
      double lw = tr->w / scale_, lh = tr->h / scale_;
      Color col{t.color.r * t.tint.r, t.color.g * t.tint.g, t.color.b * t.tint.b, t.color.a};
      int outlinePx = t.outlineWidth > 0 ? std::max(1, static_cast<int>(std::lround(t.outlineWidth * scale_))) : 0;
      std::shared_ptr<TextureRef> rim = outlinePx ? texts_.outline(t, outlinePx) : nullptr;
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
  pictures_.decodeAhead(o);
  preloadTree(o);
  pictures_.dropDecoded();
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
      texts_.fill(static_cast<const Text&>(o));
      break;
    case ObjectKind::Rect:
      break;
  }
}

void Renderer::settleScaled(const std::shared_ptr<TextureRef>& tex, DrawItem& it) {
  if (it.quad || it.hasSrc || it.opaque || !it.tex || it.a != 255 || it.r != 255 || it.g != 255 || it.b != 255) return;
  float w = it.p[2].x - it.p[0].x, h = it.p[2].y - it.p[0].y;
  int W = static_cast<int>(std::lround(w)), H = static_cast<int>(std::lround(h));
  if (W < 1 || H < 1 || (std::fabs(w - it.tw) < 0.5f && std::fabs(h - it.th) < 0.5f)) return;
  // Small pictures only: filtering a large one afresh at each size it stays at for two frames
  // (a glow swelling slowly) would cost more than drawing it filtered.
  if (static_cast<long>(W) * H * 16 > static_cast<long>(surface_->w) * surface_->h) return;
  if (!live_) {
    // A capture or a whole draw between frames uses the copies of the frame on screen and
    // changes nothing, so that two of them in a row give the same pixels.
    auto found = scaledCopies_.find({tex.get(), W, H});
    if (found == scaledCopies_.end()) return;
    const ScaledCopy& k = found->second;
    if (!k.copy || !k.copy->tex || k.usedAt < frameNo_ || k.from.lock() != tex || k.fromTex != tex->tex) return;
    placeCopy(it, *k.copy);
    return;
  }
  ScaledCopy& c = scaledCopies_[{tex.get(), W, H}];
  bool sameSource = c.from.lock() == tex && c.fromTex == tex->tex;
  bool steady = sameSource && c.usedAt >= frameNo_ - 1;  // asked for in the frame before too
  if (!sameSource || (c.copy && !c.copy->tex)) c = ScaledCopy{tex, tex->tex, nullptr, 0};
  c.usedAt = frameNo_;
  if (!c.copy) {
    if (!steady) return;  // a size seen once (a picture swelling) is filtered where it stands
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(tex->tex, nullptr, &pixels, &pitch) != 0) return;
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(pixels, it.tw, it.th, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* to = from ? resampledTo(from, W, H, false) : nullptr;
    if (from) SDL_FreeSurface(from);
    SDL_UnlockTexture(tex->tex);
    if (!to) return;
    c.copy = pictures_.texture(to);
    SDL_FreeSurface(to);
    if (!c.copy) return;
  }
  placeCopy(it, *c.copy);
}

void Renderer::placeCopy(DrawItem& it, const TextureRef& copy) {
  const int W = copy.w, H = copy.h;
  // Its own size at the nearest whole pixel: a move of under a pixel changes nothing drawn.
  float x = std::round(it.p[0].x), y = std::round(it.p[0].y);
  it.tex = copy.tex;
  it.tw = W;
  it.th = H;
  it.p[0] = {x, y};
  it.p[1] = {x + W, y};
  it.p[2] = {x + W, y + H};
  it.p[3] = {x, y + H};
  it.snapped = true;
  PixelRect box{static_cast<int>(x), static_cast<int>(y), W, H}, screen{0, 0, surface_->w, surface_->h};
  if (!intersectRects(box, screen, box) || (it.clipOn && !intersectRects(box, it.clip, box))) box = PixelRect{0, 0, 0, 0};
  it.box = box;
}

void Renderer::collectFrame(const GroupPtr& stage) {
  // Between frames only: the textures of a frame being collected stay whole.
  followLanguage();
  if (live_) {
    ++frameNo_;
    for (auto i = scaledCopies_.begin(); i != scaledCopies_.end();)  // not drawn for a while
      i = i->second.usedAt < frameNo_ - 120 ? scaledCopies_.erase(i) : std::next(i);
  }
  next_.clear();
  Affine px{scale_, 0, 0, scale_, 0, 0};
  if (stage) collect(*stage, px, 1.0, Clip{});
}

}  // namespace eng
