#include "engine/soft/raster.hpp"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace eng::soft {

using Uint8 = std::uint8_t;
using Uint32 = std::uint32_t;
using Uint64 = std::uint64_t;

// Runs a function over bands of rows on a few threads of its own and the calling one. Every
// row belongs to one band and each band draws its rows in order, so the picture does not
// depend on the number of threads.
class RowBands {
 public:
  explicit RowBands(int n) {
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

namespace {
inline unsigned div255(unsigned x) {  // x / 255, rounded, for x up to 255 * 255
  x += 128;
  return (x + (x >> 8)) >> 8;
}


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

}  // namespace

std::unique_ptr<Premultiplied> premultiply(const void* pixels, int pitch, int w, int h) {
  auto p = std::make_unique<Premultiplied>();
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
  measureClear(*p);
  return p;
}

namespace {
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
  return blendTexelScalar(c, wx, wy, mod, blend, d);
}
#endif

// Pixels along a row per texel of clear distance, when the sample moves (dfx, dfy) texels a
// pixel (16.16): at most (far - 2) * 65536 / max(|dfx|, |dfy|), taken a little short so that
// rounding never steps onto a pixel that reads a texel that is not clear (a step short of the
// exact one only samples one clear pixel more). A multiplication instead of a 64-bit division.
inline double clearStepsPerTexel(long long dfx, long long dfy) {
  return 65536.0 * (1.0 - 1e-9) / static_cast<double>(std::max({std::llabs(dfx), std::llabs(dfy), 1LL}));
}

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

// The texel pairs at a, b, c and d (each a texel and its right neighbour) in one register.
TF_AVX2_FN __m256i texelPairs(const Uint32* src, int a, int b, int c, int d) {
  auto two = [src](int i, int j) {
    return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i))),
                                         reinterpret_cast<const double*>(src + j)));
  };
  return _mm256_inserti128_si256(_mm256_castsi128_si256(two(a, b)), two(c, d), 1);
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
  const double perTexel = clearStepsPerTexel(dfx, dfy);
  while (k <= k1) {
    int x0 = static_cast<int>(fx >> 16), y0 = static_cast<int>(fy >> 16);
    if (x0 >= q.rx0 && x0 + 1 <= q.rx1 && y0 >= q.ry0 && y0 + 1 <= q.ry1) {
      if (int far = q.clearFor[static_cast<size_t>(y0) * q.stride + x0]; far >= 2) {
        long long skip = static_cast<long long>((far - 2) * perTexel) + 1;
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
      // Pixels 0, 1, 4, 5 in one register and 2, 3, 6, 7 in the other: taking the even and the
      // odd texels of both gives the corners of pixels 0 to 7 in order. Each pair goes straight
      // from the picture into its register half.
      const Uint32* src = q.src;
      const int below = q.stride;
      __m256i ta = texelPairs(src, idx[0], idx[1], idx[4], idx[5]), tb = texelPairs(src, idx[2], idx[3], idx[6], idx[7]);
      __m256i ba = texelPairs(src, idx[0] + below, idx[1] + below, idx[4] + below, idx[5] + below);
      __m256i bb = texelPairs(src, idx[2] + below, idx[3] + below, idx[6] + below, idx[7] + below);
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

// A row of a picture laid at whole pixels and its own size (a fading or tinted copy): every
// sample falls on one texel with no weight on its neighbours, so the bilinear mix is that texel
// and eight pixels are read straight from the picture's row. The same integer steps as
// mixQuad with zero weights: tint, then source over; a clear texel leaves the pixel.
TF_AVX2_FN __m256i tintedOver(__m256i c, __m256i d, __m256i mod, bool plainMod) {
  __m256i p = plainMod ? c : div255x16(_mm256_mullo_epi16(c, mod));
  __m256i pa = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(p, 0xFF), 0xFF);
  return _mm256_add_epi16(p, div255x16(_mm256_mullo_epi16(d, _mm256_sub_epi16(_mm256_set1_epi16(255), pa))));
}
__attribute__((target("avx2"))) void tintedRowAvx2(Uint32* row, const Uint32* src, int n, const Uint8 m[4]) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i mod = _mm256_set1_epi64x(static_cast<long long>(
      (Uint64{m[3]} << 48) | (Uint64{m[2]} << 32) | (Uint64{m[1]} << 16) | Uint64{m[0]}));
  const bool plainMod = m[0] == 255 && m[1] == 255 && m[2] == 255 && m[3] == 255;
  int i = 0;
  for (; i < n; i += 8) {
    const int left = n - i;
    __m256i live = left >= 8 ? _mm256_set1_epi32(-1)
                             : _mm256_cmpgt_epi32(_mm256_set1_epi32(left), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    __m256i c = left >= 8 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i))
                          : _mm256_maskload_epi32(reinterpret_cast<const int*>(src + i), live);
    if (_mm256_testz_si256(c, c)) continue;
    __m256i d = left >= 8 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i))
                          : _mm256_maskload_epi32(reinterpret_cast<const int*>(row + i), live);
    __m256i lo = tintedOver(_mm256_unpacklo_epi8(c, zero), _mm256_unpacklo_epi8(d, zero), mod, plainMod);
    __m256i hi = tintedOver(_mm256_unpackhi_epi8(c, zero), _mm256_unpackhi_epi8(d, zero), mod, plainMod);
    __m256i out = _mm256_blendv_epi8(_mm256_packus_epi16(lo, hi), d, _mm256_cmpeq_epi32(c, zero));
    if (left >= 8)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), out);
    else
      _mm256_maskstore_epi32(reinterpret_cast<int*>(row + i), live, out);
  }
}
#endif
}  // namespace

