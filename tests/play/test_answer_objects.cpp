// Answer fruits, question clouds and flowers on the headless engine.
#include "levelScreens/questionCloud.hpp"
#include "modules/app/sound.hpp"
#include "modules/play/uiAnswerObject.hpp"
#include "modules/play/uiLevels.hpp"
#include "modules/scenery/flower.hpp"
#include "playFixture.hpp"

using tfplay::json;

namespace {

class PlayFruits : public tfplay::PlayTest {
 protected:
  // The base set-up must come first: it builds the engine whose stage holds the layer and empties
  // the bus, which would drop listeners registered earlier. The 3 picks the level, whose table
  // gives the fruits their places.
  void SetUp() override {
    PlayTest::SetUp();
    layer = eng::newGroup(eng::engine().stage());
    fruits = tf::addAnswerObjects(3, layer);
    log.listen({"answer_correct", "answer_wrong"});
  }
  // Takes the fruits' listeners off the shared bus. A test may already have cleaned a fruit
  // itself, as a repeated clean does nothing.
  void TearDown() override {
    for (auto& f : fruits) f->clean();
  }
  void ask(std::vector<int> answers, int correct) {
    tf::eventManager().dispatchEvent("question_setvalues",
                                     json{{"target", "level3ScreenA"}, {"answers", answers}, {"correctValue", correct}});
    eng::engine().advance(900);  // every fruit has popped in
  }
  // Fruits are counted from 1 here, as in the event's id, but from 0 in the vector. No engine time
  // passes between touch and release, so anything logged right after a tap happened during the tap
  // itself.
  void tap(int fruit) {
    auto& f = fruits[fruit - 1];
    eng::engine().input().touch(eng::TouchPhase::Began, f->x, f->y);
    eng::engine().input().touch(eng::TouchPhase::Ended, f->x, f->y);
  }
  eng::GroupPtr layer;
  std::vector<tf::AnswerObjectPtr> fruits;
  tfplay::EventLog log;
};

}  // namespace

TEST_F(PlayFruits, FruitsShowTheAnswersInOrderAndPopInAfterARandomDelay) {
  ASSERT_EQ(fruits.size(), 3u);
  EXPECT_FALSE(fruits[0]->isVisible) << "invisible until the first value";
  // Sent directly because ask() would advance 900 ms and skip the pop-in that this test watches.
  tf::eventManager().dispatchEvent("question_setvalues", json{{"answers", {11, 22, 33}}, {"correctValue", 22}});
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(fruits[i]->value, 11 * (i + 1));
    EXPECT_EQ(fruits[i]->number->text(), std::to_string(11 * (i + 1)));
    EXPECT_EQ(fruits[i]->correct, i == 1);
    EXPECT_DOUBLE_EQ(fruits[i]->xScale, 0.2);
  }
  eng::engine().advance(199);
  for (auto& f : fruits) EXPECT_DOUBLE_EQ(f->alpha, 0) << "no fruit before 200 ms";
  // Together with the 199 ms above this makes 870 ms: a delay of at most 450 ms, then about 400 ms
  // of popping, with a little to spare.
  eng::engine().advance(250 + 401 + 20);
  for (auto& f : fruits) {
    EXPECT_DOUBLE_EQ(f->alpha, 1) << "every fruit by 850 ms";
    EXPECT_DOUBLE_EQ(f->xScale, 1);
  }
  // Fruit 1 hangs at its place from the level table: left edge x, top edge design y.
  EXPECT_DOUBLE_EQ(fruits[0]->x, 207 + 102 / 2.0);
}

