// Hearing the question again: a tap on the question, the key "c", a question left waiting,
// the instructions left waiting; and listen first, which times an answer from the end of
// the question's voice to the tap.
#include "level/levelFixture.hpp"
#include "levelScreens/questionRules.hpp"
#include "levelScreens/questionScreen.hpp"
#include "libs/grownups.hpp"
#include "modules/app/sound.hpp"
#include "levelScreens/questionRepeat.hpp"
#include "modules/play/score.hpp"
#include "modules/play/uiAnswerObject.hpp"
#include "scenes/scene_level.hpp"

using nlohmann::json;

namespace {

class QuestionRepeatTest : public tflevel::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    tf::eventManager().addEventListener(tf::events::QUESTION_REPEAT, [this](const tf::Event& e) { repeats.push_back(e.data); });
    tf::sound().setPlayObserver([this](const std::string& key, const std::string&, double) { plays.push_back(key); });
  }
  // Screen `screen` (1 to 3) of a level, its first question asked and heard to its end.
  tf::QuestionScreenPtr open(int level, int screen) {
    tf::databox().set("levels", json{{std::to_string(level), {{"currentScreenId", screen}}}});
    gotoLevel(level);
    eng::engine().advance(5000);
    auto& lv = tf::sceneLevel().level;
    if (!lv || lv->screens.size() != 3) return nullptr;
    return lv->screens[static_cast<size_t>(screen - 1)];
  }
  static void tap(const eng::DisplayObject& o) {
    auto b = o.contentBounds();
    double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
    eng::engine().input().touch(eng::TouchPhase::Began, x, y);
    eng::engine().input().touch(eng::TouchPhase::Ended, x, y);
  }
  std::shared_ptr<tf::AnswerObject> fruit(bool right) {
    for (auto& f : tf::sceneLevel().answerObjects)
      if (f->correct == right) return f;
    return nullptr;
  }
  // What was said since `from` (an index into plays).
  std::vector<std::string> saidSince(size_t from) const { return {plays.begin() + static_cast<long>(from), plays.end()}; }
  // Listen first or the usual game: the child hears level 4's first question to its end
  // and taps the right fruit `after` ms later; the points that answer brings.
  long long pointsWhenTappingAfterTheVoice(bool listenFirst, double after) {
    if (listenFirst) tf::setGrownupSetting("listenFirst", true);
    tf::databox().set("levels", json{{"4", {{"currentScreenId", 1}}}});
    gotoLevel(4);
    eng::engine().advance(600);
    while (eng::engine().audio().playingCount() > 0) eng::engine().advance(1000.0 / 60);
    eng::engine().advance(after);
    long long before = tf::score().getCurrentScore();
    auto right = fruit(true);
    if (!right) return -1;
    tap(*right->image);
    runUntil(tf::events::ANSWER_CORRECT, 1, 5000);
    return tf::score().getCurrentScore() - before;
  }
  std::vector<json> repeats;
  std::vector<std::string> plays;
};

// The display a child taps to hear the question again, on each kind of screen.
const eng::DisplayObject* questionDisplay(tf::QuestionScreen& s) {
  if (auto* c = dynamic_cast<tf::CountingScreen*>(&s)) return c->pictureQuestions().at(0).group.get();
  if (auto* b = dynamic_cast<tf::BeforeAfterScreen*>(&s)) return b->clouds().at(0).get();
  if (auto* c = dynamic_cast<tf::CloudScreen*>(&s)) return c->clouds().at(0).get();
  if (auto* f = dynamic_cast<tf::FillInScreen*>(&s)) return f->bigCloud.get();
  return nullptr;
}

struct ScreenCase {
  int level, screen;
  bool silentAtFirst;  // a fill-in sentence that is not read unless asked
};

class TapToHearAgain : public QuestionRepeatTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(TapToHearAgain, ReadsTheQuestionAsItWasFirstReadAndTouchesNeitherTimerNorScore) {
  const ScreenCase c = GetParam();
  plays.clear();
  auto screen = open(c.level, c.screen);
  ASSERT_TRUE(screen);
  std::vector<std::string> first = plays;
  const eng::DisplayObject* display = questionDisplay(*screen);
  ASSERT_TRUE(display);
  long long scoreBefore = tf::score().getCurrentScore();
  long long secondsBefore = tf::score().elapsedSeconds();
  ASSERT_TRUE(tf::score().timerRunning());

