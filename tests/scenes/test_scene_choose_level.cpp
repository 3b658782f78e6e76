#include "modules/app/scenes.hpp"
#include "scenes/scene_choose_level.hpp"
#include "scenesFixture.hpp"

using tf::sceneChooseLevel;
namespace scenes = tf::scenes;

namespace {

class ChooseLevelTest : public tfscenes::ScenesTest {
 protected:
  void SetUp() override {
    ScenesTest::SetUp();
    go(scenes::SCENE_CHOOSE_LEVEL);
    clearLogs();
  }
};

TEST_F(ChooseLevelTest, PictureOrLabelOfATileStartsItsLevelAndStoresIt) {
  for (bool onLabel : {false, true}) {
    for (int level : {8, 3}) {
      go(scenes::SCENE_CHOOSE_LEVEL);
      clearLogs();
      auto tile = sceneChooseLevel().tile(level);
      ASSERT_TRUE(tile);
      tapObject(onLabel ? tile->label : tile->picture);
      ASSERT_EQ(count("scene_change"), 1) << level << (onLabel ? " label" : " picture");
      EXPECT_EQ(lastData("scene_change")["level"], level);
      EXPECT_EQ(lastData("scene_change")["sceneName"], scenes::SCENE_INSTRUCTIONS);
      settle();
      EXPECT_EQ(sm().currentSceneName(), scenes::SCENE_INSTRUCTIONS);
      EXPECT_EQ(onDisk()["currentLevelId"], level);
      // No click sound on the tiles.
      EXPECT_EQ(std::count(plays.begin(), plays.end(), "soundButtonClick"), 0);
    }
  }
}

TEST_F(ChooseLevelTest, APressedTileShiftsByThreeAndComesBackOnRelease) {
  auto tile = sceneChooseLevel().tile(5);
  auto c = centre(tile->picture);
  e().input().touch(eng::TouchPhase::Began, c.x, c.y);
  EXPECT_DOUBLE_EQ(tile->x, 3);
  EXPECT_DOUBLE_EQ(tile->y, 3);
  e().input().touch(eng::TouchPhase::Ended, c.x, c.y);
  EXPECT_DOUBLE_EQ(tile->x, 0);
  EXPECT_DOUBLE_EQ(tile->y, 0);
  EXPECT_EQ(lastData("scene_change")["level"], 5);
}

TEST_F(ChooseLevelTest, ATouchThatBeganElsewhereStartsTheTileWhereItEnds) {
  auto two = centre(sceneChooseLevel().tile(2)->picture);
  // From the empty sky below the tree ...
  drag(384, 1000, two.x, two.y);
  EXPECT_EQ(lastData("scene_change")["level"], 2);
  settle();
  go(scenes::SCENE_CHOOSE_LEVEL);
  clearLogs();
  // ... and from another tile.
  auto seven = centre(sceneChooseLevel().tile(7)->label);
  drag(seven.x, seven.y, two.x, two.y);
  EXPECT_EQ(lastData("scene_change")["level"], 2);
  EXPECT_FALSE(sceneChooseLevel().tile(7)->isPressed());
}

TEST_F(ChooseLevelTest, ATouchThatLeavesTheTilesChoosesNothingAndReleasesTheTile) {
  auto tile = sceneChooseLevel().tile(1);
  auto c = centre(tile->picture);
  drag(c.x, c.y, 384, 1000);
  EXPECT_EQ(count("scene_change"), 0);
  EXPECT_FALSE(tile->isPressed());
}

TEST_F(ChooseLevelTest, TheTreeHangsFromDesignY300) {
  // 1024 units high: 300 - 171.
  EXPECT_DOUBLE_EQ(sceneChooseLevel().treeGroup->y, 129);
  boot("iPhoneTall");
  go(scenes::SCENE_CHOOSE_LEVEL);
  EXPECT_NEAR(sceneChooseLevel().treeGroup->y, 300 + (e().contentHeight() - 1366) / 2, 1e-9);
  EXPECT_NEAR(sceneChooseLevel().treeGroup->y, 300, 0.5);
}

}  // namespace
