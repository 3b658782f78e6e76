// Scoring: time bonus, penalty, counters, totals and the top-five table.
#include "modules/play/score.hpp"
#include "playFixture.hpp"

using tf::score;
using tfplay::json;

namespace {

// Drives the scoring mostly by events and reads the outcome from the saved level record.
// level_start picks the level, question_setvalues starts the timer, an answer event changes score
// and counters, and level_completed moves the score into scorePrevious. The total is built from
// those previous results, and the top five is judged against the total. Order matters: a starting
// score must be in the record before level_start, and the timer needs a question first.
class PlayScore : public tfplay::PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    score().init();
    log.listen({"score_updated"});
  }
  void dispatch(const std::string& name, const json& data = nullptr) {
    tf::eventManager().dispatchEvent(name, data);
  }
  void startLevel(int id, int scoreNow = 0) {
    level(id)["score"] = scoreNow;
    dispatch("level_start", json{{"levelId", id}});
  }
  void question() { dispatch("question_setvalues", json{{"target", "level2ScreenA"}, {"answers", {1, 2, 3}}, {"correctValue", 2}}); }
  // Rows are stored in the given order, so pass the values from highest to lowest.
  void setTable(std::vector<long long> values) {
    json rows = json::array();
    for (auto v : values) rows.push_back(json{{"name", "x"}, {"value", v}});
    tf::databox().record()["topScores"] = rows;
  }
  tfplay::EventLog log;
};

}  // namespace

TEST_F(PlayScore, BonusByElapsedSecondsOnTheQuestionTimer) {
  // The cases sit on both sides of each limit: 2 and 3, 5 and 6, 10 and 11, 20 and 21 seconds.
  const std::pair<int, int> cases[] = {{0, 100}, {2, 100}, {3, 50}, {5, 50}, {6, 25},
                                       {10, 25}, {11, 10}, {20, 10}, {21, 0}};
  for (auto [seconds, bonus] : cases) {
    EXPECT_EQ(tf::Score::calculateBonus(seconds), bonus) << seconds;
    // Sets the score back to 0, so that it equals the bonus of this case alone.
    startLevel(2);
    question();
    // The extra half second keeps the reading away from the tick: 3 seconds become 3500 ms, which
    // still counts as 3.
    eng::engine().advance(seconds * 1000 + 500);
    EXPECT_EQ(score().elapsedSeconds(), seconds);
    dispatch("answer_correct", json{{"id", 1}, {"pos", {{"x", 0}, {"y", 0}}}});
    EXPECT_EQ(level(2)["score"], bonus) << seconds << " s";
    EXPECT_FALSE(score().timerRunning()) << "a right answer stops the timer";
  }
}

TEST_F(PlayScore, WrongAnswerTakesHundredNeverBelowZeroAndForfeitsTheBonus) {
  startLevel(3, 40);
  question();
  dispatch("answer_wrong");
  EXPECT_EQ(level(3)["score"], 0);
  dispatch("answer_wrong");
  EXPECT_EQ(level(3)["score"], 0);
  EXPECT_EQ(level(3)["countWrong"], 2);
  EXPECT_EQ(score().countWrong(), 2);
  // The same question answered right after a wrong tap earns nothing...
  dispatch("answer_correct");
  EXPECT_EQ(level(3)["score"], 0);
  EXPECT_EQ(level(3)["countCorrect"], 1);
  // ...but the question that replaces a wrong one counts from the moment it shows.
  question();
  eng::engine().advance(5500);
  dispatch("answer_wrong");
  question();
  // Had the timer run on from the first question, 7 seconds would have given 25 instead of 100.
  eng::engine().advance(1500);
  dispatch("answer_correct");
  EXPECT_EQ(level(3)["score"], 100);
}

TEST_F(PlayScore, PausedTimerHoldsTheSeconds) {
  startLevel(1);
  question();
  eng::engine().advance(1500);
  dispatch("slideout menu show start");
  eng::engine().advance(10000);
  EXPECT_EQ(score().elapsedSeconds(), 1);
  dispatch("slideout menu hide end");
  // 1500 ms before the menu and 1000 ms after it make 2500 ms, so 2 whole seconds; the 10 seconds
  // in between do not count.
  eng::engine().advance(1000);
  EXPECT_EQ(score().elapsedSeconds(), 2);
  dispatch("application_suspend");
  eng::engine().advance(30000);
  dispatch("application_resume");
  EXPECT_EQ(score().elapsedSeconds(), 2);
  // Leaving the level stops it; going to the level scene does not.
  dispatch("scene_change", json{{"sceneName", "scenes.scene_level"}});
  EXPECT_TRUE(score().timerRunning());
  dispatch("scene_change", json{{"sceneName", "scenes.scene_proxy"}});
  EXPECT_FALSE(score().timerRunning());
}