TEST_F(PlayFruits, WithSoundOffARightTapAnswersAtOnce) {
  setSound(false);
  ask({4, 9, 7}, 9);
  tap(2);
  ASSERT_EQ(log.count("answer_correct"), 1);
  // The position is the fruit's centre across: left edge 337 plus half of the 102 width gives 388.
  EXPECT_EQ(log.last("answer_correct")->data,
            (json{{"id", 2}, {"pos", {{"x", 337 + 51.0}, {"y", 607}}}}));
  EXPECT_FALSE(fruits[1]->isVisible) << "the character takes its place";
  // While the character plays, taps do nothing.
  tf::eventManager().dispatchEvent("animation_correct_begin");
  tap(1);
  // Fruit 1 holds a wrong value, so a tap that got through would have added an answer_wrong.
  // Counting all events catches that.
  EXPECT_EQ(log.events.size(), 1u);
  tf::eventManager().dispatchEvent("animation_correct_end");
  // Asked only after the end event has lifted the block, so the wrong tap on fruit 3 counts again.
  ask({4, 5, 7}, 5);
  tap(3);
  EXPECT_EQ(log.count("answer_wrong"), 1) << "at once";
  EXPECT_TRUE(fruits[2]->wrongMark->isVisible);
  eng::engine().advance(400);
  EXPECT_FALSE(fruits[2]->wrongMark->isVisible) << "the cross pops and goes";
  EXPECT_DOUBLE_EQ(fruits[2]->wrongMark->alpha, 0);
}

TEST_F(PlayFruits, DoubledOrMissingCorrectValue) {
  setSound(false);
  ask({5, 5, 8}, 5);
  // Each fruit compares its own value with the correct one, so with 5, 5, 8 and a correct 5 both
  // of the first two are right.
  EXPECT_TRUE(fruits[0]->correct && fruits[1]->correct && !fruits[2]->correct);
  ask({1, 2, 3}, 9);
  // With sound off each wrong answer is finished within its tap, so three taps in a row all count.
  for (int i = 1; i <= 3; ++i) tap(i);
  EXPECT_EQ(log.count("answer_wrong"), 3);
  EXPECT_EQ(log.count("answer_correct"), 0);
}

TEST_F(PlayFruits, RightTapSpeaksTheNumberThenPopsThenAnswers) {
  std::vector<std::string> plays;
  // The observer holds a reference to the local list, so it has to be unset before the test
  // returns.
  tf::sound().setPlayObserver([&](const std::string& k, const std::string&, double) { plays.push_back(k); });
  ask({12, 3, 7}, 12);
  tap(1);
  EXPECT_EQ(plays, (std::vector<std::string>{"12"}));
  EXPECT_EQ(log.events.size(), 0u) << "nothing before the sounds have ended";
  // Far longer than the two sounds need; the order and number of events matter here, not their
  // exact time.
  eng::engine().advance(8000);
  EXPECT_EQ(plays, (std::vector<std::string>{"12", "correctAnswerPop"}));
  EXPECT_EQ(log.count("answer_correct"), 1);
  tf::sound().setPlayObserver(nullptr);
}

TEST_F(PlayFruits, ASecondTapWhileTheFirstAnswerSoundsIsNotCounted) {
  ask({12, 3, 7}, 3);
  tap(1);                      // wrong
  eng::engine().advance(100);  // its number still sounds
  // The block covers all fruits, not only the tapped one: even the right answer is ignored until
  // the first has been reported.
  tap(2);                      // right, but the first answer is on its way
  tap(1);
  eng::engine().advance(8000);
  // Comparing the names checks both the kind and the number of events.
  EXPECT_EQ(log.names(), (std::vector<std::string>{"answer_wrong"}));
}

TEST_F(PlayFruits, AnswerCutOffFromOutsideIsStillReportedOnce) {
  ask({12, 3, 7}, 3);
  tap(2);
  eng::engine().advance(50);
  tf::sound().stopSound();   // e.g. sound switched off in the menu
  setSound(false);
  // The number was cut off before its end, yet the answer must still arrive, and soon, or the game
  // would wait for a sound that no longer plays.
  eng::engine().advance(50);
  EXPECT_EQ(log.names(), (std::vector<std::string>{"answer_correct"}));
  // Time enough for a leftover timer or sound callback to report the same answer a second time.
  eng::engine().advance(8000);
  EXPECT_EQ(log.events.size(), 1u);
}

TEST_F(PlayFruits, AfterTheLevelFruitsComeBackWithoutNumbers) {
  setSound(false);
  ask({1, 2, 3}, 2);
  tf::eventManager().dispatchEvent("level_completed", json{{"levelId", 3}});
  eng::engine().advance(250);
  for (auto& f : fruits) EXPECT_DOUBLE_EQ(f->alpha, 0);
  tf::eventManager().dispatchEvent("show_fruits");
  eng::engine().advance(300);
  for (auto& f : fruits) {
    EXPECT_DOUBLE_EQ(f->alpha, 1);
    EXPECT_FALSE(f->number->isVisible);
    ASSERT_TRUE(f->imageFull) << "level 3 has a whole-fruit picture";
    EXPECT_TRUE(f->imageFull->isVisible);
  }
  // Fruit 2 held the right answer, 2, but without numbers the fruits take no answers, so nothing
  // may be logged.
  tap(2);
  EXPECT_TRUE(log.events.empty());
}

