#pragma once
// The painted ground of each level and of the start screen: one row of layers each,
// back to front, in design coordinates.
#include <string>
#include <vector>

namespace tf {

enum class TreeRole {
  None,     // ground, grass, flowers: built for every scene
  Top,      // the plain tree top
  Glow,     // the glowing tree top, hidden until the tree-top animation
  Trunk,    // the rest of the tree
};

struct SceneryLayer {
  std::string path;
  double width = 0, height = 0;
  double x = 0;    // left edge, or the centre line when anchorX is 0.5
  double top = 0;  // design y of the top edge
  double anchorX = 0, anchorY = 0;
  bool flower = false;  // sways about a point near its foot
  TreeRole tree = TreeRole::None;
};

struct ScaleXY {
  double x = 1, y = 1;
};

struct SceneryRow {
  std::vector<SceneryLayer> layers;
  // Second step of the tree-top pulse.
  ScaleXY glowSecondStep{0.95, 0.9};
};

// Level 1 to 8; any other id is logged and gives level 1.
const SceneryRow& sceneryRow(int levelId);
const SceneryRow& startSceneryRow();

}  // namespace tf
