#pragma once
#include <functional>
#include <string>
#include <vector>

namespace eng {

struct DeviceProfile {
  std::string name;        // --device name
  std::string model;       // model name the system reports, e.g. "iPad4,1"
  std::string platform;    // "ios" or "android"
  int apiLevel = 0;        // Android API level (0 elsewhere)
  int pixelWidth = 768, pixelHeight = 1024;
  double pixelsPerPoint = 1;  // iOS points or Android dp: the unit finger sizes are given in
};

const std::vector<DeviceProfile>& deviceProfiles();
const DeviceProfile* findDeviceProfile(const std::string& name);

// Content area derived from the profile: 768 x 1024 base, letterboxed, aspect kept.
struct ContentArea {
  double width = 768, height = 1024;
  double pixelsPerUnit = 1;  // pixel width / content width
  bool useHiRes() const { return pixelsPerUnit >= 1.5; }
};
ContentArea contentAreaFor(int pixelWidth, int pixelHeight);

struct LocalTime {
  int year, month, day, hour, minute, second;
};

class System {
 public:
  DeviceProfile profile;
  bool isSimulator = true;
  std::string modelName() const { return profile.model; }
  std::string platform() const { return profile.platform; }
  int androidApiLevel() const { return profile.apiLevel; }
  int pixelWidth() const { return profile.pixelWidth; }
  int pixelHeight() const { return profile.pixelHeight; }
  LocalTime localTime() const;
  long long epochSeconds() const;  // for reseeding from the clock (fixed when --seed given)
  // With a fixed clock (reproducible runs) the wall clock starts at fixedEpoch and follows
  // the game clock.
  bool fixedClock = false;
  long long fixedEpoch = 0;
  std::function<double()> gameMs;
};

}  // namespace eng