TEST_F(PlayFruits, CleanRemovesListenersAndIsHarmlessTwice) {
  size_t before = tf::eventManager().listenerCount("question_setvalues");
  fruits[0]->clean();
  fruits[0]->clean();
  // Exactly one listener fewer after two calls: the second clean must not take away one that
  // belongs to another fruit.
  EXPECT_EQ(tf::eventManager().listenerCount("question_setvalues"), before - 1);
  EXPECT_TRUE(fruits[0]->isRemoved());
  EXPECT_FALSE(fruits[0]->hasTouchListener());
}

TEST_F(PlayFruits, CloudReadAloudFlagAndLooks) {
  std::vector<std::string> plays;
  tf::sound().setPlayObserver([&](const std::string& k, const std::string&, double) { plays.push_back(k); });
  tf::CloudStyle style{"images/levels/level2/screenAcloud.png", 190, 128, {0, 174, 239}, std::nullopt};
  auto silent = tf::createCloudQuestion(layer, style, {100, 400}, false);
  // Without the last argument the cloud reads its question aloud; both start half transparent and
  // at 0.8 of their size. The given x is the left edge, so a width of 190 puts the centre at 300 +
  // 95 = 395.
  auto loud = tf::createCloudQuestion(layer, style, {300, 400});
  EXPECT_DOUBLE_EQ(loud->alpha, 0.5);
  EXPECT_DOUBLE_EQ(loud->xScale, 0.8);
  EXPECT_DOUBLE_EQ(loud->x, 300 + 95);
  EXPECT_DOUBLE_EQ(loud->y, 300) << "100 above the given y on a 4:3 screen";
  EXPECT_DOUBLE_EQ(loud->text->fontSize(), 60);
  silent->setValue("7+5");
  EXPECT_TRUE(plays.empty());
  loud->setValue("7+5");
  // Only the first number of "7+5" has started when setValue returns.
  EXPECT_EQ(plays, (std::vector<std::string>{"7"}));
  eng::engine().advance(510);
  EXPECT_DOUBLE_EQ(loud->alpha, 1);
  EXPECT_DOUBLE_EQ(loud->xScale, 1);
  loud->hide();
  // Hiding runs the entrance backwards, and by its end the text is emptied too.
  eng::engine().advance(510);
  EXPECT_EQ(loud->text->text(), "");
  EXPECT_DOUBLE_EQ(loud->yScale, 0.8);
  loud->clean();
  loud->clean();
  silent->clean();
  tf::sound().setPlayObserver(nullptr);

  // Tall screens stand the cloud only 20 above the given y.
  eng::Engine::initForTests("iPhoneTall");
  // The layer belongs to the stage of the previous engine, so this cloud is made without a parent.
  // 400 - 20 gives 380.
  auto tall = tf::createCloudQuestion(nullptr, style, {300, 400});
  EXPECT_DOUBLE_EQ(tall->y, 380);
}

TEST_F(PlayFruits, FlowerSwaysWithoutEnd) {
  auto flower = tf::addFlower(layer, {"images/levels/level1/flower1.png", 64, 75, 70, 1003});
  EXPECT_DOUBLE_EQ(flower->anchorY, 0.9);
  // Times in ms with the expected angle: 20 degrees out by 3 s, back by 6 s, then the same again,
  // which shows that the sway repeats.
  const std::pair<double, double> at[] = {{3000, 20}, {6000, 0}, {9000, 20}, {12000, 0}};
  double t = 0;
  for (auto [when, rotation] : at) {
    // Steps to 1 ms past each turning point: first 3001 ms, then 3000 ms each time. The tolerance
    // of 0.1 covers the small movement in that millisecond.
    eng::engine().advance(when - t + 1);
    t = when + 1;
    EXPECT_NEAR(flower->rotation, rotation, 0.1) << when;
  }
  flower->clean();
  EXPECT_TRUE(flower->isRemoved());
}
