#include "engine/sdl/renderer.hpp"
#include "engine/gl_probe.hpp"
#include "engine/locale.hpp"
#include "engine/soft/raster.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "engine/log.hpp"

namespace eng {

namespace {
SDL_Rect sdlRect(const PixelRect& r) { return SDL_Rect{r.x, r.y, r.w, r.h}; }
PixelRect pixelRect(const SDL_Rect& r) { return PixelRect{r.x, r.y, r.w, r.h}; }
SDL_Texture* sdlTexture(const DrawItem& it) { return static_cast<SDL_Texture*>(it.tex); }
}  // namespace

Renderer::Renderer(SDL_Window* window, int pixelW, int pixelH, ContentArea area, std::string assetsDir,
                   bool keepsFrame)
    : window_(window),
      pw_(pixelW),
      ph_(pixelH),
      area_(area),
      pictures_(renderer_, surface_, scale_, assetsDir, area.useHiRes()),
      texts_(pictures_, scale_, assetsDir),
      keepsFrame_(keepsFrame) {
  ppu_ = area_.pixelsPerUnit;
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
  white_ = pictures_.makeTexture(s);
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
  pictures_.useHiRes(scale_ >= 1.5);
}

void Renderer::followLanguage() {
  if (language_ == locale().generation()) return;
  language_ = locale().generation();
  // Pictures with words, and the faces of the texts, may be the language's own: every
  // picture and text is made again on its next draw.
  pictures_.newLanguage();
  texts_.reset();
  // A new texture may take a dropped one's address: the next frame is drawn whole.
  needFull_ = true;
}

void Renderer::makeSoftwareFrame() {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  fitWindow(std::max(1, w), std::max(1, h));
  if (renderer_) {
    // Textures belong to the renderer they were made with: they are made again on use.
    pictures_.disownTextures();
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
    white_ = pictures_.makeTexture(s);
    SDL_FreeSurface(s);
    SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
  }
  needFull_ = true;
}

Renderer::~Renderer() {
  pictures_.dropDecoded();
  pictures_.disownTextures();
  raster_.reset();
  texts_.reset();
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

long Renderer::liveTextures() const { return pictures_.liveTextures(); }

std::shared_ptr<TextureRef> Renderer::imageTexture(const std::string& path) { return pictures_.image(path); }

std::pair<double, double> Renderer::measure(const std::string& text, const std::string& fontName,
                                            double size) {
  followLanguage();
  return texts_.measure(text, fontName, size);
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
  live_ = true;
  collectFrame(stage);
  live_ = false;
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
  if (!keepsFrame_) {
    // The page redraws every frame onto its canvas (which the page scales): no frame kept.
    if (w != winW_ || h != winH_) fitWindow(w, h);
    return;
  }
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

}  // namespace eng
