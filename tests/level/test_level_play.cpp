#include "cli/autoplay.hpp"
#include "levelFixture.hpp"
#include "modules/celebrate/replayNextScore.hpp"
#include "modules/celebrate/screenImprovedScore.hpp"
#include "modules/app/sound.hpp"
#include "scenes/scene_level.hpp"

using tflevel::GameTest;
using nlohmann::json;

TEST(LevelResultChoice, OrderOfTheTests) {
  struct Case {
    long long totalPrev, total, prev, wrong;
    const char* want;
  } cases[] = {
      {0, 700, 0, 0, "perfect"},        // first play: never improved
      {0, 500, 0, 2, "good"},
      {0, 300, 0, 3, "good"},
      {0, 300, 0, 4, "needsWork"},
      {600, 900, 300, 9, "improved"},   // beats a last result above 0, whatever the wrong answers
      {600, 600, 300, 0, "perfect"},    // equal is not better
      {600, 500, 300, 5, "needsWork"},
      {600, 900, 0, 1, "good"},         // last result was 0: not an improvement
  };
  for (auto& c : cases) {
    json scores{{"scoreTotalPrevious", c.totalPrev}, {"scoreTotal", c.total}, {"scorePrevious", c.prev},
                {"countWrong", c.wrong}};
    EXPECT_EQ(tf::SceneLevel::chooseResult(scores), c.want) << scores.dump();
  }
}

TEST_F(GameTest, CorrectPlayRunsLevelThreeToItsCelebrationAndResetsThePosition) {
  tf::startAutoplay({"correct", "quit", 3, "Bot"});
  gotoLevel(3);
  ASSERT_TRUE(runUntil(tf::events::LEVELENDANIMATION_COMPLETED, 1, 120000));
  EXPECT_EQ(count(tf::events::ANSWER_CORRECT), 7);
  EXPECT_EQ(count(tf::events::ANSWER_WRONG), 0);
  EXPECT_EQ(count(tf::events::LEVEL_COMPLETED), 1);
  EXPECT_EQ(count(tf::events::SHOW_FRUITS), 1);  // the perfect-score screen shows the fruits
  json& rec = levelRecord(3);
  EXPECT_EQ(rec["currentScreenId"], 1);
  for (auto& [k, s] : rec["screens"].items()) EXPECT_EQ(s["currentQuestionId"], 1) << "screen " << k;
  // The scores in the completion event were taken before the score module reset the level.
  for (auto& e : events)
    if (e.name == tf::events::LEVEL_COMPLETED) {
      EXPECT_EQ(e.data["scores"]["countCorrect"], 7);
      EXPECT_GT(e.data["scores"]["score"].get<int>(), 0);
    }
  EXPECT_EQ(rec["countCorrect"], 0);
}

TEST_F(GameTest, LeavingInTheMiddleResumesOnTheSameScreenAndQuestion) {
  tf::startAutoplay({"correct", "quit", 5, "Bot"});
  gotoLevel(2);
  // Screen A has three questions: after the fourth right answer we are on screen B, question 2.
  ASSERT_TRUE(runUntil(tf::events::ANSWER_CORRECT, 4, 60000));
  ASSERT_TRUE(runUntil(tf::events::QUESTION_SETVALUES, 5, 20000));
  int correctBefore = levelRecord(2)["countCorrect"];
  gotoScene(tf::scenes::SCENE_START);
  EXPECT_EQ(levelRecord(2)["currentScreenId"], 2);
  EXPECT_EQ(levelRecord(2)["screens"]["2"]["currentQuestionId"], 2);
  events.clear();
  gotoLevel(2);
  ASSERT_GE(count(tf::events::QUESTION_SETVALUES), 1);
  EXPECT_EQ(events.front().name, tf::events::QUESTION_SETVALUES);
  EXPECT_EQ(events.front().data["target"], "level2ScreenB");
  EXPECT_EQ(levelRecord(2)["countCorrect"], correctBefore);
}

