/*
 * Supplies the built-in device profiles, the content area that follows from a screen's pixel size,
 * and the clock. localTime breaks down whatever epochSeconds returns, so both follow the fixed
 * clock when one is set.
 */
#include "system.hpp"

#include <algorithm>
#include <cctype>
#include <ctime>

namespace eng {

const std::vector<DeviceProfile>& deviceProfiles() {
  static const std::vector<DeviceProfile> list = {
      {"iPad", "iPad4,1", "ios", 0, 1536, 2048, 2.0},
      {"iPhoneTall", "iPhone10,2", "ios", 0, 1242, 2208, 3.0},
      {"iPhone", "iPhone3,1", "ios", 0, 640, 960, 2.0},
      {"AndroidPhone", "GenericPhone-1080", "android", 28, 1080, 1920, 2.625},
      {"AndroidTablet", "GenericTab-800", "android", 19, 800, 1280, 1.33},
      {"KFTT", "KFTT", "android", 15, 800, 1280, 1.33},
      {"Nook", "BNRV200", "android", 10, 600, 1024, 1.0},
  };
  return list;
}

const DeviceProfile* findDeviceProfile(const std::string& name) {
  auto lower = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
  };
  for (auto& p : deviceProfiles())
    if (lower(p.name) == lower(name) || lower(p.model) == lower(name)) return &p;
  return nullptr;
}

ContentArea contentAreaFor(int pixelWidth, int pixelHeight) {
  ContentArea a;
  if (pixelWidth <= 0 || pixelHeight <= 0) return a;
  // The larger scale wins, so neither side falls below the 768 x 1024 base: 1080 x 1920 gives
  // max(0.711, 0.533), hence 768 x 1365.3 units at 1.406 pixels each.
  double s = std::max(768.0 / pixelWidth, 1024.0 / pixelHeight);
  a.width = pixelWidth * s;
  a.height = pixelHeight * s;
  a.pixelsPerUnit = pixelWidth / a.width;
  return a;
}

long long System::epochSeconds() const {
  // Whole game seconds are added, so 2500 ms counts as 2; without gameMs the clock stays at
  // fixedEpoch.
  if (fixedClock) return fixedEpoch + (gameMs ? static_cast<long long>(gameMs() / 1000.0) : 0);
  return static_cast<long long>(std::time(nullptr));
}

LocalTime System::localTime() const {
  std::time_t t = static_cast<std::time_t>(epochSeconds());
  std::tm tm{};
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace eng
