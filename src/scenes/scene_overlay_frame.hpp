#pragma once
// The frame every overlay stands in: the whole screen dimmed behind it and the panel's
// picture on top, centred across and a third of the spare height down.
#include <functional>
#include <memory>
#include <string>

#include "engine/display.hpp"
#include "engine/scenes.hpp"

namespace tf {

struct OverlayFrame {
  std::shared_ptr<eng::Rect> dim;  // the dimmed screen: takes every touch beside the panel
  eng::GroupPtr panel;             // the picture first, then whatever the overlay puts on it
};

// `beside`: what a finger lifted on the dimmed screen does (none: the touch is only taken).
// `panelTakesTouches`: a touch on the panel's picture goes no further; without it, it
// reaches the dimmed screen behind.
OverlayFrame makeOverlayFrame(eng::Scene& s, const std::string& picture, double width, double height,
                              std::function<void()> beside = nullptr, bool panelTakesTouches = true);

}  // namespace tf
