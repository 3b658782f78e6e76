/*
 * Builds a frame's draw commands and works out which pixels differ between two frames. addDrawItem
 * maps a local rectangle to output pixels, drops it when nothing of it can show, and stores with
 * the command a box cut to the frame and the clip. compareFrames pairs the commands of two lists
 * by position and gathers the old and new boxes of those that changed into a few joined regions.
 */
#include "engine/draw_list.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// Clamping first keeps the cast in range, and the added 0.5 rounds to the nearest step: 0.5 gives
// 128.
std::uint8_t to8(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); }
bool empty(const PixelRect& r) { return r.w <= 0 || r.h <= 0; }
}  // namespace

bool intersectRects(const PixelRect& a, const PixelRect& b, PixelRect& out) {
  if (empty(a) || empty(b)) {
    out.w = out.h = 0;
    return false;
  }
  // The edges are read into locals before out is written, because out may be a or b. Spans 0..10
  // and 15..20 give a width of -5, which empty() reports as no overlap.
  int x0 = std::max(a.x, b.x), x1 = std::min(a.x + a.w, b.x + b.w);
  int y0 = std::max(a.y, b.y), y1 = std::min(a.y + a.h, b.y + b.h);
  out = PixelRect{x0, y0, x1 - x0, y1 - y0};
  return !empty(out);
}

bool rectsOverlap(const PixelRect& a, const PixelRect& b) {
  if (empty(a) || empty(b)) return false;
  // The strict comparison means rectangles that just share an edge, such as 0..10 and 10..20, do
  // not overlap.
  return std::max(a.x, b.x) < std::min(a.x + a.w, b.x + b.w) && std::max(a.y, b.y) < std::min(a.y + a.h, b.y + b.h);
}

