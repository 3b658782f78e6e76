/*
 * Builds the dimmed backdrop and centred picture panel for an overlay and hands both back to the
 * caller, who adds its own controls to the panel.
 */
#include "scenes/scene_overlay_frame.hpp"

#include <algorithm>

#include "engine/engine.hpp"
#include "modules/scenery/uiBackground.hpp"

namespace tf {

OverlayFrame makeOverlayFrame(eng::Scene& s, const std::string& picture, double width, double height,
                              std::function<void()> beside, bool panelTakesTouches) {
  auto& e = eng::engine();
  OverlayFrame f;
  f.dim = uiBackground().getWholeScreenRect(s.view);
  f.dim->addTouchListener([beside](const eng::TouchEvent& ev) {
    if (beside && ev.phase == eng::TouchPhase::Ended) beside();
    return true;
  });
  f.panel = eng::newGroup(s.view);
  auto image = eng::newImage(f.panel, picture, width, height);
  image->setAnchor(0, 0);
  image->x = 0;
  image->y = 0;
  if (panelTakesTouches) image->addTouchListener([](const eng::TouchEvent&) { return true; });
  f.panel->x = (e.contentWidth() - width) / 2;
  // A 700 high panel on 1000 of content sits at 100; one taller than the content starts at 0,
  // keeping its top in view.
  f.panel->y = std::max(0.0, (e.contentHeight() - height) / 3);
  return f;
}

}  // namespace tf
