// An earlier version's data folder brought over: once, never over a newer record, by the
// program before anything reads the folder; when a rename cannot do it (another file system)
// the files are copied, read back and only then removed; a move that stopped half way is taken
// up again at the next start, the record last.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/folders.hpp"
#include "engine/log.hpp"
#include "libs/earlierDataFolder.hpp"
#include "support/programRun.hpp"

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
  void adopt() const { tf::adoptEarlierDataFolder(now.string(), xdg.c_str(), home.c_str()); }
};

const std::map<std::string, std::string> kFiles = {
    {"databox_custom.json", R"({"scoreTotal": 740})"},
    {"databox_player2.json", R"({"player": {"name": "Bo"}})"},
    {"settings.json", "{\n  \"volume\": 0.5\n}\n"},
    {"databox_custom.json.bad", std::string("kept\0bytes", 10)},
};

TEST(Folders, AnEarlierDataFolderIsAdoptedOnceAndNeverOverANewerRecord) {
  tftest::RunFolder dir;
  fs::path home = dir.path;
  fs::path xdg = home / "data";
  fs::path old = xdg / "Tallyfruit" / "tallyfruit";
  fs::create_directories(old);
  std::ofstream(old / "databox_custom.json") << R"({"scoreTotal": 740})";
  std::ofstream(old / "databox_custom.json.bad") << "kept";
  std::string now = eng::userDataFolder(xdg.c_str(), home.c_str());

  tf::adoptEarlierDataFolder(now, xdg.c_str(), home.c_str());
  EXPECT_EQ(readAll(fs::path(now) / "databox_custom.json"), R"({"scoreTotal": 740})");
  EXPECT_EQ(readAll(fs::path(now) / "databox_custom.json.bad"), "kept");
  EXPECT_FALSE(fs::exists(old));

  // A record in the new folder is never replaced by an old one.
  fs::create_directories(old);
  std::ofstream(old / "databox_custom.json") << R"({"scoreTotal": 1})";
  tf::adoptEarlierDataFolder(now, xdg.c_str(), home.c_str());
  EXPECT_EQ(readAll(fs::path(now) / "databox_custom.json"), R"({"scoreTotal": 740})");
  EXPECT_TRUE(fs::exists(old / "databox_custom.json"));
}

// The program brings the earlier folder over before the engine reads settings.json (the
// language a grown-up picked) and before the game writes a fresh record.
TEST(Folders, TheProgramStartsFromTheEarlierFoldersSettingsAndRecord) {
  tftest::RunFolder dir;
  fs::path old = fs::path(dir.path) / "data" / "Tallyfruit" / "tallyfruit";
  fs::create_directories(old);
  std::ofstream(old / "settings.json") << R"({"lang": "de"})";
  std::ofstream(old / "databox_custom.json") << R"({"scoreTotal": 740})";
  ASSERT_EQ(tftest::runProgram({"--headless", "--run-ms", "300", "--trace", dir / "trace.jsonl"},
                               {"HOME=" + dir.path, "XDG_DATA_HOME=" + dir / "data"}),
            0);
  auto record = tftest::readJson(dir / "data/tallyfruit/databox_custom.json");
  ASSERT_TRUE(record.is_object());
  EXPECT_EQ(record.value("scoreTotal", 0), 740);
  EXPECT_FALSE(fs::exists(old));
  auto trace = tftest::readTrace(dir / "trace.jsonl");
  auto sound = std::find_if(trace.begin(), trace.end(), [](const auto& e) { return e["name"] == "sound"; });
  ASSERT_NE(sound, trace.end());
  EXPECT_EQ((*sound)["data"]["lang"], "de");
}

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
