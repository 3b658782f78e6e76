// The question screen contract on the headless engine, for all 24 screens.
#include <set>

#include "engine/display.hpp"
#include "levelScreens/levelScreens.hpp"
#include "libs/tableUtils.hpp"
#include "modules/app/sound.hpp"
#include "playFixture.hpp"

using tfplay::json;

namespace {

// Plays the question screens and watches what comes out: the events they send, the sounds they ask
// for and the saved question number. start() prepares the record, puts the screen on the stage,
// creates it and shows its first question; nextQuestion then moves on as after a right answer,
// while a second showQuestion stands for a wrong one. TearDown cleans the screens and removes the
// sound observer, which holds a pointer to the fixture and must not outlive it.
class PlayScreens : public tfplay::PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    log.listen({"question_setvalues", "screen_completed"});
    tf::sound().setPlayObserver([this](const std::string& key, const std::string&, double) { plays.push_back(key); });
  }
  void TearDown() override {
    tf::sound().setPlayObserver(nullptr);
    for (auto& n : tf::levelScreenNames()) tf::levelScreen(n)->clean();
  }
  // The record is written first, because showQuestion picks its question from the saved number.
  tf::QuestionScreenPtr start(const std::string& name) {
    auto s = tf::levelScreen(name);
    level(s->levelNumber())["screens"][std::to_string(s->screenNumber())] = json{{"currentQuestionId", 1}};
    eng::engine().stage()->insert(s);
    s->create();
    s->showQuestion();
    return s;
  }
  int questionId(const tf::QuestionScreenPtr& s) {
    return level(s->levelNumber())["screens"][std::to_string(s->screenNumber())]["currentQuestionId"];
  }
  tfplay::EventLog log;
  std::vector<std::string> plays;
};

// Three of the C screens use clouds and ask three questions, so the letter alone does not decide.
bool isFillIn(const std::string& name) {
  return name.back() == 'C' && name != "level2ScreenC" && name != "level4ScreenC" && name != "level6ScreenC";
}

}  // namespace

TEST_F(PlayScreens, EveryScreenAsksItsQuestionsAndCompletes) {
  for (const std::string& name : tf::levelScreenNames()) {
    SCOPED_TRACE(name);
    log.events.clear();
    auto s = start(name);
    ASSERT_EQ(s->screenName(), name);
    size_t questions = isFillIn(name) ? 1 : 3;
    for (size_t q = 1; q <= questions; ++q) {
      ASSERT_EQ(log.count("question_setvalues"), static_cast<int>(q));
      const json& d = log.last("question_setvalues")->data;
      EXPECT_EQ(d["target"], name) << "the screen travels by its name";
      EXPECT_EQ(d["answers"].size(), 3u);
      EXPECT_EQ(d["correctValue"], s->correctValue());
      EXPECT_EQ(questionId(s), static_cast<int>(q));
      // After the last question this call sends screen_completed in place of another question, so
      // three calls leave three questions asked, not four.
      s->nextQuestion();
    }
    EXPECT_EQ(log.count("screen_completed"), 1);
    EXPECT_EQ(log.count("question_setvalues"), static_cast<int>(questions));
    EXPECT_EQ(questionId(s), 1) << "back to 1 after the last question";
    s->clean();
    s->clean();  // harmless twice
  }
  tf::levelScreen("level5ScreenB")->clean();  // never created in this run of the bus: harmless
}

TEST_F(PlayScreens, CloudScreensLightTheCloudOfTheQuestionAndReadItAloud) {
  auto screen = std::static_pointer_cast<tf::CloudScreen>(start("level7ScreenA"));
  auto& clouds = screen->clouds();
  ASSERT_EQ(clouds.size(), 3u);
  EXPECT_EQ(clouds[0]->text->text(), screen->question().text);
  EXPECT_EQ(clouds[1]->text->text(), "");
  ASSERT_FALSE(plays.empty());
  EXPECT_EQ(plays.front(), std::to_string(screen->question().operands[0])) << "read from its first number";
  // The middle cloud stands lowest, the left one left of the right one.
  EXPECT_GT(clouds[1]->y, clouds[0]->y);
  EXPECT_LT(clouds[0]->x, clouds[2]->x);

  // A wrong answer asks again in the same cloud, a different correct value.
  int before = screen->correctValue();
  screen->showQuestion();
  // The screen remembers its last correct value, so this holds for any draw and not by luck.
  EXPECT_NE(screen->correctValue(), before);
  EXPECT_EQ(clouds[0]->text->text(), screen->question().text);
  EXPECT_EQ(clouds[1]->text->text(), "");

  screen->nextQuestion();
  // The dimming and shrinking are checked at their end values, so the transitions must have run
  // out.
  eng::engine().advance(600);
  EXPECT_EQ(clouds[0]->text->text(), "") << "the answered cloud goes idle";
  EXPECT_DOUBLE_EQ(clouds[0]->alpha, 0.5);
  EXPECT_DOUBLE_EQ(clouds[0]->xScale, 0.8);
  EXPECT_EQ(clouds[1]->text->text(), screen->question().text);
  EXPECT_DOUBLE_EQ(clouds[1]->alpha, 1);
}

