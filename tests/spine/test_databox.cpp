/*
 * Checks how the databox, the game's saved record, gets from disk to memory and back. Most tests
 * put a JSON file in the fixture's folder, call init with the game's defaults, then compare the
 * record in memory with the file. init has to come first, since it gives the databox both its
 * defaults and its folder. The databox is shared by the whole process, so a test that plays
 * several starts calls clear and then init, which makes the values come from the file again.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "libs/playStats.hpp"
#include "spineFixture.hpp"

using nlohmann::json;
using tf::databox;

namespace {

class SpineDataboxTest : public tfspine::SpineTest {
 protected:
  // The stream is a temporary, so it is closed, and the text is on disk, before the next statement
  // calls init. Binary mode keeps the bytes as given, which the backup comparisons depend on.
  void write(const std::string& text, const std::string& name = "databox_custom.json") {
    std::ofstream(dir + "/" + name, std::ios::binary) << text;
  }
  static json defaults() { return tf::App::defaults(); }
  // Raw ticks of the file clock. They are only compared for equality, so their unit does not
  // matter.
  long long mtimeNs() const {
    return std::filesystem::last_write_time(file()).time_since_epoch().count();
  }
};

TEST_F(SpineDataboxTest, FirstStartWritesExactlyTheDefaults) {
  databox().init(defaults(), dir);
  json want = {{"currentLevelId", 1},       {"scoreTotal", 0},
               {"scoreTotalPrevious", 0},   {"levels", json::object()},
               {"rating_gameStarts", 0},    {"rating_ratingStatus", "notrated"},
               {"rating_nextCheck", 5},     {"isSound", true},
               {"topScores", json::array({{{"name", ""}, {"value", 0}}, {{"name", ""}, {"value", 0}},
                                          {{"name", ""}, {"value", 0}}, {{"name", ""}, {"value", 0}},
                                          {{"name", ""}, {"value", 0}}})}};
  EXPECT_EQ(onDisk(), want);
  EXPECT_EQ(databox().record(), want);
}

TEST_F(SpineDataboxTest, MissingKeyIsFilledAndSavedStoredValuesAndUnknownKeysStay) {
  json old = defaults();
  old.erase("rating_nextCheck");
  old["currentLevelId"] = 6;
  old["isSound"] = false;
  old["fromAnOlderVersion"] = "kept";
  write(old.dump());
  databox().init(defaults(), dir);
  json disk = onDisk();
  EXPECT_EQ(disk["rating_nextCheck"], 5);
  EXPECT_EQ(disk["currentLevelId"], 6);
  EXPECT_EQ(disk["isSound"], false);
  EXPECT_EQ(disk["fromAnOlderVersion"], "kept");
}

TEST_F(SpineDataboxTest, CompleteFileIsNotRewrittenAtInit) {
  write(defaults().dump());
  auto before = mtimeNs();
  // Without the pause a rewrite could land on the same timestamp as the first write, and the check
  // would pass by accident.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  databox().init(defaults(), dir);
  EXPECT_EQ(mtimeNs(), before);
  EXPECT_FALSE(std::filesystem::exists(file() + ".bad"));
}

TEST_F(SpineDataboxTest, TopLevelWritesSaveNestedChangesWaitForSaveData) {
  databox().init(defaults(), dir);
  databox().set("isSound", false);
  EXPECT_EQ(onDisk()["isSound"], false);

  // Held by reference, so the next line writes into the databox's own record, and a change made
  // through a separate get call shows up here too.
  json& levels = databox().get("levels");
  levels["3"] = {{"countWrong", 0}};
  // Live: another reader sees the change before any save.
  EXPECT_EQ(databox().get("levels")["3"]["countWrong"], 0);
  databox().get("levels")["3"]["countWrong"] = 4;
  EXPECT_EQ(levels["3"]["countWrong"], 4);
  EXPECT_FALSE(onDisk()["levels"].contains("3"));
  EXPECT_TRUE(databox().saveData());
  EXPECT_EQ(onDisk()["levels"]["3"]["countWrong"], 4);

  // After a restart the level is found under its own id.
  databox().clear();
  databox().init(defaults(), dir);
  EXPECT_EQ(databox().get("levels")["3"]["countWrong"], 4);
  // The order matters: has comes after get, so it also shows that asking for an unknown key does
  // not create it.
  EXPECT_TRUE(databox().get("nothing").is_null());
  EXPECT_FALSE(databox().has("nothing"));
}

TEST_F(SpineDataboxTest, BrokenFileIsKeptAsideNumberedAndDefaultsUsed) {
  // The first and third are not JSON at all. The second and fourth parse, but a record has to be
  // an object, so they count as broken too.
  const std::string broken[] = {"{oops", "[1, 2, 3]", "", "\"just text\""};
  std::vector<std::string> backups = {file() + ".bad", file() + ".bad.2", file() + ".bad.3", file() + ".bad.4"};
  for (size_t i = 0; i < std::size(broken); ++i) {
    write(broken[i]);
    databox().clear();
    databox().init(defaults(), dir);
    EXPECT_EQ(onDisk(), defaults()) << broken[i];
    // A missing backup stops the test here, because the last loop dereferences what it reads from
    // each of these files.
    ASSERT_TRUE(std::filesystem::exists(backups[i])) << backups[i];
  }
  // Every backup holds what it was, none overwritten.
  for (size_t i = 0; i < std::size(broken); ++i) EXPECT_EQ(*eng::readTextFile(backups[i]), broken[i]);
}

TEST_F(SpineDataboxTest, WrongTypedKnownKeysTakeTheirDefaultOthersKept) {
  struct Case {
    const char* key;
    json bad;
  };
  // Each case spoils one key of an otherwise good record. Level ids 0 and 9 are whole numbers but
  // out of range, and the null in the last case is a key that is present with a wrong value, not a
  // missing key.
  const Case cases[] = {
      {"levels", "a string"},
      {"topScores", json::array({{{"name", "A"}, {"value", 5}}})},  // not five rows
      {"topScores", json::array({1, 2, 3, 4, 5})},
      {"topScores", json::array({{{"name", 1}, {"value", 5}}, {{"name", ""}, {"value", 0}},
                                 {{"name", ""}, {"value", 0}}, {{"name", ""}, {"value", 0}},
                                 {{"name", ""}, {"value", 0}}})},
      {"currentLevelId", 0},
      {"currentLevelId", 9},
      {"currentLevelId", "3"},
      {"currentLevelId", 2.5},
      {"isSound", "yes"},
      {"scoreTotal", json::object()},
      {"rating_ratingStatus", "maybe"},
      {"rating_nextCheck", nullptr},
  };
  for (const Case& c : cases) {
    json rec = defaults();
    rec["scoreTotalPrevious"] = 777;  // a good value elsewhere stays
    rec[c.key] = c.bad;
    write(rec.dump());
    databox().clear();
    databox().init(defaults(), dir);
    EXPECT_EQ(databox().get(c.key), defaults()[c.key]) << c.key << " = " << c.bad.dump();
    EXPECT_EQ(onDisk()[c.key], defaults()[c.key]) << c.key;
    EXPECT_EQ(onDisk()["scoreTotalPrevious"], 777) << c.key;
  }
  // Each repaired file also stays beside it as it was, in its own numbered backup.
  EXPECT_EQ(json::parse(*eng::readTextFile(file() + ".bad"))["levels"], "a string");
  // The first backup has no number, so the second is .bad.2 and the last of the twelve cases is
  // .bad.12.
  std::string last = file() + ".bad." + std::to_string(std::size(cases));
  EXPECT_EQ(json::parse(*eng::readTextFile(last))["rating_nextCheck"], nullptr);
}

TEST_F(SpineDataboxTest, WrongTypedFieldsInsideALevelCountAsMissing) {
  json rec = defaults();
  rec["currentLevelId"] = 3.0;  // a whole number written as 3.0 is fine
  // Only the bad part goes, at the deepest place possible. Level 1 loses screen 2, score and the
  // negative countCorrect; level 2 is no object and goes whole; level 4 loses question 0 and
  // screen 7 but keeps an empty screen 1; level 5 loses screens and stays as an empty object.
  rec["levels"] = {
      {"1", {{"screens", {{"1", {{"currentQuestionId", 3}}}, {"2", "junk"}}},
             {"currentScreenId", 2}, {"score", "lots"}, {"scorePrevious", 40},
             {"countCorrect", -1}, {"countWrong", 1}}},
      {"2", "not a record"},
      {"4", {{"screens", {{"1", {{"currentQuestionId", 0}}}}}, {"currentScreenId", 7}}},
      {"5", {{"screens", 12}}},
  };
  write(rec.dump());
  databox().init(defaults(), dir);
  // Byte for byte the text as written, so the backup holds the record before any repair.
  EXPECT_EQ(*eng::readTextFile(file() + ".bad"), rec.dump());
  json want = {
      {"1", {{"screens", {{"1", {{"currentQuestionId", 3}}}}}, {"currentScreenId", 2},
             {"scorePrevious", 40}, {"countWrong", 1}}},
      {"4", {{"screens", {{"1", json::object()}}}}},
      {"5", json::object()},
  };
  EXPECT_EQ(databox().get("levels"), want);
  EXPECT_EQ(onDisk()["levels"], want);
  // Checked apart from the value, because the JSON library treats 3 and 3.0 as equal.
  EXPECT_TRUE(databox().get("currentLevelId").is_number_integer());
  EXPECT_EQ(databox().get("currentLevelId"), 3);
}

TEST_F(SpineDataboxTest, UnwritableSaveIsSkippedAndTheNextSaveTriesAgain) {
  std::string missing = dir + "/not-yet";
  databox().init(defaults(), missing);  // the folder is not there: the save is skipped
  EXPECT_FALSE(databox().saveData());
  databox().get("levels")["2"] = {{"score", 50}};
  EXPECT_EQ(databox().get("isSound"), true);  // the record in memory is whole
  std::filesystem::create_directories(missing);
  // Only isSound is set, yet this save carries the whole record, so the score put in while the
  // folder was missing reaches the disk as well.
  databox().set("isSound", false);
  auto disk = eng::readJsonFile(missing + "/databox_custom.json");
  ASSERT_TRUE(disk);
  EXPECT_EQ((*disk)["isSound"], false);
  EXPECT_EQ((*disk)["levels"]["2"]["score"], 50);
  EXPECT_EQ((*disk)["rating_nextCheck"], 5);
}

TEST_F(SpineDataboxTest, AVeryLongListOfTimesIsCutWhenTheRecordLoads) {
  json rec = defaults();
  // Far over the limit: 100000 times of 700 each. Only the list is shortened; the count beside it
  // must stay 3.
  rec["stats"] = {{"levels", {{"4", {{"right", 3}, {"times", json(std::vector<int>(100000, 700))}}}}}};
  write(rec.dump());
  databox().init(defaults(), dir);
  EXPECT_EQ(databox().get("stats")["levels"]["4"]["times"].size(), tf::stats::kMaxTimes);
  EXPECT_EQ(onDisk()["stats"]["levels"]["4"]["times"].size(), tf::stats::kMaxTimes) << "saved cut";
  EXPECT_EQ(onDisk()["stats"]["levels"]["4"]["right"], 3);
}

TEST_F(SpineDataboxTest, LeftoverTemporaryFromAnInterruptedSaveIsIgnored) {
  json rec = defaults();
  rec["currentLevelId"] = 4;
  write(rec.dump());
  // The first 40 characters are not valid JSON, so reading this file in place of the real one
  // would lose level 4. The save below must also work with the leftover in its way.
  write(rec.dump().substr(0, 40), "databox_custom.json.tmp");  // half a save
  databox().init(defaults(), dir);
  EXPECT_EQ(databox().get("currentLevelId"), 4);
  EXPECT_TRUE(databox().saveData());
  EXPECT_EQ(onDisk()["currentLevelId"], 4);
}

TEST_F(SpineDataboxTest, ProcessKilledDuringSavesLeavesAWholeFile) {
  databox().init(defaults(), dir);
  for (int round = 0; round < 6; ++round) {
    pid_t pid = fork();
    // A failed fork returns -1, and kill with -1 would signal every process this user may signal,
    // so the test must stop here.
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Save ever larger records as fast as possible until killed.
      for (long n = 0;; ++n) {
        // The padding grows by one character per save and starts again from none after 49999, so
        // the kill can hit writes of many sizes.
        databox().get("levels")["1"] = {{"score", n}, {"padding", std::string(static_cast<size_t>(n % 50000), 'x')}};
        databox().saveData();
      }
      _exit(0);
    }
    // The wait grows from 30 ms to 115 ms over the six rounds, so the kills fall at different
    // points of the child's work.
    std::this_thread::sleep_for(std::chrono::milliseconds(30 + 17 * round));
    kill(pid, SIGKILL);
    int status = 0;
    // Waits until the child is really gone; before that it could still change the file while it is
    // being read.
    waitpid(pid, &status, 0);
    std::string err;
    auto disk = eng::readJsonFile(file(), &err);
    ASSERT_TRUE(disk) << "round " << round << ": " << err;
    EXPECT_TRUE(disk->is_object());
    EXPECT_EQ((*disk)["rating_nextCheck"], 5);
    // A fresh start from whatever is there loads without a backup being made.
    databox().clear();
    // The child changed only its own copy of the memory. Loading its file here means the next
    // round's child starts from the record this one left.
    databox().init(defaults(), dir);
    EXPECT_FALSE(std::filesystem::exists(file() + ".bad"));
  }
}

}  // namespace
