#pragma once
// The engine opened on a real window, for tests of what a window shows and does.
#include <filesystem>
#include <string>

#include "engine/engine.hpp"

namespace tftest {

// Opens the engine in a window on SDL's dummy video driver (set by CTest) with the iPad's
// profile, its records in dataDir, seed 1, no log and no sound device: what these tests look at
// is the window. False with the reason in *err.
inline bool openWindowEngine(const std::filesystem::path& dataDir, std::string* err) {
  eng::Config cfg;
  cfg.headless = false;
  cfg.device = "iPad";
  cfg.dataDir = dataDir.string();
  cfg.seed = 1;
  cfg.quiet = true;
  cfg.soundDevice = false;
  return eng::engine().init(cfg, err);
}

}  // namespace tftest