// The same pixel with plain integers: the drawing on processors without SSE2.
Uint32 blendTexelScalar(const Uint32 c[4], int wx, int wy, const Uint8 mod[4], bool blend, Uint32 d) {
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

#if defined(__SSE2__)
Uint32 blendTexelSse2(const Uint32 c[4], int wx, int wy, const Uint8 mod[4], bool blend, Uint32 d) {
  return blendTexel(c, wx, wy, _mm_set_epi16(0, 0, 0, 0, mod[3], mod[2], mod[1], mod[0]), blend, d);
}
#endif

// A see-through texel over a frame pixel in the integer steps of SDL's own software blend copy
// (each channel times alpha over 256, and the frame's times 255 - alpha over 256; alpha itself
// weighed as 255), so that a copy drawn here gives exactly the pixels SDL's gives.
inline Uint32 overScalar(Uint32 s, Uint32 d) {
  Uint32 a = s >> 24;
  if (a == 0) return d;
  if (a == 255) return s;
  Uint32 out = 0;
  for (int ch = 0; ch < 4; ++ch) {
    Uint32 sc = (s >> (8 * ch)) & 0xFF, dc = (d >> (8 * ch)) & 0xFF;
    out |= (((sc * (ch == 3 ? 255 : a)) >> 8) + ((dc * (255 - a)) >> 8)) << (8 * ch);
  }
  return out;
}

void blendRowScalar(std::uint32_t* dst, const std::uint32_t* src, int w) {
  for (int i = 0; i < w; ++i) dst[i] = overScalar(src[i], dst[i]);
}

#ifdef TALLYFRUIT_QUAD_AVX2
// Two pixels per 128-bit half in 16-bit lanes: the same steps as overScalar.
TF_AVX2_FN __m256i overLanes(__m256i s, __m256i d) {
  __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
  __m256i sw = _mm256_blend_epi16(a, _mm256_set1_epi16(255), 0x88);  // alpha weighed as 255
  __m256i dw = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
  return _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(s, sw), 8), _mm256_srli_epi16(_mm256_mullo_epi16(d, dw), 8));
}

// Eight pixels at a time.
__attribute__((target("avx2"))) void blendRowAvx2(std::uint32_t* dst, const std::uint32_t* src, int w) {
  const __m256i amask = _mm256_set1_epi32(static_cast<int>(0xFF000000u)), zero = _mm256_setzero_si256();
  int i = 0;
  for (; i + 8 <= w; i += 8) {
    __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    __m256i sa = _mm256_and_si256(s, amask);
    if (_mm256_testz_si256(sa, sa)) continue;  // all clear
    __m256i* at = reinterpret_cast<__m256i*>(dst + i);
    __m256i opaque = _mm256_cmpeq_epi32(sa, amask);
    if (_mm256_movemask_epi8(opaque) == -1) {
      _mm256_storeu_si256(at, s);
      continue;
    }
    __m256i d = _mm256_loadu_si256(at);
    __m256i lo = overLanes(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero));
    __m256i hi = overLanes(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero));
    __m256i out = _mm256_blendv_epi8(_mm256_packus_epi16(lo, hi), s, opaque);
    out = _mm256_blendv_epi8(out, d, _mm256_cmpeq_epi32(sa, zero));  // clear: as it was
    _mm256_storeu_si256(at, out);
  }
  blendRowScalar(dst + i, src + i, w - i);
}
#endif

void blendRow(std::uint32_t* dst, const std::uint32_t* src, int w) {
#ifdef TALLYFRUIT_QUAD_AVX2
  if (haveAvx2()) {
    blendRowAvx2(dst, src, w);
    return;
  }
#endif
  blendRowScalar(dst, src, w);
}

bool flatAsQuad(const DrawItem& it, DrawItem& out) {
  if (it.quad || (it.tex && (it.tw <= 0 || it.th <= 0))) return false;
  bool tinted = it.a < 255 || it.r != 255 || it.g != 255 || it.b != 255;
  // The rectangle SDL's software renderer would fill, in whole pixels.
  int x = static_cast<int>(it.p[0].x), y = static_cast<int>(it.p[0].y);
  int w = static_cast<int>(it.p[2].x - it.p[0].x), h = static_cast<int>(it.p[2].y - it.p[0].y);
  if (w <= 0 || h <= 0) return false;
  PixelRect src = it.hasSrc ? it.src : PixelRect{0, 0, it.tw, it.th};
  bool scaled = it.tex && (src.w != w || src.h != h);
  // Plain copies stay the backend's, but for see-through pictures drawn scaled (SDL's slowest copy).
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
  PixelRect box{x, y, w, h};
  return intersectRects(box, it.box, out.box);
}


