#include "libs/device.hpp"

#include <cmath>

#include "engine/engine.hpp"

namespace tf {

namespace {
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
}  // namespace

Device makeDevice(const eng::DeviceProfile& p, bool isSimulator) {
  Device d;
  d.model = p.model;
  d.isSimulator = isSimulator;
  // Whole hundredths, cut: 2048 / 1536 -> 133, 1920 / 1080 -> 177.
  long long hundredths =
      p.pixelWidth > 0 ? static_cast<long long>(p.pixelHeight) * 100 / p.pixelWidth : 0;
  d.screenRatio = static_cast<double>(hundredths) / 100.0;
  d.isTall = hundredths > 150;
  d.is_iPad_sized = hundredths == 133;
  d.isApple = startsWith(p.model, "iP");
  d.is_iPad = startsWith(p.model, "iPad");
  d.isAndroid = !d.isApple;
  d.isAndroidOlderThanV5 = d.isAndroid && p.apiLevel < 21;
  d.isKindleFire = d.isAndroid && (p.model == "Kindle Fire" || p.model == "WFJWI" || startsWith(p.model, "KF"));
  d.isNook = d.isAndroid && (startsWith(p.model, "Nook") || startsWith(p.model, "BNRV"));
  d.isGoogle = d.isAndroid && !d.isKindleFire && !d.isNook;
  eng::ContentArea c = eng::contentAreaFor(p.pixelWidth, p.pixelHeight);
  d.tallHeight = c.pixelsPerUnit > 0 ? p.pixelHeight / c.pixelsPerUnit : c.height;
  // The small epsilon keeps a rounding error of the division from giving -1.
  d.tallOffset = static_cast<int>(std::floor((d.tallHeight - c.height) / 2 + 1e-6));
  return d;
}

const Device& device() {
  // Follows the running engine, so a fresh engine with another profile (tests) is seen.
  static Device d;
  const auto& sys = eng::engine().system();
  d = makeDevice(sys.profile, sys.isSimulator);
  return d;
}

}  // namespace tf
