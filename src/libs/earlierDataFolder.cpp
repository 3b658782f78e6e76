#include "libs/earlierDataFolder.hpp"

#include <filesystem>
#include <vector>

#include "engine/files.hpp"
#include "engine/folders.hpp"
#include "engine/log.hpp"
#include "libs/databox.hpp"

namespace tf {

namespace fs = std::filesystem;

namespace {

constexpr const char* kRecord = Databox::kDefaultFileName;

// One file into the new folder: renamed when both folders are on one file system and the
// old one can be written; else copied, read back and compared, and only then removed from
// the old folder (a read-only one keeps its copy).
bool bringOver(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (!ec) return true;
  std::string why;
  auto bytes = eng::readTextFile(from.string(), &why);
  if (!bytes) {
    eng::logError("folders::adoptEarlierDataFolder cannot read " + from.string() + ": " + why);
    return false;
  }
  std::string error;
  if (!eng::writeFileAtomic(to.string(), *bytes, &error)) {
    eng::logError("folders::adoptEarlierDataFolder cannot write " + to.string() + ": " + error);
    return false;
  }
  auto back = eng::readTextFile(to.string());
  if (!back || *back != *bytes) {
    fs::remove(to, ec);
    eng::logError("folders::adoptEarlierDataFolder the copy of " + from.string() + " did not read back the same");
    return false;
  }
  fs::remove(from, ec);
  return true;
}

}  // namespace

void adoptEarlierDataFolder(const std::string& folder, const char* xdgDataHome, const char* home) {
  fs::path base = eng::userDataHome(xdgDataHome, home);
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
      auto a = eng::readTextFile(from.string()), b = eng::readTextFile(to.string());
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
    eng::logInfo("folders::adoptEarlierDataFolder moved " + std::to_string(moved) + " files from " +
             old.string() + " to " + folder + (whole ? "" : " (some could not be brought over)"));
    fs::remove(old, ec);  // only when now empty
    fs::remove(old.parent_path(), ec);
  } else {
    eng::logError("folders::adoptEarlierDataFolder could not move " + old.string() + " to " + folder +
             ": the earlier folder is left as it was, and the next start tries again");
  }
}

}  // namespace tf
