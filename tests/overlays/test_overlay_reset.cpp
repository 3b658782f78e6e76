// The reset prompt: resume keeps everything, start new game clears progress and scores.
#include "overlaysFixture.hpp"

#include "scenes/scene_overlay_reset.hpp"

namespace tfoverlays {
namespace {

const char* kReset = "scenes.scene_overlay_reset";

// A game under way with five scores, 1000 down to 600. The start raises rating_gameStarts from 7
// to 8, still below rating_nextCheck 12, so the rating prompt is not due.
json inProgress() {
  json top = json::array();
  for (int i = 0; i < 5; ++i) top.push_back({{"name", "P" + std::to_string(i)}, {"value", 1000 - i * 100}});
  return {{"currentLevelId", 3},
          {"scoreTotal", 2500},
          {"scoreTotalPrevious", 2000},
          {"levels", {{"1", {{"score", 900}, {"screen", 2}}}}},
          {"rating_gameStarts", 7},
          {"rating_ratingStatus", "notrated"},
          {"rating_nextCheck", 12},
          {"isSound", false},
          {"topScores", top}};
}

class ResetOverlay : public OverlaysTest {
 protected:
  tf::SceneOverlayReset& ov() { return tf::sceneOverlayReset(); }
};

TEST_F(ResetOverlay, ResumeKeepsTheRecordAndShowsTheChooser) {
  boot("iPad", inProgress());
  // Read after boot, so that changes made by the start itself are not taken for changes made by
  // the overlay.
  json before = onDisk();
  openOverlay(kReset);
  ASSERT_EQ(sm().overlayName(), kReset);
  tap(5, e().contentHeight() - 5);  // beside the panel: the question stays
  EXPECT_EQ(sm().overlayName(), kReset);
  tapObject(ov().btnResume);
  EXPECT_TRUE(sm().overlayName().empty());
  EXPECT_EQ(sm().currentSceneName(), "scenes.scene_choose_level");
  json after = onDisk();
  for (const char* k : {"levels", "topScores", "scoreTotal", "scoreTotalPrevious", "currentLevelId"})
    EXPECT_EQ(after[k], before[k]) << k;
}

TEST_F(ResetOverlay, StartNewGameClearsProgressAndKeepsLevelSoundAndRating) {
  boot("iPad", inProgress());
  // Taken from the file rather than from the 7 in the record, because starting the game already
  // counts one more.
  int starts = onDisk()["rating_gameStarts"];
  openOverlay(kReset);
  tapObject(ov().btnStartNewGame);
  EXPECT_TRUE(sm().overlayName().empty());
  EXPECT_EQ(count("reset_game"), 1);
  // lastData gives null for a missing event, so this also tells an empty object from no data.
  EXPECT_EQ(lastData("reset_game"), json::object());
  EXPECT_EQ(sm().currentSceneName(), "scenes.scene_choose_level");
  json r = onDisk();
  EXPECT_EQ(r["levels"], json::object());
  EXPECT_EQ(r["scoreTotal"], 0);
  EXPECT_EQ(r["scoreTotalPrevious"], 0);
  ASSERT_EQ(r["topScores"].size(), 5u);
  // The table keeps its five rows and blanks each one, instead of becoming an empty list.
  for (auto& row : r["topScores"]) EXPECT_EQ(row, json({{"name", ""}, {"value", 0}}));
  EXPECT_EQ(r["currentLevelId"], 3);
  EXPECT_EQ(r["isSound"], false);
  EXPECT_EQ(r["rating_gameStarts"], starts);
  EXPECT_EQ(r["rating_nextCheck"], 12);
  EXPECT_EQ(r["rating_ratingStatus"], "notrated");
}

TEST_F(ResetOverlay, VoiceOverAfterItAppearsAndBackKeyClosesIt) {
  boot("AndroidTablet");
  // Drops the sounds of the start, so the last key below can only come from the overlay.
  plays.clear();
  openOverlay(kReset);
  ASSERT_FALSE(plays.empty());
  EXPECT_EQ(plays.back(), "start_will_reset_scores");
  // Sent straight to the input, unlike tap, so the test has to advance the clock itself.
  e().input().key("back", "up");
  settle();
  EXPECT_TRUE(sm().overlayName().empty());
  // The back key leaves the player on the start scene, whereas both buttons lead to the level
  // chooser.
  EXPECT_EQ(sm().currentSceneName(), "scenes.scene_start");
}

}  // namespace
}  // namespace tfoverlays
