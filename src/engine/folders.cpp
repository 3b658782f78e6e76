#include "folders.hpp"

#include <SDL.h>

#include <filesystem>

#include "log.hpp"

namespace eng {

namespace fs = std::filesystem;

namespace {

bool isDir(const fs::path& p) {
  std::error_code ec;
  return !p.empty() && fs::is_directory(p, ec);
}

// <data home>, the folder the XDG rules name for per-user data.
fs::path dataHome(const char* xdgDataHome, const char* home) {
  if (xdgDataHome && *xdgDataHome && fs::path(xdgDataHome).is_absolute()) return xdgDataHome;
  if (home && *home) return fs::path(home) / ".local" / "share";
  return {};
}

constexpr const char* kRecord = "databox_custom.json";

}  // namespace

std::string locateAssets(const std::string& asked, const std::string& programDir) {
  if (!asked.empty()) return asked;
  if (!programDir.empty()) {
    fs::path dir(programDir);
    if (isDir(dir / "assets")) return (dir / "assets").string();
    fs::path installed = dir.parent_path() / "share" / "tallyfruit" / "assets";
    if (isDir(installed)) return installed.lexically_normal().string();
  }
#ifdef TALLYFRUIT_SOURCE_ASSETS
  if (isDir(TALLYFRUIT_SOURCE_ASSETS)) return TALLYFRUIT_SOURCE_ASSETS;
#endif
#ifdef TALLYFRUIT_INSTALL_ASSETS
  if (isDir(TALLYFRUIT_INSTALL_ASSETS)) return TALLYFRUIT_INSTALL_ASSETS;
#endif
  return "assets";
}

std::string programFolder() {
  std::string dir;
  if (char* p = SDL_GetBasePath()) {
    dir = p;
    SDL_free(p);
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string userDataFolder(const char* xdgDataHome, const char* home) {
  fs::path base = dataHome(xdgDataHome, home);
  return base.empty() ? std::string() : (base / "tallyfruit").string();
}

void adoptEarlierDataFolder(const std::string& folder, const char* xdgDataHome, const char* home) {
  fs::path base = dataHome(xdgDataHome, home);
  if (base.empty() || folder.empty()) return;
  fs::path old = base / "Tallyfruit" / "tallyfruit";
  std::error_code ec;
  if (fs::exists(fs::path(folder) / kRecord, ec) || !fs::is_regular_file(old / kRecord, ec)) return;
  fs::create_directories(folder, ec);
  int moved = 0;
  for (auto& entry : fs::directory_iterator(old, ec)) {
    fs::path to = fs::path(folder) / entry.path().filename();
    if (fs::exists(to, ec)) continue;
    fs::rename(entry.path(), to, ec);
    if (!ec) ++moved;
  }
  if (fs::exists(fs::path(folder) / kRecord, ec)) {
    logInfo("folders::adoptEarlierDataFolder moved " + std::to_string(moved) + " files from " +
             old.string() + " to " + folder);
    fs::remove(old, ec);  // only when now empty
    fs::remove(old.parent_path(), ec);
  } else {
    logError("folders::adoptEarlierDataFolder could not move " + old.string() + " to " + folder +
             ": the earlier folder is left as it was");
  }
}

}  // namespace eng
