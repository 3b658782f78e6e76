#pragma once
// What kind of device the game runs on, from the engine's device profile.
#include <string>

#include "engine/system.hpp"

namespace tf {

struct Device {
  std::string model;
  double screenRatio = 0;  // pixel height / pixel width, cut to two decimals
  bool isSimulator = false;
  bool isTall = false;
  bool is_iPad_sized = false;
  bool isApple = false;
  bool is_iPad = false;
  bool isAndroid = false;
  bool isAndroidOlderThanV5 = false;
  bool isGoogle = false;
  bool isKindleFire = false;
  bool isNook = false;
  int tallOffset = 0;
  double tallHeight = 0;
};

// The record for the running engine's device.
const Device& device();
// The record for any profile (tests, tools).
Device makeDevice(const eng::DeviceProfile& profile, bool isSimulator);

}  // namespace tf
