#pragma once
// Measuring how well words read, from the pixels of the frame: the contrast of each glyph's
// colour against what lies right around it (WCAG relative luminance and contrast ratio).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/engine.hpp"

namespace tftest {

struct Frame {
  std::vector<std::uint32_t> px;  // 0xAARRGGBB
  int w = 0, h = 0;
  std::uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

inline Frame grabFrame() {
  Frame f;
  eng::engine().capturePixels(f.px, f.w, f.h);
  return f;
}

inline double channelLinear(int c8) {
  double c = c8 / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

inline double luminance(std::uint32_t argb) {
  return 0.2126 * channelLinear((argb >> 16) & 255) + 0.7152 * channelLinear((argb >> 8) & 255) +
         0.0722 * channelLinear(argb & 255);
}

inline double contrastRatio(double l1, double l2) {
  return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

struct TextContrast {
  int glyphs = 0;       // glyph shapes found on screen
  double worst = 0;     // the least readable glyph's contrast
  std::string report;   // one line per glyph below `floor` (for a failure message)
};

// Contrast of a text object as drawn: the frame is taken with the text and without it; the
// pixels it changed that carry its own colour are its glyphs' fill. Each glyph (a connected
// patch of fill) is compared with the ring of pixels `ringPx` pixels outside it, what the eye
// sees right beside the letter: its outline, shadow or else the background. A glyph's figure
// is the contrast that 90 % of its ring reaches, so a stray anti-aliased pixel cannot decide.
inline TextContrast measureTextContrast(eng::Text& text, int ringPx = 2, double floor = 4.5) {
  TextContrast out;
  Frame with = grabFrame();
  bool was = text.isVisible;
  text.isVisible = false;
  Frame without = grabFrame();
  text.isVisible = was;
  if (with.w == 0 || with.w != without.w || with.h != without.h) return out;
  const int w = with.w, h = with.h;
  const int fr = static_cast<int>(std::lround(text.color.r * text.tint.r * 255));
  const int fg = static_cast<int>(std::lround(text.color.g * text.tint.g * 255));
  const int fb = static_cast<int>(std::lround(text.color.b * text.tint.b * 255));
  auto near = [&](std::uint32_t p, int tol) {
    return std::abs(static_cast<int>((p >> 16) & 255) - fr) <= tol &&
           std::abs(static_cast<int>((p >> 8) & 255) - fg) <= tol && std::abs(static_cast<int>(p & 255) - fb) <= tol;
  };
  auto changed = [&](size_t i) {
    std::uint32_t a = with.px[i], b = without.px[i];
    int d = std::abs(static_cast<int>((a >> 16) & 255) - static_cast<int>((b >> 16) & 255)) +
            std::abs(static_cast<int>((a >> 8) & 255) - static_cast<int>((b >> 8) & 255)) +
            std::abs(static_cast<int>(a & 255) - static_cast<int>(b & 255));
    return d > 6;
  };
  // Fill pixels, labelled by glyph (4-connected patches).
  std::vector<int> label(static_cast<size_t>(w) * h, 0);
  std::vector<char> fill(label.size(), 0);
  for (size_t i = 0; i < label.size(); ++i) fill[i] = changed(i) && near(with.px[i], 24);
  std::vector<std::vector<size_t>> glyphs;
  for (size_t i = 0; i < label.size(); ++i) {
    if (!fill[i] || label[i]) continue;
    glyphs.emplace_back();
    int id = static_cast<int>(glyphs.size());
    std::deque<size_t> q{i};
    label[i] = id;
    while (!q.empty()) {
      size_t p = q.front();
      q.pop_front();
      glyphs.back().push_back(p);
      int x = static_cast<int>(p % w), y = static_cast<int>(p / w);
      const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
      for (int k = 0; k < 4; ++k) {
        if (nx[k] < 0 || ny[k] < 0 || nx[k] >= w || ny[k] >= h) continue;
        size_t n = static_cast<size_t>(ny[k]) * w + nx[k];
        if (fill[n] && !label[n]) {
          label[n] = id;
          q.push_back(n);
        }
      }
    }
  }
  // Chebyshev distance from the nearest glyph, out to the ring.
  std::vector<int> dist(label.size(), -1), owner(label.size(), 0);
  std::deque<size_t> q;
  for (size_t i = 0; i < label.size(); ++i)
    if (label[i]) {
      dist[i] = 0;
      owner[i] = label[i];
      q.push_back(i);
    }
  while (!q.empty()) {
    size_t p = q.front();
    q.pop_front();
    if (dist[p] >= ringPx) continue;
    int x = static_cast<int>(p % w), y = static_cast<int>(p / w);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        int X = x + dx, Y = y + dy;
        if (X < 0 || Y < 0 || X >= w || Y >= h) continue;
        size_t n = static_cast<size_t>(Y) * w + X;
        if (dist[n] >= 0) continue;
        dist[n] = dist[p] + 1;
        owner[n] = owner[p];
        q.push_back(n);
      }
  }
  std::vector<std::vector<double>> ring(glyphs.size());
  for (size_t i = 0; i < label.size(); ++i)
    if (dist[i] == ringPx && !fill[i]) ring[static_cast<size_t>(owner[i] - 1)].push_back(luminance(with.px[i]));
  out.worst = 1e9;
  for (size_t g = 0; g < glyphs.size(); ++g) {
    // Specks of fill colour (anti-aliasing, a matching patch of background) are no glyph.
    if (glyphs[g].size() < 20 || ring[g].empty()) continue;
    std::vector<double> lf;
    for (size_t p : glyphs[g]) lf.push_back(luminance(with.px[p]));
    std::nth_element(lf.begin(), lf.begin() + static_cast<long>(lf.size() / 2), lf.end());
    double fillL = lf[lf.size() / 2];
    std::vector<double> c;
    for (double l : ring[g]) c.push_back(contrastRatio(fillL, l));
    std::sort(c.begin(), c.end());
    double figure = c[c.size() / 10];
    ++out.glyphs;
    out.worst = std::min(out.worst, figure);
    if (figure < floor) {
      size_t p = glyphs[g].front();
      out.report += "'" + text.text() + "' glyph at px (" + std::to_string(p % w) + ", " + std::to_string(p / w) +
                    "): " + std::to_string(figure) + "\n";
    }
  }
  if (out.glyphs == 0) out.worst = 0;
  return out;
}

}  // namespace tftest