PixelRect uniteRects(const PixelRect& a, const PixelRect& b) {
  if (empty(a)) return empty(b) ? PixelRect{} : b;
  if (empty(b)) return a;
  int x0 = std::min(a.x, b.x), x1 = std::max(a.x + a.w, b.x + b.w);
  int y0 = std::min(a.y, b.y), y1 = std::max(a.y + a.h, b.y + b.h);
  return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

bool DrawItem::sameAs(const DrawItem& o) const {
  if (tex != o.tex || quad != o.quad || r != o.r || g != o.g || b != o.b || a != o.a ||
      blendNone != o.blendNone || clipOn != o.clipOn || u0 != o.u0 || v0 != o.v0 || u1 != o.u1 ||
      v1 != o.v1 || hasSrc != o.hasSrc)
    return false;
  if (hasSrc && (src.x != o.src.x || src.y != o.src.y || src.w != o.src.w || src.h != o.src.h)) return false;
  // The clip counts only when it is on: addDrawItem stores clip.r either way, and a leftover value
  // must not mark an item as changed.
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

// Measured per axis, not as a distance: a corner that went 3 across and 4 down counts as 4.
double DrawItem::moveFrom(const DrawItem& o) const {
  double d = 0;
  for (int i = 0; i < 4; ++i)
    d = std::max({d, std::fabs(double(p[i].x) - o.p[i].x), std::fabs(double(p[i].y) - o.p[i].y)});
  return d;
}

void addDrawItem(std::vector<DrawItem>& list, int frameW, int frameH, void* tex, int texW, int texH,
                 const PixelRect* src, double lx, double ly, double lw, double lh, const Affine& m, Color mod,
                 double alpha, bool opaque, const DrawClip& clip) {
  // m maps local content units to output pixels.
  Point c0 = m.apply({lx, ly}), c1 = m.apply({lx + lw, ly}), c2 = m.apply({lx + lw, ly + lh}),
        c3 = m.apply({lx, ly + lh});
  double x0 = std::min({c0.x, c1.x, c2.x, c3.x}), x1 = std::max({c0.x, c1.x, c2.x, c3.x});
  double y0 = std::min({c0.y, c1.y, c2.y, c3.y}), y1 = std::max({c0.y, c1.y, c2.y, c3.y});
  // Cull what lies wholly off screen, and what has no area.
  if (x1 < 0 || y1 < 0 || x0 > frameW || y0 > frameH) return;
  if (x1 - x0 < 1e-6 || y1 - y0 < 1e-6) return;
  DrawItem it;
  it.tex = tex;
  it.r = to8(mod.r);
  it.g = to8(mod.g);
  it.b = to8(mod.b);
  it.a = to8(alpha * mod.a);
  if (it.a == 0) return;
  it.opaque = opaque;
  // With an opaque picture at full alpha nothing below shows through, so blending can be left off;
  // at alpha 254 it is still needed.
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
  // Quads take their source as fractions of the texture: x 64 and width 32 in a 256 wide texture
  // give u0 = 0.25 and u1 = 0.375.
  if (it.quad && tex && texW > 0 && texH > 0) {
    PixelRect s = src ? *src : PixelRect{0, 0, texW, texH};
    it.u0 = static_cast<float>(s.x) / texW;
    it.v0 = static_cast<float>(s.y) / texH;
    it.u1 = static_cast<float>(s.x + s.w) / texW;
    it.v1 = static_cast<float>(s.y + s.h) / texH;
  }
  it.clipOn = clip.on;
  it.clip = clip.r;
  // The pixels it may touch, with a pixel of margin for filtering.
  PixelRect box{static_cast<int>(std::floor(x0)) - 1, static_cast<int>(std::floor(y0)) - 1,
                static_cast<int>(std::ceil(x1) - std::floor(x0)) + 2,
                static_cast<int>(std::ceil(y1) - std::floor(y0)) + 2};
  PixelRect screen{0, 0, frameW, frameH};
  PixelRect out{0, 0, 0, 0};
  if (!intersectRects(box, screen, out)) return;
  if (clip.on) {
    PixelRect c = out;
    if (!intersectRects(c, clip.r, out)) return;
  }
  it.box = out;
  list.push_back(it);
}

namespace {
// Adds r to a short list of regions, joining it with any it overlaps or nearly touches.
void addRegion(std::vector<PixelRect>& list, PixelRect r) {
  // Starts over after each join, since the grown region may now reach one already passed over.
  // With 0..10 and 30..40 listed, adding 12..25 makes 0..25 and then 0..40. Each join removes an
  // entry, so the loop ends.
  for (;;) {
    bool joined = false;
    for (size_t i = 0; i < list.size(); ++i) {
      PixelRect grown{list[i].x - 8, list[i].y - 8, list[i].w + 16, list[i].h + 16};
      if (rectsOverlap(grown, r)) {
        r = uniteRects(list[i], r);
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

FrameDiff compareFrames(const std::vector<DrawItem>& next, const std::vector<DrawItem>& shown, double slowPx,
                        int frames, int frameW, int frameH) {
  FrameDiff d;
  long dirtyArea = 0;
  for (size_t i = 0; i < next.size() && i < shown.size(); ++i) {
    const DrawItem& n = next[i];
    const DrawItem& o = shown[i];
    if (n.sameAs(o)) continue;
    // With slowPx 0.25 over 2 frames, a move of 0.5 pixels clears onlySlow, or 1.5 pixels for a
    // snapped item.
    double move = n.moveFrom(o);
    // A picture placed at whole pixels shows a slow move a pixel at a time: its rounding may
    // add up to a pixel to what it moved.
    if (!n.sameLook(o) || move >= slowPx * frames + (n.snapped ? 1.0 : 0.0)) d.onlySlow = false;
    if (d.dirty.size() < 32) {
      // The old place must be redrawn as well as the new one, to bring back what the item covered.
      addRegion(d.dirty, o.box);
      addRegion(d.dirty, n.box);
    } else {
      d.full = true;
    }
  }
  for (auto& r : d.dirty) dirtyArea += rectArea(r);
  // More than 60% of the frame counts as all of it. Joined regions do not overlap, so the sum
  // counts no pixel twice.
  if (dirtyArea * 10 > static_cast<long>(frameW) * frameH * 6) d.full = true;
  return d;
}

}  // namespace eng
