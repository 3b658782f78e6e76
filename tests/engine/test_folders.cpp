// Where the desktop program finds its assets and keeps the player's data.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/folders.hpp"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Returns an empty folder under one parent for this process; anything left there by an earlier
// call with the same name is deleted.
fs::path freshDir(const std::string& name) {
  fs::path d = fs::temp_directory_path() / ("tallyfruit-folders-" + std::to_string(::getpid())) / name;
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

}  // namespace

// The second argument is the program's folder. From moved-prefix/bin the assets are found in the
// sibling share/tallyfruit/assets, from build in its own assets folder.
TEST(Folders, AssetsAreFoundBesideTheProgramOrUnderItsPrefix) {
  fs::path root = freshDir("assets");
  fs::create_directories(root / "moved-prefix" / "bin");
  fs::create_directories(root / "moved-prefix" / "share" / "tallyfruit" / "assets");
  fs::create_directories(root / "build" / "assets");
  EXPECT_EQ(locateAssets("", (root / "moved-prefix" / "bin").string()),
            (root / "moved-prefix" / "share" / "tallyfruit" / "assets").string());
  EXPECT_EQ(locateAssets("", (root / "build").string()), (root / "build" / "assets").string());
  // A folder given as the first argument wins and comes back unchanged, even though build/assets
  // exists.
  EXPECT_EQ(locateAssets("/somewhere/else", (root / "build").string()), "/somewhere/else");
  // Nothing beside the program: the source tree of this build.
  EXPECT_EQ(locateAssets("", (root / "empty").string()), TALLYFRUIT_SOURCE_ASSETS);
}

TEST(Folders, DataFolderFollowsTheXdgRules) {
  // A null pointer stands for an unset variable and "" for one set but empty; both fall back to
  // the home folder. With neither variable the result is an empty string.
  struct Case {
    const char *xdg, *home, *expected;
  } cases[] = {
      {"/data/home", "/home/ann", "/data/home/tallyfruit"},
      {nullptr, "/home/ann", "/home/ann/.local/share/tallyfruit"},
      {"", "/home/ann", "/home/ann/.local/share/tallyfruit"},
      {"relative/path", "/home/ann", "/home/ann/.local/share/tallyfruit"},  // must be absolute
      {nullptr, nullptr, ""},
  };
  for (auto& c : cases) {
    // Null is replaced by a label here because a std::string must not be built from a null
    // pointer.
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
    EXPECT_EQ(userDataFolder(c.xdg, c.home), c.expected);
  }
}
