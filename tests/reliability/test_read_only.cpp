// A data folder on a file system that takes no writes (a read-only bind mount in a mount
// namespace of the program's own, since a folder's permissions do not stop root): the game
// plays a level, switches players, opens the grown-ups' corner for its CSV, a start over and
// a volume, says once that progress cannot be saved, ends normally, and every file in the
// folder is as it was.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

#include "programRun.hpp"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

std::map<std::string, std::string> filesOf(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (auto& e : fs::directory_iterator(dir)) {
    std::ifstream in(e.path(), std::ios::binary);
    out[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return out;
}

TEST(ReadOnlyData, TheGamePlaysOnFromWhatItHoldsAndTouchesNoFile) {
  if (std::system("unshare -m sh -c 'mount --bind / /mnt && mount -o remount,ro,bind /mnt' 2>/dev/null") != 0)
    GTEST_SKIP() << "no mount namespace with a read-only bind mount here (needs root and unshare)";
  tfrun::TempDir d("tf-readonly");
  const std::string data = d.path + "/data";
  fs::create_directories(data);
  json one = {{"currentLevelId", 2},
              {"player", {{"name", "Ann"}, {"fruit", "plum"}}},
              {"levels", {{"1", {{"score", 0}, {"scorePrevious", 700}, {"countCorrect", 0}, {"countWrong", 0},
                                 {"currentScreenId", 1}, {"screens", json::object()}}}}},
              {"stats", {{"levels", {{"1", {{"right", 7}, {"wrong", 1}, {"firstTry", 6}, {"times", {900, 1500}}}}}}}}};
  d.writeFile("data/databox_custom.json", one.dump());
  d.writeFile("data/databox_player2.json", json{{"player", {{"name", "Bo"}}}}.dump());
  d.writeFile("data/settings.json", json{{"volumes", {{"voice", 0.5}}}}.dump());
  const auto before = filesOf(data);
  d.writeFile("input.jsonl",
              "{\"t\":20000,\"event\":\"on_parental_gate_solved\",\"data\":\"pg_grownups\"}\n"
              "{\"t\":20010,\"event\":\"show_overlay\",\"data\":{\"sceneName\":\"scenes.scene_overlay_grownups\","
              "\"params\":{\"parentalCategory\":\"pg_grownups\"}}}\n"
              "{\"t\":20600,\"key\":\"c\"}\n{\"t\":20900,\"key\":\"s\"}\n{\"t\":21200,\"key\":\"right\"}\n"
              "{\"t\":21500,\"key\":\"o\"}\n{\"t\":21800,\"key\":\"return\"}\n{\"t\":22200,\"key\":\"back\"}\n"
              "{\"t\":23000,\"event\":\"player_switch\",\"data\":2}\n");
  const std::string cmd = "unshare -m sh -c 'mount --bind " + data + " " + data + " && mount -o remount,ro,bind " +
                          data + " " + data + " && exec " + tfrun::programPath() +
                          " --headless --level 1 --autoplay correct --seed 4 --run-ms 40000 --data-dir " + data +
                          " --input " + d.path + "/input.jsonl' >/dev/null 2>" + d.path + "/stderr.txt";
  int rc = std::system(cmd.c_str());
  std::ifstream in(d.path + "/stderr.txt");
  std::string err((std::istreambuf_iterator<char>(in)), {});
  ASSERT_TRUE(WIFEXITED(rc)) << err.substr(0, 3000);
  EXPECT_EQ(WEXITSTATUS(rc), 0) << err.substr(0, 3000);
  // The game met the folder that takes no writes (and said so), and changed nothing in it.
  EXPECT_NE(err.find("Read-only file system"), std::string::npos) << err.substr(0, 3000);
  size_t said = 0;
  for (size_t at = 0; (at = err.find("progress cannot be saved", at)) != std::string::npos; ++at) ++said;
  EXPECT_GE(said, 1u) << err.substr(0, 3000);
  EXPECT_LE(said, 2u) << "once per record in hand:\n" << err.substr(0, 3000);
  EXPECT_EQ(filesOf(data), before);
}

}  // namespace