  size_t from = plays.size();
  tap(*display);
  tap(*display);  // a double tap asks once
  ASSERT_EQ(repeats.size(), 1u);
  EXPECT_EQ(repeats[0], (json{{"cause", "tap"}, {"target", screen->screenName()}}));
  eng::engine().advance(5000);
  std::vector<std::string> again = saidSince(from);
  if (c.silentAtFirst) {
    EXPECT_TRUE(first.empty());
    std::vector<std::string> sentence;
    for (const auto& w : tf::rules::spokenSentence(screen->question()))
      sentence.push_back(w.find_first_not_of("0123456789") == std::string::npos && std::stoi(w) > 99 ? w : "sentence_" + w);
    EXPECT_EQ(again, sentence);
  } else {
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(again, first);
  }
  EXPECT_EQ(tf::score().getCurrentScore(), scoreBefore);
  EXPECT_GE(tf::score().elapsedSeconds(), secondsBefore + 4) << "the question's time ran on";
  EXPECT_EQ(count(tf::events::ANSWER_CORRECT) + count(tf::events::ANSWER_WRONG), 0);
  EXPECT_EQ(count(tf::events::QUESTION_SETVALUES), 1) << "the same question stays";
}

INSTANTIATE_TEST_SUITE_P(Screens, TapToHearAgain,
                         ::testing::Values(ScreenCase{1, 1, false}, ScreenCase{1, 2, false}, ScreenCase{4, 1, false},
                                           ScreenCase{1, 3, false}, ScreenCase{3, 3, true}),
                         [](const ::testing::TestParamInfo<ScreenCase>& i) {
                           return "level" + std::to_string(i.param.level) + "Screen" + std::string(1, static_cast<char>('A' + i.param.screen - 1));
                         });

TEST_F(QuestionRepeatTest, AQuestionLeftWaitingIsReadOnceMoreAfterFifteenSecondsOfQuiet) {
  plays.clear();
  auto screen = open(4, 1);
  ASSERT_TRUE(screen);
  std::vector<std::string> first = plays;
  double heardAt = eng::engine().now();  // the reading ended within the 5 s of open()
  size_t from = plays.size();
  while (repeats.empty() && eng::engine().now() < heardAt + 20000) eng::engine().advance(100);
  ASSERT_EQ(repeats.size(), 1u);
  EXPECT_EQ(repeats[0]["cause"], "wait");
  // 15 s after the voice ended, which was within the first 5 s.
  EXPECT_GE(eng::engine().now() - heardAt, 15000 - 5000);
  EXPECT_LE(eng::engine().now() - heardAt, 15000 + 200);
  eng::engine().advance(60000);
  EXPECT_EQ(repeats.size(), 1u) << "once only";
  EXPECT_EQ(saidSince(from), first);
}

TEST_F(QuestionRepeatTest, TheKeyCAsksLikeATapButNotWhileAnAnswerIsOnItsWayOrAfterIt) {
  auto screen = open(6, 2);
  ASSERT_TRUE(screen);
  eng::engine().input().key("c", "down");
  eng::engine().input().key("c", "up");
  ASSERT_EQ(repeats.size(), 1u);
  EXPECT_EQ(repeats[0]["cause"], "key");
  eng::engine().advance(4000);

  // The right fruit is tapped: while it says its number, and once it has been counted,
  // nothing is read again.
  auto right = fruit(true);
  ASSERT_TRUE(right);
  tap(*right->image);
  ASSERT_TRUE(tf::answerInFlight());
  eng::engine().input().key("c", "up");
  tap(*questionDisplay(*screen));
  EXPECT_TRUE(runUntil(tf::events::ANSWER_CORRECT, 1, 5000));
  eng::engine().input().key("c", "up");
  EXPECT_EQ(repeats.size(), 1u);
  EXPECT_EQ(count(tf::events::ANSWER_CORRECT), 1);
  EXPECT_EQ(count(tf::events::ANSWER_WRONG), 0);
}

