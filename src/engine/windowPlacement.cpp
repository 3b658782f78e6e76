/*
 * Turns a saved window placement and the current screens into the geometry to open with. Saved
 * JSON is checked field by field and becomes either a complete geometry or nothing. The choice
 * then computes a fitted, centred window first, and returns it unless the remembered one still
 * shows enough on some screen, in which case that one is clamped to the screen it overlaps most.
 * The functions share no state.
 */
#include "windowPlacement.hpp"

#include <algorithm>

namespace eng {

namespace {
constexpr int kMinSide = 200;
// Bounds each number read from JSON, so an edge such as x + width is at most 65536.
constexpr int kLargest = 1 << 15;  // beyond any screen

// Length shared by two ranges, 0 when they are apart: 0..100 and 60..200 share 40.
int overlap(int a0, int a1, int b0, int b1) { return std::max(0, std::min(a1, b1) - std::max(a0, b0)); }
}  // namespace

WindowGeometry fittedWindow(int pixelWidth, int pixelHeight, const ScreenRect& screen) {
  pixelWidth = std::max(1, pixelWidth);
  pixelHeight = std::max(1, pixelHeight);
  int sw = screen.width > 0 ? screen.width : pixelWidth;
  int sh = screen.height > 0 ? screen.height : pixelHeight;
  double fit = std::min({1.0, 0.92 * sw / pixelWidth, 0.92 * sh / pixelHeight});
  WindowGeometry g;
  // A 1290x2796 device on a 1920x1080 screen gets fit 993.6 / 2796 = 0.355, so 458x993. The
  // minimum side is applied to each side separately, so a very narrow shape loses its aspect ratio
  // here.
  g.width = std::max(kMinSide, static_cast<int>(pixelWidth * fit));
  g.height = std::max(kMinSide, static_cast<int>(pixelHeight * fit));
  g.x = screen.x + (sw - g.width) / 2;
  g.y = screen.y + (sh - g.height) / 2;
  return g;
}

WindowGeometry chooseWindowGeometry(const std::optional<WindowGeometry>& remembered, int pixelWidth,
                                    int pixelHeight, const std::vector<ScreenRect>& screens) {
  ScreenRect first = screens.empty() ? ScreenRect{0, 0, pixelWidth, pixelHeight} : screens.front();
  WindowGeometry fitted = fittedWindow(pixelWidth, pixelHeight, first);
  if (!remembered) return fitted;
  const WindowGeometry& r = *remembered;
  // Set before the visibility test, so the fallback return below carries it too.
  fitted.fullscreen = r.fullscreen;
  // The screen showing most of the remembered window.
  const ScreenRect* best = nullptr;
  // Starting at 0 with a strict comparison leaves best null when no screen overlaps, and the
  // earlier screen wins a tie.
  long bestArea = 0;
  for (auto& s : screens) {
    long a = static_cast<long>(overlap(r.x, r.x + r.width, s.x, s.x + s.width)) *
             overlap(r.y, r.y + r.height, s.y, s.y + s.height);
    if (a > bestArea) {
      bestArea = a;
      best = &s;
    }
  }
  // At least a quarter of the window, and its top edge (where it is grabbed), must show.
  if (!best || bestArea * 4 < static_cast<long>(r.width) * r.height || r.y < best->y ||
      r.y >= best->y + best->height)
    return fitted;
  WindowGeometry g = r;
  // The inner max keeps the upper bound from dropping below kMinSide on a smaller screen, as
  // std::clamp requires.
  g.width = std::clamp(r.width, kMinSide, std::max(kMinSide, best->width));
  g.height = std::clamp(r.height, kMinSide, std::max(kMinSide, best->height));
  // Leaves kMinSide pixels showing sideways: an 800 wide window on a 1920 wide screen at 0 may
  // have x from -600 to 1720.
  g.x = std::clamp(g.x, best->x - g.width + kMinSide, best->x + best->width - kMinSide);
  g.y = std::clamp(g.y, best->y, std::max(best->y, best->y + best->height - kMinSide));
  return g;
}

std::optional<WindowGeometry> windowGeometryFromJson(const nlohmann::json& j) {
  if (!j.is_object()) return std::nullopt;
  auto whole = [&](const char* key, int lo, int hi, int& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return false;
    // Compared as long long before narrowing, so 5000000000 is refused instead of wrapping into an
    // int.
    auto v = it->get<long long>();
    if (v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
  };
  WindowGeometry g;
  if (!whole("x", -kLargest, kLargest, g.x) || !whole("y", -kLargest, kLargest, g.y) ||
      !whole("width", 1, kLargest, g.width) || !whole("height", 1, kLargest, g.height))
    return std::nullopt;
  // A missing flag means windowed, but one of the wrong type rejects the whole entry.
  auto fs = j.find("fullscreen");
  if (fs != j.end()) {
    if (!fs->is_boolean()) return std::nullopt;
    g.fullscreen = fs->get<bool>();
  }
  return g;
}

nlohmann::json windowGeometryToJson(const WindowGeometry& g) {
  return {{"x", g.x}, {"y", g.y}, {"width", g.width}, {"height", g.height}, {"fullscreen", g.fullscreen}};
}

}  // namespace eng
