#pragma once
// Where the desktop window opens, and how its placement is remembered between runs.
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

struct WindowGeometry {
  int x = 0, y = 0, width = 0, height = 0;
  bool fullscreen = false;
  bool operator==(const WindowGeometry&) const = default;
};

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The largest window with the device's aspect ratio that fits 92 % of the screen (never
// larger than the device's own pixels), centred on it.
WindowGeometry fittedWindow(int pixelWidth, int pixelHeight, const ScreenRect& screen);

// The remembered placement when it still makes sense on today's screens: its size is
// shrunk to the screen it is on, and a window that no longer shows enough of itself on any
// screen (a monitor unplugged) is fitted to the first screen instead, keeping only its
// fullscreen state.
WindowGeometry chooseWindowGeometry(const std::optional<WindowGeometry>& remembered, int pixelWidth,
                                    int pixelHeight, const std::vector<ScreenRect>& screens);

// The "window" entry of the settings file. Anything but an object of whole numbers (and a
// boolean "fullscreen") gives nothing: the window then opens at its fitted size.
std::optional<WindowGeometry> windowGeometryFromJson(const nlohmann::json& j);
nlohmann::json windowGeometryToJson(const WindowGeometry& g);

}  // namespace eng
