// Where the desktop program finds its assets and keeps the player's data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/folders.hpp"

using namespace eng;
namespace fs = std::filesystem;

namespace {

fs::path freshDir(const std::string& name) {
  fs::path d = fs::temp_directory_path() / ("tallyfruit-folders-" + std::to_string(::getpid())) / name;
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

std::string readAll(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(Folders, AssetsAreFoundBesideTheProgramOrUnderItsPrefix) {
  fs::path root = freshDir("assets");
  fs::create_directories(root / "moved-prefix" / "bin");
  fs::create_directories(root / "moved-prefix" / "share" / "tallyfruit" / "assets");
  fs::create_directories(root / "build" / "assets");
  EXPECT_EQ(locateAssets("", (root / "moved-prefix" / "bin").string()),
            (root / "moved-prefix" / "share" / "tallyfruit" / "assets").string());
  EXPECT_EQ(locateAssets("", (root / "build").string()), (root / "build" / "assets").string());
  EXPECT_EQ(locateAssets("/somewhere/else", (root / "build").string()), "/somewhere/else");
  // Nothing beside the program: the source tree of this build.
  EXPECT_EQ(locateAssets("", (root / "empty").string()), TALLYFRUIT_SOURCE_ASSETS);
}

TEST(Folders, DataFolderFollowsTheXdgRules) {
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
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
    EXPECT_EQ(userDataFolder(c.xdg, c.home), c.expected);
  }
}

TEST(Folders, AnEarlierDataFolderIsAdoptedOnceAndNeverOverANewerRecord) {
  fs::path home = freshDir("home");
  fs::path xdg = home / "data";
  fs::path old = xdg / "Tallyfruit" / "tallyfruit";
  fs::create_directories(old);
  std::ofstream(old / "databox_custom.json") << R"({"scoreTotal": 740})";
  std::ofstream(old / "databox_custom.json.bad") << "kept";
  std::string now = userDataFolder(xdg.c_str(), home.c_str());

  adoptEarlierDataFolder(now, xdg.c_str(), home.c_str());
  EXPECT_EQ(readAll(fs::path(now) / "databox_custom.json"), R"({"scoreTotal": 740})");
  EXPECT_EQ(readAll(fs::path(now) / "databox_custom.json.bad"), "kept");
  EXPECT_FALSE(fs::exists(old));

  // A record in the new folder is never replaced by an old one.
  fs::create_directories(old);
  std::ofstream(old / "databox_custom.json") << R"({"scoreTotal": 1})";
  adoptEarlierDataFolder(now, xdg.c_str(), home.c_str());
  EXPECT_EQ(readAll(fs::path(now) / "databox_custom.json"), R"({"scoreTotal": 740})");
  EXPECT_TRUE(fs::exists(old / "databox_custom.json"));
}
