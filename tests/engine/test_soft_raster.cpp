// The software frame's one-pixel blend: the plain-integer way (processors without SSE2) gives
// exactly the pixel of the SSE2 way that the drawing uses, texel mix, tint and source over.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>

#include "engine/soft/raster.hpp"

using namespace eng::soft;

namespace {

std::uint32_t premultiplied(std::uint32_t straight) {
  unsigned a = straight >> 24;
  auto times = [a](unsigned v) { unsigned x = v * a + 128; return (x + (x >> 8)) >> 8; };
  return (a << 24) | (times((straight >> 16) & 0xFF) << 16) | (times((straight >> 8) & 0xFF) << 8) |
         times(straight & 0xFF);
}

struct Case {
  std::uint32_t c[4];
  int wx, wy;
  std::uint8_t mod[4];
  std::uint32_t d;
};

std::string describe(const Case& k, bool blend) {
  std::ostringstream o;
  o << std::hex << "texels " << k.c[0] << " " << k.c[1] << " " << k.c[2] << " " << k.c[3] << std::dec << " weights "
    << k.wx << "," << k.wy << " tint " << int(k.mod[0]) << " " << int(k.mod[1]) << " " << int(k.mod[2]) << " "
    << int(k.mod[3]) << std::hex << " over " << k.d << (blend ? " blended" : " opaque");
  return o.str();
}

}  // namespace

TEST(SoftRaster, PlainIntegerBlendGivesTheSse2Pixel) {
#if !defined(__SSE2__)
  GTEST_SKIP() << "no SSE2 on this processor: the plain-integer way is the only one";
#else
  const std::uint8_t plain[4] = {255, 255, 255, 255}, clear[4] = {0, 0, 0, 0}, half[4] = {64, 100, 128, 128};
  std::vector<Case> cases = {
      // Extremes of the weights and of the texels: clear, opaque, white and black corners.
      {{0, 0, 0, 0}, 0, 0, {255, 255, 255, 255}, 0xFF123456u},
      {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, 127, 127, {255, 255, 255, 255}, 0xFF000000u},
      {{0xFFFFFFFFu, 0, 0, 0xFF000000u}, 127, 0, {255, 255, 255, 255}, 0xFFFFFFFFu},
      {{0, 0xFFFFFFFFu, 0xFF000000u, 0}, 0, 127, {255, 255, 255, 255}, 0x80FF00FFu},
      {{0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0x80808080u}, 64, 64, {255, 255, 255, 255}, 0xFF204060u},
      // A half-clear edge under a faded tint, over a see-through frame pixel.
      {{0x80400000u, 0x00000000u, 0xFF00FF00u, 0x7F7F7F7Fu}, 1, 126, {64, 100, 128, 128}, 0x40FFFFFFu},
  };
  for (const auto* m : {plain, clear, half}) {
    Case k{{0xFFFF8000u, 0x80402010u, 0x01010101u, 0xFEFEFEFEu}, 93, 17, {m[0], m[1], m[2], m[3]}, 0xFFABCDEFu};
    cases.push_back(k);
  }
  // And many random ones: premultiplied texels (as the drawing keeps them), any tint and frame.
  std::mt19937 rnd(20261226);
  auto u8 = [&] { return static_cast<std::uint8_t>(rnd() & 0xFF); };
  for (int i = 0; i < 50000; ++i) {
    Case k{};
    for (auto& t : k.c) {
      std::uint32_t s = rnd();
      switch (rnd() % 4) {  // clear, opaque and see-through texels in every mix
        case 0: s = 0; break;
        case 1: s |= 0xFF000000u; break;
        default: break;
      }
      t = premultiplied(s);
    }
    k.wx = static_cast<int>(rnd() % 128);
    k.wy = static_cast<int>(rnd() % 128);
    std::uint8_t r = u8(), g = u8(), b = u8(), a = (rnd() % 3 == 0) ? 255 : u8();
    k.mod[0] = static_cast<std::uint8_t>((b * a + 127) / 255);  // as a tint reaches the blend
    k.mod[1] = static_cast<std::uint8_t>((g * a + 127) / 255);
    k.mod[2] = static_cast<std::uint8_t>((r * a + 127) / 255);
    k.mod[3] = a;
    k.d = rnd();
    cases.push_back(k);
  }
  int wrong = 0;
  for (const Case& k : cases)
    for (bool blend : {true, false}) {
      std::uint32_t scalar = blendTexelScalar(k.c, k.wx, k.wy, k.mod, blend, k.d);
      std::uint32_t sse2 = blendTexelSse2(k.c, k.wx, k.wy, k.mod, blend, k.d);
      if (scalar != sse2 && wrong++ < 5)
        ADD_FAILURE() << describe(k, blend) << ": " << std::hex << scalar << " plain, " << sse2 << " SSE2";
    }
  EXPECT_EQ(wrong, 0) << "of " << 2 * cases.size() << " pixels";
#endif
}

// A see-through copy's row: eight pixels at a time (where the processor has AVX2) gives the
// plain way's pixels, whatever the row's length, for clear, opaque and see-through texels.
TEST(SoftRaster, SeeThroughRowsGiveThePlainWaysPixels) {
  std::mt19937 rnd(7);
  for (int w : {1, 7, 8, 9, 24, 61, 300}) {
    std::vector<std::uint32_t> src(static_cast<size_t>(w)), dst(static_cast<size_t>(w));
    for (int i = 0; i < w; ++i) {
      std::uint32_t s = rnd();
      switch (rnd() % 4) {
        case 0: s &= 0x00FFFFFFu; break;  // clear (its colour bytes still set)
        case 1: s |= 0xFF000000u; break;
        default: break;
      }
      if (w == 24 && i < 8) s &= 0x00FFFFFFu;               // a run of eight clear texels
      if (w == 24 && i >= 16) s |= 0xFF000000u;             // and of eight opaque ones
      if (i == w - 1) s = (s & 0x00FFFFFFu) | 0x80000000u;  // at least one see-through
      src[static_cast<size_t>(i)] = s;
      dst[static_cast<size_t>(i)] = rnd();
    }
    std::vector<std::uint32_t> fast = dst, plain = dst;
    blendRow(fast.data(), src.data(), w);
    blendRowScalar(plain.data(), src.data(), w);
    EXPECT_EQ(fast, plain) << w << " pixels";
    EXPECT_NE(plain, dst) << w << " pixels: nothing drawn";
  }
}
