/*
 * Drives the level chooser with simulated touches and checks what follows: the scene_change event
 * at once, then, after settling, the current scene and the level id stored on disk. Other tests
 * read the tiles' offsets, boxes and stars straight from the scene. Choosing a tile leaves the
 * scene, so a test that goes on must return to it and empty the logs.
 */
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
    // Over both passes the levels run 8, 3, 8, 3, so each round differs from the one before and a
    // stored id left over from it cannot pass.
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
  // Sent as two separate phases so the shift can be read while the finger is still down.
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
  // Both drags expect level 2, so without this the first one's entry would pass for a second drag
  // that did nothing.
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
  // Half of the height beyond 1366 is added to 300; at 1024 the same sum gives 300 - 171 = 129.
  // The next check therefore holds this phone's height to within one unit of 1366.
  EXPECT_NEAR(sceneChooseLevel().treeGroup->y, 300 + (e().contentHeight() - 1366) / 2, 1e-9);
  EXPECT_NEAR(sceneChooseLevel().treeGroup->y, 300, 0.5);
}

// The best result of each level, read from the record, as stars under its label: clear of
// the label, of every other tile, and of the phone's screen edge; a tap on them plays the level.
TEST_F(ChooseLevelTest, EachLevelShowsItsBestResultAsStarsBesideItsLabel) {
  nlohmann::json rec = {{"levels", {{"4", {{"scorePrevious", 500}}}}},  // completed before stars were kept
              {"stats", {{"levels", {{"1", {{"stars", 3}}}, {"2", {{"stars", 2}}}, {"8", {{"stars", 1}}}}}}}};
  boot("iPhoneTall", rec);
  go(scenes::SCENE_CHOOSE_LEVEL);
  // Indexed by level - 1. Level 4 has only a previous score and still gets one star; levels 3, 5,
  // 6 and 7 have no entry, so they get 0 and no star row.
  const int expected[] = {3, 2, 0, 1, 0, 0, 0, 1};
  for (int level = 1; level <= 8; ++level) {
    auto tile = sceneChooseLevel().tile(level);
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->stars, expected[level - 1]) << level;
    if (expected[level - 1] == 0) {
      EXPECT_FALSE(tile->starRow) << level;
      continue;
    }
    ASSERT_TRUE(tile->starRow);
    ASSERT_EQ(tile->starRow->numChildren(), 3u);
    int earned = 0;
    for (size_t i = 0; i < 3; ++i) {
      auto star = tile->starRow->child(i);
      // The row holds three stars whatever the result, and only the earned ones count: level 2 has
      // two of three.
      earned += star->name == "starEarned";
      auto b = star->contentBounds();
      // Legible at phone size: at least 40 pixels across.
      EXPECT_GE((b.xMax - b.xMin) * e().content().pixelsPerUnit, 40) << level;
      EXPECT_GE(b.xMin, 0);
      EXPECT_LE(b.xMax, e().contentWidth());
      // The level's own picture is passed over as null, so its stars may lie on that picture but
      // not on its label.
      for (int other = 1; other <= 8; ++other)
        for (const auto& img : {sceneChooseLevel().tile(other)->label, other == level ? nullptr : sceneChooseLevel().tile(other)->picture}) {
          if (!img) continue;
          auto o = img->contentBounds();
          bool overlap = b.xMin < o.xMax && o.xMin < b.xMax && b.yMin < o.yMax && o.yMin < b.yMax;
          EXPECT_FALSE(overlap) << "a star of level " << level << " on the label or picture of level " << other;
        }
    }
    EXPECT_EQ(earned, expected[level - 1]) << level;
  }
  clearLogs();
  tapObject(sceneChooseLevel().tile(2)->starRow->child(1));
  EXPECT_EQ(lastData("scene_change")["level"], 2);
}

}  // namespace
