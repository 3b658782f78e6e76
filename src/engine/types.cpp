/*
 * Names touch phases and turns a time fraction into an eased one, with no state kept between
 * calls.
 */
#include "types.hpp"

#include <cmath>

namespace eng {

const char* phaseName(TouchPhase p) {
  switch (p) {
    case TouchPhase::Began: return "began";
    case TouchPhase::Moved: return "moved";
    case TouchPhase::Ended: return "ended";
    case TouchPhase::Cancelled: return "cancelled";
  }
  return "?";
}

double applyEasing(Easing e, double t) {
  // Clamping also makes the ends exact: OutExpo's formula gives about 0.999 at t = 1, not 1.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  constexpr double kPi = 3.14159265358979323846;
  switch (e) {
    case Easing::Linear: return t;
    case Easing::OutExpo: return 1 - std::pow(2, -10 * t);
    case Easing::InExpo: return std::pow(2, 10 * (t - 1));
    case Easing::InOutExpo:
      // Both halves give 0.5 at t = 0.5, so the curve has no jump.
      return t < 0.5 ? 0.5 * std::pow(2, 20 * t - 10) : 1 - 0.5 * std::pow(2, -20 * t + 10);
    case Easing::OutQuad: return 1 - (1 - t) * (1 - t);
    case Easing::InQuad: return t * t;
    case Easing::InOutQuad: return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
    case Easing::OutBack: {
      const double c1 = 1.70158, c3 = c1 + 1;
      // Overshoots before settling: t = 0.5 gives about 1.088, so results may exceed 1.
      return 1 + c3 * std::pow(t - 1, 3) + c1 * std::pow(t - 1, 2);
    }
    case Easing::OutSine: return std::sin(t * kPi / 2);
    case Easing::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
  }
  return t;
}

}  // namespace eng
