/*
 * Checks that a start option turning sound off silences the run while the saved file keeps its own
 * setting, until a sound-option event replaces the override.
 */
#include "levelFixture.hpp"
#include "modules/app/sound.hpp"

using tflevel::GameTest;

TEST_F(GameTest, SoundOverrideHoldsForTheRunWithoutBeingSavedUntilThePlayerChooses) {
  tf::app().startOptions.sound = false;
  bool done = false;
  // The callback must run before playSound returns, since done is checked on the next line without
  // advancing the engine.
  tf::sound().playSound("perfectScore", [&] { done = true; });
  EXPECT_TRUE(done) << "sound off plays nothing and completes at once";
  tf::databox().saveData();
  auto onDisk = eng::readJsonFile(dir + "/databox_custom.json");
  ASSERT_TRUE(onDisk);
  EXPECT_EQ((*onDisk)["isSound"], true) << "the override is not saved";
  // The menu's choice wins over the override from then on, and is saved.
  tf::eventManager().dispatchEvent(tf::events::SOUND_OPTION_CHANGE, false);
  tf::eventManager().dispatchEvent(tf::events::SOUND_OPTION_CHANGE, true);
  EXPECT_FALSE(tf::app().startOptions.sound.has_value());
  EXPECT_TRUE(tf::sound().isSoundOn());
  onDisk = eng::readJsonFile(dir + "/databox_custom.json");
  EXPECT_EQ((*onDisk)["isSound"], true);
}