TEST_F(QuestionRepeatTest, TheInstructionsAreReadOnceMoreAfterTenSecondsWithoutATap) {
  tf::databox().set("currentLevelId", 5);
  plays.clear();
  gotoScene(tf::scenes::SCENE_INSTRUCTIONS);
  eng::engine().advance(40000);
  ASSERT_EQ(repeats.size(), 1u);
  EXPECT_EQ(repeats[0], (json{{"cause", "wait"}, {"target", "instructions"}}));
  EXPECT_EQ(std::count(plays.begin(), plays.end(), "level5_instructions"), 2);
  // Left for the level before the ten seconds are up: no repeat there.
  repeats.clear();
  gotoScene(tf::scenes::SCENE_INSTRUCTIONS);
  eng::engine().advance(3000);
  gotoScene(tf::scenes::SCENE_CHOOSE_LEVEL);
  eng::engine().advance(30000);
  EXPECT_TRUE(repeats.empty());
}

TEST_F(QuestionRepeatTest, ListenFirstTimesFromTheEndOfTheVoiceToTheTap) {
  EXPECT_EQ(pointsWhenTappingAfterTheVoice(true, 2500), 100);
}

TEST_F(QuestionRepeatTest, WithoutListenFirstTheVoiceAndTheFruitsNumberCount) {
  long long points = pointsWhenTappingAfterTheVoice(false, 2500);
  EXPECT_GE(points, 10);
  EXPECT_LT(points, 100);
}

TEST_F(QuestionRepeatTest, ListenFirstWaitsForTheVoiceAndARepeatDoesNotStartTheTimeAgain) {
  tf::setGrownupSetting("listenFirst", true);
  auto screen = open(4, 2);
  ASSERT_TRUE(screen);
  // open() let the voice end 1 to 4 s ago: the time runs from there.
  EXPECT_TRUE(tf::score().timerRunning());
  long long counted = tf::score().elapsedSeconds();
  EXPECT_LE(counted, 4);
  tap(*questionDisplay(*screen));
  ASSERT_EQ(repeats.size(), 1u);
  eng::engine().advance(5000);
  EXPECT_GE(tf::score().elapsedSeconds(), counted + 4);

  // A new question waits for its own voice.
  tf::eventManager().dispatchEvent(tf::events::ANSWER_WRONG);
  EXPECT_FALSE(tf::score().timerRunning());
  EXPECT_TRUE(tf::score().waitingForVoice());
  eng::engine().advance(5000);
  EXPECT_TRUE(tf::score().timerRunning());
  EXPECT_LE(tf::score().elapsedSeconds(), 4);
}

}  // namespace

// A hint that comes while the question is being read waits for its last word, then is said:
// the question is heard out whole, the hint after it.
TEST_F(QuestionRepeatTest, AHintWaitsForTheQuestionBeingRead) {
  tf::setGrownupSetting("hints", true);
  auto screen = open(4, 1);
  ASSERT_TRUE(screen);
  const eng::DisplayObject* display = questionDisplay(*screen);
  ASSERT_TRUE(display);
  size_t from = plays.size();
  tap(*display);
  eng::engine().advance(5000);
  const std::vector<std::string> question = saidSince(from);
  ASSERT_GE(question.size(), 3u) << "a sum of two, read item by item";

  eng::engine().advance(600);  // past the double-tap settle
  from = plays.size();
  tap(*display);
  eng::engine().advance(100);
  ASSERT_TRUE(tf::questionRepeat().reading());
  screen->showHint();
  eng::engine().advance(8000);
  std::vector<std::string> said = saidSince(from);
  ASSERT_GT(said.size(), question.size());
  EXPECT_EQ(std::vector<std::string>(said.begin(), said.begin() + static_cast<long>(question.size())), question)
      << "the question is read to its end";
  EXPECT_EQ(said[question.size()].rfind("hint_", 0), 0u) << said[question.size()];
  EXPECT_FALSE(tf::questionRepeat().reading());
}
