#pragma once
// A frame as a list of draw commands in output pixels, collected from the display list, and how
// two such frames differ (what a frame that redraws only what changed must draw again).
// The commands name textures only as the drawing backend's handles.
#include <vector>

#include "engine/display.hpp"
#include "engine/types.hpp"

namespace eng {

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
};
struct PixelPoint {
  float x = 0, y = 0;
};

// Rectangles with no area meet nothing. `out` may be one of the inputs; on false it holds
// what is left of the overlap (as the backend's own rectangle functions give it).
bool intersectRects(const PixelRect& a, const PixelRect& b, PixelRect& out);
bool rectsOverlap(const PixelRect& a, const PixelRect& b);
PixelRect uniteRects(const PixelRect& a, const PixelRect& b);  // the box round both
inline long rectArea(const PixelRect& r) { return static_cast<long>(r.w) * r.h; }

// One draw command of a frame, in output pixels: a plain copy (axis-aligned, p[0] top-left and
// p[2] bottom-right) or a textured quad (p in order top-left, top-right, bottom-right,
// bottom-left of the picture). tex == nullptr fills with the colour.
struct DrawItem {
  void* tex = nullptr;  // the backend's texture
  bool quad = false, hasSrc = false, opaque = false, blendNone = false, clipOn = false;
  PixelRect src{0, 0, 0, 0};
  PixelPoint p[4]{};
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  int tw = 0, th = 0;  // the texture's size
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  PixelRect clip{0, 0, 0, 0};
  PixelRect box{0, 0, 0, 0};  // the pixels it may touch
  bool snapped = false;  // placed at the nearest whole pixel: a move of one pixel stands for less
  bool sameAs(const DrawItem& o) const;
  bool sameLook(const DrawItem& o) const;  // equal but for where it is
  double moveFrom(const DrawItem& o) const;  // the largest corner move, in pixels
};

// The clip a masked group puts on what it holds, in output pixels.
struct DrawClip {
  bool on = false;
  PixelRect r{0, 0, 0, 0};
};

// Appends the command that draws a texture of texW x texH texels (its src part, or all of it
// with src == nullptr; tex == nullptr: a fill of the colour) over the local rectangle lx, ly,
// lw, lh, which m maps to output pixels, on a frame of frameW x frameH pixels. What lies wholly
// off the frame or outside the clip, has no area or is wholly clear adds nothing.
void addDrawItem(std::vector<DrawItem>& list, int frameW, int frameH, void* tex, int texW, int texH,
                 const PixelRect* src, double lx, double ly, double lw, double lh, const Affine& m, Color mod,
                 double alpha, bool opaque, const DrawClip& clip);

// What changed from the frame `shown` to `next`, lists of one length, item by item.
struct FrameDiff {
  std::vector<PixelRect> dirty;  // the regions to draw again (nearby ones joined)
  bool full = false;             // more regions than are worth it, or most of the frame
  bool onlySlow = true;          // every change a move of under slowPx a frame over `frames`
};
FrameDiff compareFrames(const std::vector<DrawItem>& next, const std::vector<DrawItem>& shown, double slowPx,
                        int frames, int frameW, int frameH);

}  // namespace eng
