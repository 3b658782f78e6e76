#pragma once
// App-wide values set during start-up, before the modules that read them load.
namespace tf {

struct AppValues {
  double swipeDistanceThreshold = 180;
};

AppValues& appValues();

}  // namespace tf
