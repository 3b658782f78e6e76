// The correct-answer character: its timeline by fruit position, where it starts, its steps,
// restarting on a second answer and stopping dead when the level is cleaned.
#include "celebrateFixture.hpp"

#include "data/levelsData.hpp"
#include "libs/gameUtils.hpp"
#include "modules/celebrate/uiAnimationCorrect.hpp"
#include "modules/celebrate/uiAnimationsStart.hpp"

using nlohmann::json;
using tf::CorrectAnimation;

namespace {

// Holds one layer at a time. make() overwrites it, so a test that loops has to remove the old
// layer before it calls make() again.
class CorrectCharacter : public tfcelebrate::CelebrateTest {
 protected:
  // Puts the level's animation into a fresh layer on the stage. It needs no further call to start
  // listening; the caller has to clean it.
  std::shared_ptr<CorrectAnimation> make(int levelId) {
    layer = eng::newGroup(eng::engine().stage());
    auto anim = tf::uiAnimationCorrect().getAnimation(levelId);
    layer->insert(anim);
    return anim;
  }
  // Sends the event as the game would. The id ends up as answerPosition, and designY is in design
  // units, which the animation converts with getY(). The handler runs inside the dispatch, so
  // tests can check its effects without advancing the clock.
  static void answer(int id, double x, double designY) {
    tf::eventManager().dispatchEvent(tf::events::ANSWER_CORRECT,
                                     json{{"id", id}, {"pos", {{"x", x}, {"y", designY}}}});
  }
  eng::GroupPtr layer;
};

TEST_F(CorrectCharacter, EndComesAfterFallJumpAndWalkByPosition) {
  struct Case {
    int position;
    double total;
  };
  // Each position further along adds 350 ms to the whole run: 3600, 3950, 4300.
  for (Case c : {Case{1, 3600}, Case{2, 3950}, Case{3, 4300}}) {
    SCOPED_TRACE(c.position);
    log.clear();
    auto anim = make(2);
    advance(500);  // the answer arrives at some moment of the game, not at 0
    double t0 = now();
    // Times are compared with t0, taken just before this call, because the clock keeps running
    // through all three cases.
    answer(c.position, 300, 600);
    ASSERT_EQ(times(tf::events::ANIMATION_CORRECT_BEGIN), std::vector<double>{t0});
    advance(c.total - 1);
    EXPECT_TRUE(times(tf::events::ANIMATION_CORRECT_END).empty());
    // Runs well past the due time, so that a second END event would show up in the count.
    advance(2000);
    ASSERT_EQ(times(tf::events::ANIMATION_CORRECT_END).size(), 1u);
    EXPECT_NEAR(times(tf::events::ANIMATION_CORRECT_END)[0] - t0, c.total, 1e-6);
    // Gone off the left edge, whole.
    EXPECT_DOUBLE_EQ(anim->x, -anim->width());
    EXPECT_LT(anim->contentBounds().xMax, 0.5);
    // Cleaning has to come before expectNothingLeft(), which wants the listener count back at its
    // starting value.
    anim->clean();
    anim->removeSelf();
    layer->removeSelf();
    expectNothingLeft();
  }
}

TEST_F(CorrectCharacter, StepsStartAtTheFruitTopAndLandOnTheLevelGround) {
  const auto& sv = tf::levelsData().level(1).sprite;
  auto anim = make(1);
  EXPECT_FALSE(anim->isVisible);
  answer(1, 250, 640);
  auto& gu = tf::gameUtils();
  // Centre on the tapped fruit's top edge, not on its centre.
  EXPECT_TRUE(anim->isVisible);
  EXPECT_DOUBLE_EQ(anim->x, 250);
  // The fruit's design height goes through getY() first; the level's own correction is then added
  // in content units.
  EXPECT_DOUBLE_EQ(anim->y, gu.getY(640) + sv.startYCorrection);
  EXPECT_EQ(anim->sequence(), "static");
  EXPECT_TRUE(played("giggling"));
  // The advances add up from the answer: 400, then 900, then 2400 ms. At 400 the character should
  // be within 10 units of the middle of its fall.
  advance(400);
  EXPECT_EQ(anim->phase(), CorrectAnimation::Phase::Falling);
  EXPECT_NEAR(anim->y, (gu.getY(640) + gu.getY(sv.bottomY)) / 2, 10);
  advance(500);  // 900: jumping on the ground
  EXPECT_EQ(anim->phase(), CorrectAnimation::Phase::Jumping);
  EXPECT_EQ(anim->sequence(), "jumping");
  EXPECT_DOUBLE_EQ(anim->y, gu.getY(sv.bottomY));
  EXPECT_TRUE(played("soundSqueak"));
  advance(1500);  // 2400: walking on the lower line
  EXPECT_EQ(anim->phase(), CorrectAnimation::Phase::Walking);
  EXPECT_EQ(anim->sequence(), "walking");
  EXPECT_TRUE(anim->isPlaying());
  EXPECT_DOUBLE_EQ(anim->y, gu.getY(sv.bottomYwalking));
  EXPECT_LT(anim->x, 250);
  anim->clean();
}

// The first run, at position 1, would end 600 ms after the second answer. A single END event, 4300
// ms after that answer, proves the old run was dropped and the new position's timing used.
TEST_F(CorrectCharacter, SecondAnswerRestartsFromTheFall) {
  auto anim = make(3);
  answer(1, 200, 600);
  advance(3000);  // walking
  double t1 = now();
  answer(3, 550, 500);
  EXPECT_DOUBLE_EQ(anim->x, 550);
  EXPECT_EQ(anim->answerPosition, 3);
  advance(5000);
  ASSERT_EQ(times(tf::events::ANIMATION_CORRECT_END).size(), 1u);
  EXPECT_NEAR(times(tf::events::ANIMATION_CORRECT_END)[0] - t1, 4300, 1e-6);
  anim->clean();
}

TEST_F(CorrectCharacter, CleanInAnyStepStopsWithoutTheEndEvent) {
  // Position 2 would finish at 3950 ms, so all three moments fall before the END event, and the
  // 6000 ms wait below covers the time it was due.
  for (double at : {300.0, 1500.0, 3000.0}) {
    SCOPED_TRACE(at);
    log.clear();
    auto anim = make(5);
    answer(2, 300, 600);
    advance(at);
    // Kept to show that no leftover tween moves the character after cleaning.
    double x = anim->x, y = anim->y;
    anim->clean();
    anim->clean();  // harmless twice
    advance(6000);
    EXPECT_TRUE(times(tf::events::ANIMATION_CORRECT_END).empty());
    EXPECT_DOUBLE_EQ(anim->x, x);
    EXPECT_DOUBLE_EQ(anim->y, y);
    // A cleaned character no longer listens.
    answer(1, 100, 600);
    // The one BEGIN comes from the first answer; a second would mean the listener outlived
    // clean().
    EXPECT_EQ(times(tf::events::ANIMATION_CORRECT_BEGIN).size(), 1u);
    anim->removeSelf();
    layer->removeSelf();
    expectNothingLeft();
  }
}

// One payload lacks the position and the other isn't an object. Neither may send BEGIN, show the
// character or throw out of the dispatch.
TEST_F(CorrectCharacter, BadPayloadIsIgnored) {
  auto anim = make(1);
  tf::eventManager().dispatchEvent(tf::events::ANSWER_CORRECT, json{{"id", 1}});
  tf::eventManager().dispatchEvent(tf::events::ANSWER_CORRECT, json("oops"));
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(anim->isVisible);
  anim->clean();
}

TEST_F(CorrectCharacter, EveryLevelHasItsOwnSheetWithWalkFramesOfItsWidth) {
  for (int level = 1; level <= 8; ++level) {
    SCOPED_TRACE(level);
    auto anim = tf::uiAnimationCorrect().getAnimation(level);
    // Five jump, two walk and two wave frames, the same nine that character() in
    // test_sprite_sheets.cpp lists.
    ASSERT_EQ(anim->sheet()->frames.size(), 9u);
    // The trailing slash makes the whole folder name match, not just its beginning.
    EXPECT_NE(anim->sheet()->imagePath.find("spriteLevel" + std::to_string(level) + "/"), std::string::npos);
    EXPECT_DOUBLE_EQ(anim->width(), 150);  // "static" shows the jump strip's first frame
    anim->setSequence("walking");
    bool wide = level == 4 || level == 6 || level == 8;
    EXPECT_DOUBLE_EQ(anim->width(), wide ? 142 : 120);
    anim->clean();

    auto idle = tf::uiAnimationsStart().getAnimation(level);
    EXPECT_FALSE(idle->isVisible);
    EXPECT_EQ(idle->sheetFrame(), 1);
    EXPECT_DOUBLE_EQ(idle->anchorX, 0.5);
    EXPECT_DOUBLE_EQ(idle->anchorY, 0.5);
  }
}

}  // namespace