// A rotated, scaled or mirrored picture is drawn straight into the software frame: every pixel
// inside the quad samples the picture with bilinear filtering, tinted, and blends over the
// frame. Much cheaper than SDL's rotated copies, which rotate a whole new surface each time.
bool prepareQuad(const DrawItem& it, const Premultiplied* p, const PixelRect* clip, int frameW, int frameH, QuadJob& j) {
  int tw = 1, th = 1;
  if (it.tex) {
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
  if (clip && !intersectRects(j.area, *clip, j.area)) return false;
  PixelRect bounds{0, 0, frameW, frameH};
  if (!intersectRects(j.area, bounds, j.area)) return false;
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


void Rasteriser::rasterQuad(const Frame& frame, const QuadJob& j, int yFrom, int yTo, bool referenceQuads) {
  auto* dstBase = static_cast<Uint8*>(frame.pixels);
  const int pitch = frame.pitch;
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
    if (skipClear && haveAvx2() && j.blend && dfx == 65536 && dfy == 0 && (fx & 0xFFFF) == 0 && (fy & 0xFFFF) == 0) {
      // At whole pixels and the picture's own size: texel for pixel, read along its row.
      const long long tx = fx >> 16, ty = fy >> 16;
      if (ty < ry0 || ty > ry1) continue;  // only clear texels: nothing changes
      long long from = std::max<long long>(k0, k0 + (rx0 - tx)), to = std::min<long long>(k1, k0 + (rx1 - tx));
      if (from <= to)
        tintedRowAvx2(row + from, srcPx + static_cast<size_t>(ty) * stride + static_cast<size_t>(tx + (from - k0)),
                      static_cast<int>(to - from + 1), j.mod);
      continue;
    }
    if (skipClear && haveAvx2() && std::llabs(fx) < kFits && std::llabs(fy) < kFits && std::llabs(fxEnd) < kFits &&
        std::llabs(fyEnd) < kFits && stride < (1 << 14) && rx1 < (1 << 14) && ry1 < (1 << 14)) {
      QuadRow q{srcPx, j.clearFor, stride, rx0, rx1, ry0, ry1, {j.mod[0], j.mod[1], j.mod[2], j.mod[3]}, j.blend};
      quadRowAvx2(row, k0, k1, fx, fy, dfx, dfy, q);
      continue;
    }
#endif
    // Texels moved per pixel along the row (16.16), for stepping over clear parts.
    const double perTexel = clearStepsPerTexel(dfx, dfy);
    for (int k = k0; k <= k1; ++k, fx += dfx, fy += dfy) {
      int x0 = static_cast<int>(fx >> 16), yy0 = static_cast<int>(fy >> 16);
      Uint32 c[4];  // the four texels around the sample; outside the picture counts as clear
      if (x0 >= rx0 && x0 + 1 <= rx1 && yy0 >= ry0 && yy0 + 1 <= ry1) {
        size_t at = static_cast<size_t>(yy0) * stride + x0;
        if (int far = skipClear ? j.clearFor[at] : 0; far >= 2) {
          // Every texel nearer than `far` to this one is clear. A sample whose texel lies at
          // most far - 2 away reads only such texels: the pixels up to there change nothing.
          long long skip = static_cast<long long>((far - 2) * perTexel) + 1;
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


Rasteriser::Rasteriser(std::function<int()> threads) : threads_(std::move(threads)) {}
Rasteriser::~Rasteriser() = default;

void Rasteriser::draw(const Frame& frame, std::vector<QuadJob>& jobs, bool referenceQuads) {
  if (jobs.empty()) return;
  long pixels = 0;
  int y0 = frame.h, y1 = 0;
  for (const QuadJob& j : jobs) {
    pixels += static_cast<long>(j.area.w) * j.area.h;
    y0 = std::min(y0, j.area.y);
    y1 = std::max(y1, j.area.y + j.area.h);
  }
  auto rows = [&](int from, int to) {
    for (const QuadJob& j : jobs)
      if (j.area.y < to && j.area.y + j.area.h > from) rasterQuad(frame, j, from, to, referenceQuads);
  };
  // A burst of confetti covers millions of pixels a frame: shared out over bands of rows.
  constexpr long kShareFrom = 200000;
  if (pixels >= kShareFrom && !referenceQuads) {
    if (!bands_) bands_ = std::make_unique<RowBands>(threads_ ? threads_() : 1);
    if (bands_->threads() > 1) {
      bands_->run(y0, y1, rows);
      jobs.clear();
      return;
    }
  }
  for (int y = y0; y < y1; y += RowBands::kBandRows) rows(y, std::min(y1, y + RowBands::kBandRows));
  jobs.clear();
}

}  // namespace eng::soft
