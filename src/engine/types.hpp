#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace eng {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
};

struct Point {
  double x = 0, y = 0;
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

const char* phaseName(TouchPhase p);

// One touch as delivered to a listener; coordinates in content units.
struct TouchEvent {
  int id = 0;
  TouchPhase phase = TouchPhase::Began;
  double x = 0, y = 0;
  double xStart = 0, yStart = 0;
  double time = 0;  // game time in ms
};

struct KeyEvent {
  std::string keyName;  // "back", "x", ...
  std::string phase;    // "down" or "up"
};

enum class Easing { Linear, OutExpo, InExpo, InOutExpo, OutQuad, InQuad, InOutQuad, OutBack, OutSine, InOutSine };

double applyEasing(Easing e, double t);  // t in [0,1] -> eased fraction

}  // namespace eng