TEST_F(PlayScore, ScoreUpdatedAtQuestionsAndAnswersOnly) {
  level(4)["countCorrect"] = 2;
  level(4)["countWrong"] = 1;
  startLevel(4, 75);
  EXPECT_EQ(log.count("score_updated"), 0) << "not at level start";
  question();
  ASSERT_EQ(log.count("score_updated"), 1);
  EXPECT_EQ(log.last("score_updated")->data, (json{{"score", 75}, {"countCorrect", 2}, {"countWrong", 1}}));
  dispatch("answer_correct");
  dispatch("answer_wrong");
  EXPECT_EQ(log.count("score_updated"), 3);
  // The right answer comes at 0 seconds and adds 100, the wrong one takes 100 away, so 75 stands
  // again.
  EXPECT_EQ(log.last("score_updated")->data, (json{{"score", 75}, {"countCorrect", 3}, {"countWrong", 2}}));
  dispatch("level_completed", json{{"levelId", 4}, {"scores", score().getLevelScores(4)}});
  EXPECT_EQ(log.count("score_updated"), 3) << "not at level end";
}

TEST_F(PlayScore, LevelEndStoresTheResultAndTotalsFollowTheLastPlay) {
  level(1)["scorePrevious"] = 300;
  startLevel(2, 500);
  json scores = score().getLevelScores(2);
  // 500 from the running level plus 300 from level 1.
  EXPECT_EQ(scores["scoreTotal"], 800);
  EXPECT_EQ(scores["scoreTotalPrevious"], 300);
  dispatch("level_completed", json{{"levelId", 2}, {"scores", scores}});
  EXPECT_EQ(level(2)["score"], 0);
  EXPECT_EQ(level(2)["scorePrevious"], 500);
  EXPECT_EQ(tf::databox().record()["scoreTotal"], 800);
  EXPECT_EQ(score().getScoreTotal(), 800);
  // Played again with a lower score: the previous result and the total go down.
  startLevel(2, 200);
  // The scores are worked out before the event is sent, because level completion resets the
  // running score to 0.
  dispatch("level_completed", json{{"levelId", 2}, {"scores", score().getLevelScores(2)}});
  EXPECT_EQ(level(2)["scorePrevious"], 200);
  EXPECT_EQ(score().getScoreTotal(), 500);
  // A level that was never entered changes nothing.
  dispatch("level_completed", json{{"levelId", 7}, {"scores", {{"score", 999}}}});
  EXPECT_FALSE(tf::databox().record()["levels"].contains("7"));
  EXPECT_EQ(score().currentLevel(), 7);
}

TEST_F(PlayScore, TopFiveUsesStrictComparisons) {
  // Default table: a total of 0 never enters, any total above takes row 1.
  EXPECT_FALSE(score().isNewTop5());
  level(1)["scorePrevious"] = 10;
  auto r = score().isNewTop5();
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["position"], 1);

  setTable({500, 400, 300, 200, 100});
  level(1)["scorePrevious"] = 300;
  r = score().isNewTop5();
  ASSERT_TRUE(r);
  // 300 is not above the equal row 3 but is above the 200 in row 4, so it goes in there; saving
  // then pushes 100 off the end.
  EXPECT_EQ((*r)["position"], 4);
  EXPECT_EQ((*r)["value"], 300);
  score().saveNewTopScore(4, 300, "Ann");
  json t = score().getTopScores();
  std::vector<long long> values;
  for (auto& row : t) values.push_back(row["value"]);
  EXPECT_EQ(values, (std::vector<long long>{500, 400, 300, 300, 200}));
  EXPECT_EQ(t[3]["name"], "Ann");
  // A total equal to row 5 does not enter.
  level(1)["scorePrevious"] = 200;
  EXPECT_FALSE(score().isNewTop5());
}