TEST_F(PlayScreens, ResumedScreenAsksAtTheSavedQuestionNumber) {
  auto s = tf::levelScreen("level1ScreenB");
  // start() would save question 1, so this test sets up the record itself; "2" is the screen
  // number of level1ScreenB.
  level(1)["screens"]["2"] = json{{"currentQuestionId", 2}};
  eng::engine().stage()->insert(s);
  s->create();
  s->showQuestion();
  auto b = std::static_pointer_cast<tf::BeforeAfterScreen>(s);
  EXPECT_EQ(b->clouds()[0]->text->text(), "") << "earlier questions stay empty";
  EXPECT_EQ(b->clouds()[1]->text->text(), std::to_string(s->correctValue() - 1)) << "number after";
  EXPECT_TRUE(b->imageQuestionAfter->isVisible);
  EXPECT_FALSE(b->imageQuestionBefore->isVisible);
  // A broken question number falls back to the first question instead of failing.
  level(1)["screens"]["2"]["currentQuestionId"] = 9;
  s->showQuestion();
  // Question 1 asks for the number before, so the cloud shows one more than the answer; question 2
  // showed one less.
  EXPECT_EQ(b->clouds()[0]->text->text(), std::to_string(s->correctValue() + 1));
}

TEST_F(PlayScreens, BeforeAfterSpeaksTheInstructionThenTheNumber) {
  auto s = std::static_pointer_cast<tf::BeforeAfterScreen>(start("level1ScreenB"));
  EXPECT_TRUE(s->imageQuestionBefore->isVisible);
  EXPECT_FALSE(s->imageQuestionAfter->isVisible);
  std::string shown = std::to_string(s->correctValue() + 1);
  EXPECT_EQ(s->clouds()[0]->text->text(), shown);
  ASSERT_EQ(plays, (std::vector<std::string>{"level1_whatnumberbefore"})) << "the cloud itself is silent";
  // Long enough for the instruction to end, after which the number is spoken.
  eng::engine().advance(10000);
  EXPECT_EQ(plays, (std::vector<std::string>{"level1_whatnumberbefore", shown}));
}

TEST_F(PlayScreens, CountingScreenLaysOutRowsOfTen) {
  auto s = std::static_pointer_cast<tf::CountingScreen>(start("level1ScreenA"));
  EXPECT_EQ(plays.front(), "level1_bees");
  auto q = s->pictureQuestions()[0];
  EXPECT_EQ(q.items.size(), static_cast<size_t>(s->correctValue()));
  q.setValue(30);
  ASSERT_EQ(q.items.size(), 30u);
  // Ten pictures 45 wide with nine gaps of 16 take 594, and the row is centred: a content width of
  // 768 would start it at 87.
  double rowStart = (eng::engine().contentWidth() - (10 * 45 + 9 * 16)) / 2;
  std::set<double> rows;
  for (size_t i = 0; i < 30; ++i) {
    // Columns are 45 + 16 = 61 apart; picture 13 is in column 3 of its row, 183 from the start.
    EXPECT_DOUBLE_EQ(q.items[i]->x, rowStart + (i % 10) * 61);
    rows.insert(q.items[i]->y);
  }
  EXPECT_EQ(rows, (std::set<double>{q.instruction->y + 70, q.instruction->y + 135, q.instruction->y + 200}));
  q.setValue(2);
  EXPECT_EQ(q.items.size(), 2u);
  // Two pictures and the instruction make three.
  EXPECT_EQ(q.group->numChildren(), 3u) << "earlier pictures are removed";
}

TEST_F(PlayScreens, FillInPlaceholderCoversTheMissingNumber) {
  for (const char* name : {"level1ScreenC", "level3ScreenC", "level5ScreenC", "level7ScreenC", "level8ScreenC"}) {
    SCOPED_TRACE(name);
    plays.clear();
    auto s = std::static_pointer_cast<tf::FillInScreen>(start(name));
    auto* d = s->display();
    ASSERT_TRUE(d);
    const auto& q = s->question();
    EXPECT_EQ(d->sentence->text(), q.text);
    EXPECT_EQ(d->placeholder->text(), "?");
    EXPECT_DOUBLE_EQ(d->placeholder->y, d->sentence->y);
    EXPECT_DOUBLE_EQ(d->sentence->y, s->bigCloud->y + 35);
    // Measured with the font and size of the sentence; half of it is added because the sentence's
    // x is its left edge, not its centre.
    double width = eng::measureTextWidth(q.text, "Chalkboard", 72);
    EXPECT_NEAR(d->sentence->x + width / 2, eng::engine().contentWidth() / 2, 1);
    // The question mark starts where the prefix ends, moved by the shift: for the level 3 sentence
    // that is 13 to the left.
    EXPECT_NEAR(d->placeholder->x,
                d->sentence->x + eng::measureTextWidth(q.placeholderPrefix, "Chalkboard", 72) + q.placeholderShift,
                1e-9);
    bool voiced = std::string(name) == "level1ScreenC";
    EXPECT_EQ(plays, voiced ? std::vector<std::string>{"level1_fillin"} : std::vector<std::string>{});
    // A wrong answer replaces the sentence: one display at a time.
    size_t children = s->numChildren();
    s->showQuestion();
    // An old display left on the screen would raise the number of children.
    EXPECT_EQ(s->numChildren(), children);
  }
}

TEST_F(PlayScreens, ScreenWithoutASavedLevelStillMovesOn) {
  // With no level record to hold the question number, the screen has to count on its own.
  tf::databox().record().erase("levels");
  auto s = tf::levelScreen("level2ScreenA");
  s->create();
  s->showQuestion();
  s->nextQuestion();
  s->nextQuestion();
  // Two steps lead from question 1 to question 3; the third one completes the screen.
  EXPECT_EQ(log.count("screen_completed"), 0);
  EXPECT_EQ(s->currentQuestionId(), 3);
  s->nextQuestion();
  EXPECT_EQ(log.count("screen_completed"), 1);
  EXPECT_EQ(log.count("question_setvalues"), 3);
}
