#pragma once
// Centring of top-left anchored objects in the content area.
#include <string>

#include "engine/display.hpp"

namespace tf {

class Positioning {
 public:
  // "H": horizontally, "V": vertically, anything else: both. Rounded to whole units.
  // Does nothing for a null object or one without width.
  void centerGroup(const eng::ObjectPtr& obj, const std::string& mode = "") const;
};

Positioning& positioning();

}  // namespace tf