TEST_F(GameTest, LeavingDuringTheResultWaitPlaysNothing) {
  tf::startAutoplay({"correct", "quit", 7, "Bot"});
  gotoLevel(4);
  ASSERT_TRUE(runUntil(tf::events::LEVEL_COMPLETED, 1, 120000));
  eng::engine().advance(300);  // inside the 1200 ms wait before the result screen
  gotoScene(tf::scenes::SCENE_START);
  eng::engine().advance(15000);
  EXPECT_EQ(count(tf::events::SHOW_FRUITS), 0);
  EXPECT_EQ(count(tf::events::LEVELENDANIMATION_COMPLETED), 0);
  EXPECT_FALSE(tf::sceneLevel().resultScreen);
}

TEST_F(GameTest, ShowingAndHidingTheLevelSceneLeavesNothingBehind) {
  auto& e = eng::engine();
  auto snapshot = [&] {
    return std::vector<long>{static_cast<long>(e.scheduler().liveTweens()), static_cast<long>(e.scheduler().liveTimers()),
                             static_cast<long>(e.scheduler().liveFrameCallbacks()),
                             static_cast<long>(tf::eventManager().listenerCount()), eng::liveDisplayObjects()};
  };
  // Every level once first: its question screens are made once per run and then kept.
  for (int level = 1; level <= 8; ++level) {
    gotoLevel(level);
    e.advance(1500);
    gotoScene(tf::scenes::SCENE_CHOOSE_LEVEL);
  }
  e.advance(2000);
  auto base = snapshot();
  for (int i = 0; i < 12; ++i) {
    gotoLevel(1 + i % 8);
    e.advance(1500);
    gotoScene(tf::scenes::SCENE_CHOOSE_LEVEL);
    e.advance(2000);
  }
  auto after = snapshot();
  const char* what[] = {"tweens", "timers", "frame callbacks", "bus listeners", "display objects"};
  for (size_t i = 0; i < base.size(); ++i) EXPECT_LE(after[i], base[i]) << what[i];
}

TEST_F(GameTest, NextAfterLevelEightLeadsToTheChooserAndLevelOne) {
  tf::databox().set("currentLevelId", 8);
  tf::replayNextScore().onNext();
  EXPECT_EQ(tf::databox().get("currentLevelId"), 1);
  eng::engine().advance(400);
  EXPECT_EQ(eng::engine().scenes().currentSceneName(), tf::scenes::SCENE_CHOOSE_LEVEL);
  tf::replayNextScore().onNext();
  EXPECT_EQ(tf::databox().get("currentLevelId"), 2);
  eng::engine().advance(400);
  EXPECT_EQ(eng::engine().scenes().currentSceneName(), tf::scenes::SCENE_INSTRUCTIONS);
}

TEST_F(GameTest, AReplayThatBeatsTheLastResultGetsTheBalloonStory) {
  tf::startAutoplay({"correct", "quit", 9, "Bot"});
  gotoLevel(2);
  ASSERT_TRUE(runUntil(tf::events::LEVELENDANIMATION_COMPLETED, 1, 120000));
  eng::engine().scenes().hideOverlay();  // the high-score table for the first play
  // Pretend the last result was a weak one, then play again.
  levelRecord(2)["scorePrevious"] = 100;
  tf::databox().saveData();
  gotoScene(tf::scenes::SCENE_START);
  gotoLevel(2);
  ASSERT_TRUE(runUntil(tf::events::LEVEL_COMPLETED, 2, 120000));
  double completedAt = eng::engine().now();
  ASSERT_TRUE(tf::sceneLevel().resultScreen);
  EXPECT_TRUE(std::dynamic_pointer_cast<tf::ImprovedScoreScreen>(tf::sceneLevel().resultScreen));
  EXPECT_EQ(count(tf::events::SHOW_FRUITS), 1);  // only the first play's screen showed them
  ASSERT_TRUE(runUntil(tf::events::LEVELENDANIMATION_COMPLETED, 2, 20000));
  EXPECT_NEAR(eng::engine().now() - completedAt, 9500, 100);  // the story starts at once
}
