// An earlier data folder brought over when a rename cannot do it: on another file system the
// files are copied, read back and only then removed; a move that stopped half way is taken
// up again at the next start, the record last.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/folders.hpp"
#include "engine/log.hpp"

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Folders {
  fs::path home, xdg, old, now;
  Folders() {
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string tag = std::string(info->name()) + "-" + std::to_string(getpid());
    // The earlier folder in memory (/dev/shm), the new one on disk: two file systems.
    home = fs::path("/dev/shm") / ("tf-resume-" + tag);
    xdg = home / "data";
    old = xdg / "Tallyfruit" / "tallyfruit";
    now = fs::temp_directory_path() / ("tf-resume-now-" + tag) / "tallyfruit";
    fs::remove_all(home);
    fs::remove_all(now.parent_path());
    fs::create_directories(old);
  }
  ~Folders() {
    std::error_code ec;
    fs::remove_all(home, ec);
    fs::remove_all(now.parent_path(), ec);
  }
  bool twoFileSystems() const {
    struct stat a {}, b {};
    fs::create_directories(now.parent_path());
    return stat(home.c_str(), &a) == 0 && stat(now.parent_path().c_str(), &b) == 0 && a.st_dev != b.st_dev;
  }
  void adopt() const { eng::adoptEarlierDataFolder(now.string(), xdg.c_str(), home.c_str()); }
};

const std::map<std::string, std::string> kFiles = {
    {"databox_custom.json", R"({"scoreTotal": 740})"},
    {"databox_player2.json", R"({"player": {"name": "Bo"}})"},
    {"settings.json", "{\n  \"volume\": 0.5\n}\n"},
    {"databox_custom.json.bad", std::string("kept\0bytes", 10)},
};

TEST(FolderResume, AnEarlierFolderOnAnotherFileSystemIsCopiedVerifiedAndRemoved) {
  Folders f;
  if (!f.twoFileSystems()) GTEST_SKIP() << "/dev/shm is on the same file system as " << f.now;
  for (auto& [name, bytes] : kFiles) std::ofstream(f.old / name, std::ios::binary) << bytes;
  eng::setQuiet(true);
  f.adopt();
  eng::setQuiet(false);
  for (auto& [name, bytes] : kFiles) EXPECT_EQ(readAll(f.now / name), bytes) << name;
  EXPECT_FALSE(fs::exists(f.old)) << "the earlier folder goes once everything is over";
}

TEST(FolderResume, AMoveThatStoppedHalfWayIsTakenUpAtTheNextStart) {
  Folders f;
  if (!f.twoFileSystems()) GTEST_SKIP() << "/dev/shm is on the same file system as " << f.now;
  for (auto& [name, bytes] : kFiles) std::ofstream(f.old / name, std::ios::binary) << bytes;
  // Stopped after two files: one copied whose old copy was not yet removed, one removed.
  fs::create_directories(f.now);
  std::ofstream(f.now / "settings.json", std::ios::binary) << kFiles.at("settings.json");
  fs::copy_file(f.old / "databox_player2.json", f.now / "databox_player2.json");
  fs::remove(f.old / "databox_player2.json");
  eng::setQuiet(true);
  f.adopt();
  eng::setQuiet(false);
  for (auto& [name, bytes] : kFiles) EXPECT_EQ(readAll(f.now / name), bytes) << name;
  EXPECT_FALSE(fs::exists(f.old));
  // A file of the new folder's own that differs from the earlier one is never replaced.
  fs::remove(f.now / "databox_custom.json");
  fs::create_directories(f.old);
  std::ofstream(f.old / "databox_custom.json") << R"({"scoreTotal": 1})";
  std::ofstream(f.old / "settings.json") << "{}";
  f.adopt();
  EXPECT_EQ(readAll(f.now / "settings.json"), kFiles.at("settings.json"));
  EXPECT_EQ(readAll(f.now / "databox_custom.json"), R"({"scoreTotal": 1})");
  EXPECT_EQ(readAll(f.old / "settings.json"), "{}") << "what was not brought over stays";
}

}  // namespace
