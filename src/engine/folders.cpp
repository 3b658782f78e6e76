/*
 * Works out where things are by trying candidate folders in a fixed order; the only question asked
 * of the disk is whether a directory exists. An empty string stands for unknown: userDataFolder
 * passes it on from userDataHome instead of building a relative path. Platform::dataFolder feeds
 * both from the environment.
 */
#include "folders.hpp"

#include <SDL.h>

#include <filesystem>

#include "engine/sdl/platform.hpp"

namespace eng {

namespace fs = std::filesystem;

namespace {

bool isDir(const fs::path& p) {
  std::error_code ec;
  return !p.empty() && fs::is_directory(p, ec);
}

}  // namespace

std::string locateAssets(const std::string& asked, const std::string& programDir) {
  if (!asked.empty()) return asked;
  if (!programDir.empty()) {
    fs::path dir(programDir);
    if (isDir(dir / "assets")) return (dir / "assets").string();
    // parent_path drops the last component, so programDir must not end in a slash: /opt/x/bin
    // gives /opt/x, but /opt/x/bin/ would give /opt/x/bin. programFolder strips trailing slashes
    // for this.
    fs::path installed = dir.parent_path() / "share" / "tallyfruit" / "assets";
    if (isDir(installed)) return installed.lexically_normal().string();
  }
#ifdef TALLYFRUIT_SOURCE_ASSETS
  if (isDir(TALLYFRUIT_SOURCE_ASSETS)) return TALLYFRUIT_SOURCE_ASSETS;
#endif
#ifdef TALLYFRUIT_INSTALL_ASSETS
  if (isDir(TALLYFRUIT_INSTALL_ASSETS)) return TALLYFRUIT_INSTALL_ASSETS;
#endif
  // Last resort, unchecked and relative to the working directory.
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

std::string userDataHome(const char* xdgDataHome, const char* home) {
  if (xdgDataHome && *xdgDataHome && fs::path(xdgDataHome).is_absolute()) return xdgDataHome;
  if (home && *home) return (fs::path(home) / ".local" / "share").string();
  return {};
}

std::string userDataFolder(const char* xdgDataHome, const char* home) {
  fs::path base = userDataHome(xdgDataHome, home);
  return base.empty() ? std::string() : (base / "tallyfruit").string();
}

std::string Platform::dataFolder() const { return userDataFolder(SDL_getenv("XDG_DATA_HOME"), SDL_getenv("HOME")); }

}  // namespace eng
