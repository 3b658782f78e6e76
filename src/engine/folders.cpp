#include "folders.hpp"

#include <SDL.h>

#include <filesystem>
#include <vector>

#include "files.hpp"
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

namespace {

// One file into the new folder: renamed when both folders are on one file system and the
// old one can be written; else copied, read back and compared, and only then removed from
// the old folder (a read-only one keeps its copy).
bool bringOver(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (!ec) return true;
  std::string why;
  auto bytes = readTextFile(from.string(), &why);
  if (!bytes) {
    logError("folders::adoptEarlierDataFolder cannot read " + from.string() + ": " + why);
    return false;
  }
  std::string error;
  if (!writeFileAtomic(to.string(), *bytes, &error)) {
    logError("folders::adoptEarlierDataFolder cannot write " + to.string() + ": " + error);
    return false;
  }
  auto back = readTextFile(to.string());
  if (!back || *back != *bytes) {
    fs::remove(to, ec);
    logError("folders::adoptEarlierDataFolder the copy of " + from.string() + " did not read back the same");
    return false;
  }
  fs::remove(from, ec);
  return true;
}

}  // namespace

void adoptEarlierDataFolder(const std::string& folder, const char* xdgDataHome, const char* home) {
  fs::path base = dataHome(xdgDataHome, home);
  if (base.empty() || folder.empty()) return;
  fs::path old = base / "Tallyfruit" / "tallyfruit";
  std::error_code ec;
  if (fs::exists(fs::path(folder) / kRecord, ec) || !fs::is_regular_file(old / kRecord, ec)) return;
  fs::create_directories(folder, ec);
  // The record comes over last: until it is there the move is not finished, and the next
  // start takes it up again where it stopped (a file already over is not copied twice).
  std::vector<fs::path> files;
  for (auto& entry : fs::directory_iterator(old, ec))
    if (entry.path().filename() != kRecord) files.push_back(entry.path());
  files.push_back(old / kRecord);
  int moved = 0;
  bool whole = true;
  for (const fs::path& from : files) {
    fs::path to = fs::path(folder) / from.filename();
    if (fs::exists(to, ec)) {
      // Brought over by a move that stopped before its end: the old copy goes once it is the same.
      auto a = readTextFile(from.string()), b = readTextFile(to.string());
      if (a && b && *a == *b) fs::remove(from, ec);
      continue;
    }
    if (!fs::is_regular_file(fs::symlink_status(from, ec))) {
      fs::rename(from, to, ec);  // a folder or a link: only ever renamed
      if (!ec) ++moved;
      continue;
    }
    if (bringOver(from, to)) {
      ++moved;
    } else {
      whole = false;
      if (from.filename() == kRecord) break;
    }
  }
  if (fs::exists(fs::path(folder) / kRecord, ec)) {
    logInfo("folders::adoptEarlierDataFolder moved " + std::to_string(moved) + " files from " +
             old.string() + " to " + folder + (whole ? "" : " (some could not be brought over)"));
    fs::remove(old, ec);  // only when now empty
    fs::remove(old.parent_path(), ec);
  } else {
    logError("folders::adoptEarlierDataFolder could not move " + old.string() + " to " + folder +
             ": the earlier folder is left as it was, and the next start tries again");
  }
}

}  // namespace eng
