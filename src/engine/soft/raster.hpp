#pragma once
// The engine's own drawing of software frames, on plain 0xAARRGGBB buffers: turned, scaled,
// mirrored, faded and tinted pictures sampled bilinearly from premultiplied texels and laid
// over the frame, several rows at a time on a few threads.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/draw_list.hpp"

namespace eng::soft {

// A frame's pixels: h rows of w pixels, `pitch` bytes apart.
struct Frame {
  void* pixels = nullptr;
  int pitch = 0, w = 0, h = 0;
};

// A picture's texels with each colour already times its alpha, made once per texture at its
// first turned draw and kept with the texture.
// With them, for every texel, how far (in texels, either way along x or y, at most 255) the
// nearest one that is not wholly clear lies: a turned picture's clear parts are stepped over
// several pixels at a time instead of being sampled pixel by pixel.
struct Premultiplied {
  std::vector<std::uint32_t> px;
  std::vector<std::uint8_t> clearFor;
  int w = 0, h = 0;
};
// From w x h straight-alpha texels, rows `pitch` bytes apart.
std::unique_ptr<Premultiplied> premultiply(const void* pixels, int pitch, int w, int h);

// Everything a turned picture's rows need, worked out once on the drawing thread.
struct QuadJob {
  const std::uint32_t* src = nullptr;  // premultiplied texels (null: a plain rectangle of the tint)
  const std::uint8_t* clearFor = nullptr;
  int stride = 0;
  int rx0 = 0, rx1 = 0, ry0 = 0, ry1 = 0;  // the picture's texels
  double su0 = 0, sv0 = 0, du = 0, dv = 0, isx = 0, isy = 0, itx = 0, ity = 0, p0x = 0, p0y = 0;
  PixelRect area{0, 0, 0, 0};
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  std::uint8_t mod[4]{};  // tint and alpha per channel (B, G, R, A), colours already times the alpha
  bool blend = true;
};

// The job of a quad item (tex: the item's texels, null for a fill) within the clip (or none)
// on a frame of frameW x frameH pixels; false when it draws nothing.
bool prepareQuad(const DrawItem& it, const Premultiplied* tex, const PixelRect* clip, int frameW, int frameH,
                 QuadJob& job);

// An axis-aligned item that is faded or tinted (as a quad at whole pixels, as a plain copy
// places it), or a see-through picture drawn scaled (as a filtered quad where it stands).
// False for what a plain copy draws as well.
bool flatAsQuad(const DrawItem& it, DrawItem& out);

// One output pixel: the four premultiplied texels around the sample point (c[0], c[1] above,
// c[2], c[3] below) mixed bilinearly with 7-bit weights, tinted by mod (B, G, R, A), and laid
// over d (source over) when `blend`, else opaque. Two ways that give the same pixel: plain
// integers, and SSE2 where the processor has it (the one drawing uses).
std::uint32_t blendTexelScalar(const std::uint32_t c[4], int wx, int wy, const std::uint8_t mod[4], bool blend,
                               std::uint32_t d);
#if defined(__SSE2__)
std::uint32_t blendTexelSse2(const std::uint32_t c[4], int wx, int wy, const std::uint8_t mod[4], bool blend,
                             std::uint32_t d);
#endif

// A row of w straight-alpha texels laid over the frame's pixels, in the integer steps of SDL's
// software blend copy (the same pixels as a plain see-through copy drawn by SDL): clear texels
// leave the pixel, opaque ones replace it. blendRow takes eight pixels at a time where the
// processor has AVX2; blendRowScalar is the plain way, which it equals.
void blendRow(std::uint32_t* dst, const std::uint32_t* src, int w);
void blendRowScalar(std::uint32_t* dst, const std::uint32_t* src, int w);

class RowBands;

// Draws batches of quad jobs into a frame.
class Rasteriser {
 public:
  // `threads` says how many may draw (the calling one included), asked at the first batch
  // large enough to share out; 1 draws on the calling thread.
  explicit Rasteriser(std::function<int()> threads);
  ~Rasteriser();
  Rasteriser(const Rasteriser&) = delete;
  Rasteriser& operator=(const Rasteriser&) = delete;
  // Draws the jobs in order over the frame (each pixel gets them in their order) and empties
  // the list. `reference`: every pixel sampled on one thread, without the shortcuts over clear
  // and solid parts or eight pixels at a time (tests: the shortcuts give the same pixels).
  void draw(const Frame& frame, std::vector<QuadJob>& jobs, bool reference);
  // One job's rows from yFrom up to yTo.
  static void rasterQuad(const Frame& frame, const QuadJob& job, int yFrom, int yTo, bool reference);

 private:
  std::function<int()> threads_;
  std::unique_ptr<RowBands> bands_;
};

}  // namespace eng::soft
