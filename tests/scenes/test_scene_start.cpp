/*
 * Checks how the start scene treats saved progress, where it places its buttons and characters,
 * what each button sets off, and how jumps, clouds and music behave when the scene is left,
 * entered again or run without sound. The first test passes handmade JSON to a static function;
 * the scene tests boot the game and read the fixture's logs of played sounds and dispatched
 * events. A test calls clearLogs() before an action to shut out what the boot logged, then lets
 * engine time pass with settle(), go() or advance() where the outcome needs it.
 */
#include <algorithm>

#include "engine/system.hpp"
#include "libs/gameUtils.hpp"
#include "modules/app/app.hpp"
#include "modules/app/scenes.hpp"
#include "modules/app/settings.hpp"
#include "scenes/scene_start.hpp"
#include "scenesFixture.hpp"

using nlohmann::json;
using tf::sceneStart;
namespace scenes = tf::scenes;

namespace {

// The cases vary screens and currentScreenId. Scores and counts stay zero, so they cannot be what
// makes a level count as in progress.
json levelWith(int currentScreenId, json screens) {
  // Each inner pair begins with a string, so the JSON library builds an object from the list, not
  // an array.
  return {{"screens", screens}, {"currentScreenId", currentScreenId}, {"score", 0}, {"scorePrevious", 0},
          {"countCorrect", 0}, {"countWrong", 0}};
}

TEST(SceneStartProgress, WhichSavedLevelsCountAsAGameInProgress) {
  // The outer key is the screen number as text. On screen 1, question 1 is not progress yet, while
  // question 2 is; a current screen of 2 counts even with question 1. Screen 3 with an empty
  // screens object does not.
  const json q1 = {{"1", {{"currentQuestionId", 1}}}};
  const json q2 = {{"1", {{"currentQuestionId", 2}}}};
  struct Case {
    const char* what;
    json levels;
    bool inProgress;
  } cases[] = {
      {"a new game", json::object(), false},
      {"level on screen 1, question 1", {{"1", levelWith(1, q1)}}, false},
      {"level on screen 1, question 2", {{"1", levelWith(1, q2)}}, true},
      {"level on screen 2", {{"1", levelWith(2, q1)}}, true},
      {"only level 5 played", {{"1", levelWith(1, q1)}, {"5", levelWith(3, q1)}}, true},
      {"no screens yet", {{"2", levelWith(3, json::object())}}, false},
      {"no current screen", {{"2", {{"screens", q2}}}}, false},
      {"not a record", json("broken"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(tf::SceneStart::isGameInProgress(c.levels), c.inProgress) << c.what;
}

class SceneStartTest : public tfscenes::ScenesTest {
 protected:
  // std::count returns a signed difference type; the cast lets the tests compare it with plain int
  // literals.
  int plays_of(const std::string& key) const { return static_cast<int>(std::count(plays.begin(), plays.end(), key)); }
};

TEST_F(SceneStartTest, ButtonsAndCharactersSitWhereTheLayoutPutsThem) {
  ASSERT_EQ(sm().currentSceneName(), scenes::SCENE_START);
  auto& s = sceneStart();
  double off = tf::gameUtils().offset();  // -171 on the iPad
  // The offset shifts the layout vertically: with -171 the start button sits at 530 - 171 = 359.
  EXPECT_DOUBLE_EQ(s.buttonStart->y, 530 + off);
  EXPECT_DOUBLE_EQ(s.buttonScore->y, 620 + off);
  EXPECT_DOUBLE_EQ(s.buttonMore->y, 705 + off);
  for (auto& b : {s.buttonStart, s.buttonScore, s.buttonMore}) EXPECT_DOUBLE_EQ(b->x, (768 - 327) / 2.0);
  auto c1 = s.characters.at(1), c3 = s.characters.at(3);
  EXPECT_DOUBLE_EQ(c1->x, 200);
  EXPECT_DOUBLE_EQ(c3->x, 540);
  // The characters are placed by the top of their drawn content, not by y. On the iPad that is 724
  // and 739; the tolerance absorbs floating-point error.
  EXPECT_NEAR(c1->contentBounds().yMin, 895 + off, 1e-6);
  EXPECT_NEAR(c3->contentBounds().yMin, 910 + off, 1e-6);
  // The characters are drawn in front of everything else of the scene.
  auto& kids = sm().scene(scenes::SCENE_START)->view->children();
  // size() is unsigned, so with fewer than two children the index below would wrap round to a huge
  // number.
  ASSERT_GE(kids.size(), 2u);
  EXPECT_EQ(kids[kids.size() - 2], c1);
  EXPECT_EQ(kids.back(), c3);
  EXPECT_TRUE(tf::sound().isPlaying("gameStart"));
}

TEST_F(SceneStartTest, TheBalloonFliesWholeOnEveryScreenAndClearOfTheTitle) {
  for (const auto& profile : eng::deviceProfiles()) {
    // A boot builds a new scene, so the pictures are looked up afresh for each profile.
    boot(profile.name);
    std::shared_ptr<eng::DisplayObject> balloon, title;
    for (auto& c : sceneStart().background->children())
      if (auto img = std::dynamic_pointer_cast<eng::Image>(c)) {
        // Both pictures are recognised by their path. If one is not found its pointer stays null,
        // and the assert ends the test before the bounds are read.
        if (img->path() == "images/sceneStart/baloonTop.png") balloon = img;
        if (img->path() == "images/sceneStart/header.png") title = img;
      }
    ASSERT_TRUE(balloon && title) << profile.name;
    auto b = balloon->contentBounds(), t = title->contentBounds();
    EXPECT_GE(b.yMin, 0) << profile.name;
    EXPECT_GE(b.xMin, 0) << profile.name;
    EXPECT_GT(b.yMax - b.yMin, 100) << profile.name << ": too small to see";
    // The title's letters start 73 units into its picture and 3 below its top.
    bool clear = b.yMax <= t.yMin + 3 || b.xMax <= t.xMin + 73 || b.yMin >= t.yMax;
    // One free side is enough: above the letters, left of them or below the picture. With the
    // title's top at 100, a balloon whose bottom is at 103 still passes.
    EXPECT_TRUE(clear) << profile.name << ": the balloon runs into the title";
  }
}

TEST_F(SceneStartTest, StartGoesToTheChooserWhenNothingIsInProgress) {
  clearLogs();
  tapObject(sceneStart().buttonStart);
  // front() on an empty vector is undefined, so this has to stop the test and not merely report.
  ASSERT_FALSE(plays.empty());
  EXPECT_EQ(plays.front(), "soundButtonClick");
  // The event is out as soon as the tap returns; the current scene is checked after settle(), when
  // the change has run.
  EXPECT_EQ(lastData("scene_change")["sceneName"], scenes::SCENE_CHOOSE_LEVEL);
  settle();
  EXPECT_EQ(sm().currentSceneName(), scenes::SCENE_CHOOSE_LEVEL);
  EXPECT_FALSE(tf::sound().isPlaying("gameStart"));
}

TEST_F(SceneStartTest, StartAsksAboutANewGameWhenALevelIsInProgress) {
  json record = tf::App::defaults();
  // Level 5 stands on screen 2, which is enough to count as in progress although its question is
  // still 1.
  record["levels"] = {{"5", levelWith(2, {{"1", {{"currentQuestionId", 1}}}})}};
  boot("iPad", record);
  clearLogs();
  tapObject(sceneStart().buttonStart);
  EXPECT_EQ(plays.front(), "soundButtonClick");
  // The scene must not change behind the question: the overlay comes up in place of a scene
  // change.
  EXPECT_EQ(count("scene_change"), 0);
  EXPECT_EQ(lastData("show_overlay")["sceneName"], scenes::SCENE_OVERLAY_RESET);
  EXPECT_EQ(sm().overlayName(), scenes::SCENE_OVERLAY_RESET);
}

TEST_F(SceneStartTest, HighScoreAndMoreGamesClickFirstAndMoreGamesMeetsTheGate) {
  clearLogs();
  tapObject(sceneStart().buttonScore);
  // Comparing the whole list demands exactly one sound, not just a click somewhere in it.
  EXPECT_EQ(plays, std::vector<std::string>{"soundButtonClick"});
  EXPECT_EQ(sm().overlayName(), scenes::SCENE_OVERLAY_VIEW_HIGH_SCORES);
  // Closes the scores so that the overlay seen after the next tap is the one that tap opened.
  sm().hideOverlay();

  clearLogs();
  tapObject(sceneStart().buttonMore);
  EXPECT_EQ(plays, std::vector<std::string>{"soundButtonClick"});
  EXPECT_EQ(lastData("open_url"), tf::settings().urlMoreGames);
  EXPECT_EQ(sm().overlayName(), scenes::SCENE_OVERLAY_PARENTAL);
  // rfind() with position 0 matches at the very start or not at all, so this says that no entry
  // begins with openUrl: while the gate is unanswered.
  for (auto& j : e().native().journal) EXPECT_EQ(j.rfind("openUrl:", 0), std::string::npos) << j;
}

TEST_F(SceneStartTest, CharactersJumpAtOnceThenEveryThreeToFiveSeconds) {
  auto c1 = sceneStart().characters.at(1);
  EXPECT_EQ(c1->sequence(), "jumping");
  settle(15000);
  std::vector<double> squeaks;
  for (auto& [key, t] : playTimes)
    if (key == "soundSqueak") squeaks.push_back(t);
  // With the first squeak near 200 ms and gaps of about 5 seconds at most, the fourth comes no
  // later than about 15.2 seconds after the start.
  ASSERT_GE(squeaks.size(), 4u);
  // The first cycle runs as soon as the 200 ms fade-in has ended.
  EXPECT_NEAR(squeaks[0], 200, 20);
  for (size_t i = 1; i < squeaks.size(); ++i) {
    // The 20 ms margin allows for timers that fire on an engine step and not at the exact
    // millisecond.
    EXPECT_GE(squeaks[i] - squeaks[i - 1], 3000 - 20);
    EXPECT_LT(squeaks[i] - squeaks[i - 1], 5000 + 20);
  }
}

TEST_F(SceneStartTest, LeavingWithAJumpPendingLeavesNoTimerAndReturningJumpsAtOnce) {
  // Holding both pointers across the scene change lets the end of the test compare identity, not
  // just looks.
  auto c1 = sceneStart().characters.at(1), c3 = sceneStart().characters.at(3);
  // Without a pending jump the rest would pass without proving anything; 0 means no timer.
  ASSERT_NE(sceneStart().jumpTimer, 0u);
  // The id is copied first because the scene's own field may change on leaving.
  eng::TimerId pending = sceneStart().jumpTimer;
  go(scenes::SCENE_CHOOSE_LEVEL);
  EXPECT_FALSE(e().scheduler().timerActive(pending));
  EXPECT_FALSE(c1->isVisible);
  EXPECT_FALSE(c1->isPlaying());
  clearLogs();
  // Eight seconds exceed the longest gap of about five, so a surviving timer would be heard.
  settle(8000);
  EXPECT_EQ(plays_of("soundSqueak"), 0);

  go(scenes::SCENE_START);
  // Exactly one: the jump on return has run, and the next is at least about 3 seconds away.
  EXPECT_EQ(plays_of("soundSqueak"), 1);
  EXPECT_EQ(plays_of("gameStart"), 1);
  // The same two characters, shown again.
  EXPECT_EQ(sceneStart().characters.at(1), c1);
  EXPECT_EQ(sceneStart().characters.at(3), c3);
  EXPECT_TRUE(c1->isVisible);
  EXPECT_TRUE(c3->isPlaying());
}

TEST_F(SceneStartTest, ReturningKeepsTheCloudsDrifting) {
  go(scenes::SCENE_CHOOSE_LEVEL);
  settle(1000);
  go(scenes::SCENE_START);
  auto clouds = sceneStart().background->clouds;
  // Guards the front() calls below against an empty list.
  ASSERT_TRUE(clouds && !clouds->clouds.empty());
  double before = clouds->clouds.front().image->x;
  settle(500);
  EXPECT_NE(clouds->clouds.front().image->x, before);
}

TEST_F(SceneStartTest, WithSoundOffTheCharactersStillJump) {
  json record = tf::App::defaults();
  record["isSound"] = false;
  boot("iPad", record);
  // Not even the scene's music is started.
  EXPECT_TRUE(plays.empty());
  EXPECT_EQ(sceneStart().characters.at(3)->sequence(), "jumping");
  // The next jump is scheduled too, so the cycle goes on in silence.
  EXPECT_NE(sceneStart().jumpTimer, 0u);
}

// The start button's click is heard whole: the scene change stops the music, not the click.
TEST_F(SceneStartTest, StartClickSoundsToItsEndOverTheSceneChange) {
  // The touch is sent by hand so that the moment of release, which starts the click, is known
  // exactly.
  auto& in = e().input();
  auto c = centre(sceneStart().buttonStart);
  in.touch(eng::TouchPhase::Began, c.x, c.y);
  e().advance(50);
  in.touch(eng::TouchPhase::Ended, c.x, c.y);
  double clickStart = e().now();
  const auto* click = tf::sound().entry("soundButtonClick");
  ASSERT_TRUE(click && click->handle);
  double length = e().audio().durationMs(click->handle);
  // The click must outlast the checks: length - 40 below has to stay positive.
  ASSERT_GT(length, 50);
  e().advance(20);  // the scene is leaving: its music has stopped
  EXPECT_FALSE(tf::sound().isPlaying("gameStart"));
  EXPECT_TRUE(tf::sound().isPlaying("soundButtonClick"));
  // This makes length - 20 ms since the release. A click of 300 ms is checked at 20 and 280 ms
  // while it sounds, and at 380 ms when it is over.
  e().advance(length - 40);
  EXPECT_TRUE(tf::sound().isPlaying("soundButtonClick")) << "cut off after " << e().now() - clickStart << " ms";
  e().advance(100);
  EXPECT_FALSE(tf::sound().isPlaying("soundButtonClick"));
  settle();
  EXPECT_EQ(sm().currentSceneName(), scenes::SCENE_CHOOSE_LEVEL);
}

// Switching the sound off and on again in a scene with music brings the music back; in a scene
// without music nothing starts.
TEST_F(SceneStartTest, MusicComesBackWhenTheSoundIsSwitchedOnAgain) {
  ASSERT_TRUE(tf::sound().isPlaying("gameStart"));
  tf::eventManager().dispatchEvent("sound_option_change", false);
  settle(100);
  EXPECT_FALSE(tf::sound().isPlaying("gameStart"));
  tf::eventManager().dispatchEvent("sound_option_change", true);
  settle(100);
  EXPECT_TRUE(tf::sound().isPlaying("gameStart"));
  // The log was not cleared, so the play at boot counts as the first and the one after switching
  // on as the second.
  EXPECT_EQ(plays_of("gameStart"), 2);

  // Started with the sound off, the start scene's music begins once it is switched on.
  boot("iPhoneTall", json{{"isSound", false}});
  EXPECT_FALSE(tf::sound().isPlaying("gameStart"));
  tf::eventManager().dispatchEvent("sound_option_change", true);
  settle(100);
  EXPECT_TRUE(tf::sound().isPlaying("gameStart"));

  // The chooser has no music: off and on again starts none.
  go(scenes::SCENE_CHOOSE_LEVEL);
  EXPECT_FALSE(tf::sound().isPlaying("gameStart"));
  // No engine time passes between off and on, so a quick double switch is covered as well.
  tf::eventManager().dispatchEvent("sound_option_change", false);
  tf::eventManager().dispatchEvent("sound_option_change", true);
  settle(100);
  EXPECT_FALSE(tf::sound().isPlaying("gameStart"));
}

}  // namespace
