#pragma once
// App-wide values set during start-up, before the modules that read them load.
namespace tf {

class Swipe;

struct AppValues {
  double swipeDistanceThreshold = 180;
  Swipe* swipe = nullptr;
  // The particle-effects facility, once one exists (opaque here).
  void* particles = nullptr;
};

AppValues& appValues();

}  // namespace tf
