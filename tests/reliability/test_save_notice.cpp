// While progress cannot be saved a grown-up sees why at the foot of the screen; the notice
// goes when saving works again, and leaving the game saves what changed last.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/engine.hpp"
#include "engine/locale.hpp"
#include "libs/databox.hpp"
#include "modules/app/saveNotice.hpp"
#include "scenes/startup.hpp"
#include "support/gameTestSupport.hpp"

namespace fs = std::filesystem;

namespace {

class SaveNotice : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = tftest::freshTestFolder("tf-notice");
    tftest::freshGameState("iPad", dir);
  }
  void TearDown() override {
    tf::showSaveNotice("");
    tftest::releaseGameState(dir);
  }
  std::string file() const { return dir + "/databox_custom.json"; }
  // Nothing can be written in the folder, whoever runs this: a file stands in its place.
  void blockFolder() {
    fs::rename(dir, dir + ".away");
    std::ofstream(dir) << "";
  }
  void unblockFolder() {
    fs::remove(dir);
    fs::rename(dir + ".away", dir);
  }
  std::string dir;
};

TEST_F(SaveNotice, ShownWhileSavesFailAndGoneWhenTheyWork) {
  tf::startup();
  eng::engine().advance(500);
  EXPECT_FALSE(tf::saveNoticeShown());
  blockFolder();
  tf::databox().set("isSound", false);
  eng::engine().advance(100);
  EXPECT_TRUE(tf::saveNoticeShown());
  auto top = eng::engine().scenes().topLayer();
  ASSERT_TRUE(top);
  bool onTop = false;
  std::string words;
  for (auto& c : top->children())
    if (c->name == "saveNotice") {
      onTop = true;
      for (auto& part : std::static_pointer_cast<eng::Group>(c)->children())
        if (auto t = std::dynamic_pointer_cast<eng::Text>(part)) words = t->text();
    }
  EXPECT_TRUE(onTop);
  // A parent's words, not the system's reason (which stays in the log).
  EXPECT_EQ(words, eng::tr("saveNotice"));
  EXPECT_EQ(words.find('('), std::string::npos) << words;
  unblockFolder();
  tf::databox().set("isSound", true);
  EXPECT_FALSE(tf::saveNoticeShown());
}

TEST_F(SaveNotice, AFolderThatCannotBeWrittenAtStartShowsItAtOnce) {
  blockFolder();
  tf::startup();
  eng::engine().advance(500);
  EXPECT_TRUE(tf::saveNoticeShown());
  unblockFolder();
}

TEST_F(SaveNotice, LeavingTheGameSavesWhatChangedSinceTheLastSave) {
  tf::startup();
  eng::engine().advance(500);
  tf::databox().get("levels")["4"] = {{"score", 300}};  // a nested change waits for a save
  eng::engine().input().systemEvent("applicationExit");
  auto disk = eng::readJsonFile(file());
  ASSERT_TRUE(disk);
  EXPECT_EQ((*disk)["levels"]["4"]["score"], 300);
}

}  // namespace
