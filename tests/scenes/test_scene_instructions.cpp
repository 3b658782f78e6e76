/*
 * Checks how the instructions scene turns a touch into either a start of the level or a swipe,
 * when its spoken instructions and pictures go away, and where its panel stands. Most tests enter
 * a level, touch the panel or a button, and read the event log before settling, because the panel
 * no longer exists once the scene is off screen.
 */
#include "engine/system.hpp"
#include "libs/databox.hpp"
#include "modules/app/scenes.hpp"
#include "modules/menu/slideout_menu.hpp"
#include "scenes/scene_instructions.hpp"
#include "scenesFixture.hpp"

using tf::sceneInstructions;
namespace scenes = tf::scenes;

namespace {

class InstructionsTest : public tfscenes::ScenesTest {
 protected:
  // Empties the logs after arriving, so that counts and the first sound played belong to the
  // test's own touch.
  void enter(int level) {
    go(scenes::SCENE_INSTRUCTIONS, {{"level", level}});
    clearLogs();
  }
  eng::Point panelCentre() { return centre(sceneInstructions().panel->picture); }
};

TEST_F(InstructionsTest, DragsShorterThanTheSwipeThresholdAreTapsOnThePanel) {
  // Only the sideways distance decides: 179 either way is still a tap and 180 is not, while 300
  // straight down still starts the level.
  struct Case {
    double dx, dy;
    bool starts;
  } cases[] = {{0, 0, true}, {179, 0, true}, {-179, 0, true}, {180, 0, false}, {-180, 0, false}, {0, 300, true}};
  for (const Case& c : cases) {
    enter(2);
    auto p = panelCentre();
    drag(p.x - c.dx / 2, p.y - c.dy / 2, p.x + c.dx / 2, p.y + c.dy / 2);
    EXPECT_EQ(count("scene_change") == 1, c.starts) << c.dx << "," << c.dy;
    if (c.starts) {
      EXPECT_EQ(lastData("scene_change")["sceneName"], scenes::SCENE_LEVEL);
      EXPECT_EQ(plays.front(), "soundButtonClick");
    }
    settle();
    // The case of 180 to the right opens the menu, which has to be closed again before the next
    // case touches the panel.
    if (tf::slideoutMenu().isShown()) {
      tf::slideoutMenu().hide();
      settle(800);
    }
  }
}

TEST_F(InstructionsTest, ASwipeOf180ToTheRightOpensTheMenuInstead) {
  enter(4);
  auto p = panelCentre();
  drag(p.x - 90, p.y, p.x + 90, p.y, 200);
  EXPECT_EQ(count("scene_change"), 0);
  EXPECT_EQ(count("swipe right"), 1);
  EXPECT_TRUE(tf::slideoutMenu().isShown());
  EXPECT_EQ(sm().currentSceneName(), scenes::SCENE_INSTRUCTIONS);
}

TEST_F(InstructionsTest, ReadsTheLevelsInstructionsAndStopsWhenLeft) {
  go(scenes::SCENE_INSTRUCTIONS, {{"level", 6}});
  EXPECT_TRUE(tf::sound().isPlaying("level6_instructions"));
  clearLogs();
  tapObject(sceneInstructions().btnNext);
  EXPECT_EQ(plays.front(), "soundButtonClick");
  EXPECT_EQ(lastData("scene_change")["sceneName"], scenes::SCENE_LEVEL);
  // Checked before settling: the voice stops with the tap, not at the end of the scene change.
  EXPECT_FALSE(tf::sound().isPlaying("level6_instructions"));
  settle();
  // Once off screen, the level's scenery and picture are gone.
  EXPECT_FALSE(sceneInstructions().panel);
  EXPECT_FALSE(sceneInstructions().background);
}

TEST_F(InstructionsTest, ShowsTheStoredLevelsPictureCentredWithoutATree) {
  tf::databox().set("currentLevelId", 3);
  // With no level passed in, the scene takes the stored one.
  go(scenes::SCENE_INSTRUCTIONS);
  auto& s = sceneInstructions();
  EXPECT_EQ(s.levelId, 3);
  EXPECT_EQ(s.panel->picture->path(), "images/levels/level3/instructions.png");
  EXPECT_DOUBLE_EQ(s.panel->picture->width(), 707);
  EXPECT_DOUBLE_EQ(s.panel->x, (768 - 707) / 2.0);
  EXPECT_FALSE(s.background->scenery->hasTree());
}

TEST_F(InstructionsTest, ThePanelKeepsClearOfTheButtonsAndInsideTheScreenOnEveryDevice) {
  for (const auto& profile : eng::deviceProfiles()) {
    boot(profile.name);
    for (int level = 1; level <= 8; ++level) {
      enter(level);
      auto& s = sceneInstructions();
      auto panel = s.panel->picture->contentBounds();
      std::string where = profile.name + ", level " + std::to_string(level);
      EXPECT_GE(panel.yMin, 0) << where;
      EXPECT_LE(panel.yMax, e().contentHeight()) << where;
      for (const auto& b : {s.btnNext, s.btnMenu}) {
        auto box = b->contentBounds();
        // A button may stand above the panel or to either side, edges touching; one below the
        // panel would fail.
        bool apart = box.yMax <= panel.yMin || box.xMax <= panel.xMin || box.xMin >= panel.xMax;
        EXPECT_TRUE(apart) << where << ": a button at y " << box.yMin << ".." << box.yMax
                           << " sits on the panel from y " << panel.yMin;
      }
    }
  }
}

TEST(InstructionsLayout, PanelAndNextButtonFollowTheScreenShape) {
  // (height - picture) / 3, less 30; less 75 on iPad-sized screens; nothing on tall ones;
  // never above the buttons' foot (plus a gap) while the screen has room below.
  EXPECT_DOUBLE_EQ(tf::SceneInstructions::panelTop(1024, 803, false, true), 12);
  // The buttons' foot at 74 plus a gap of 12 gives 86, since 221 / 3 less 75 would fall above the
  // screen.
  EXPECT_DOUBLE_EQ(tf::SceneInstructions::panelTop(1024, 803, false, true, 74), 86);
  // Only 1024 - 1000 = 24 units are free, so the picture ends at the screen's foot instead of
  // starting at 86.
  EXPECT_DOUBLE_EQ(tf::SceneInstructions::panelTop(1024, 1000, false, true, 74), 24);
  // 134 - 30 = 104 is already below 74 + 12 = 86, so the buttons do not push the panel down.
  EXPECT_DOUBLE_EQ(tf::SceneInstructions::panelTop(1152, 750, false, false, 74), 402.0 / 3 - 30);
  EXPECT_DOUBLE_EQ(tf::SceneInstructions::panelTop(1365, 786, true, false, 94), 579.0 / 3);
  EXPECT_EQ(tf::SceneInstructions::nextButtonTop(false, false), 23);
  EXPECT_EQ(tf::SceneInstructions::nextButtonTop(false, true), 20);
  EXPECT_EQ(tf::SceneInstructions::nextButtonTop(true, false), 40);
}

}  // namespace
