// The typed record and when it reaches the disk: its parts read and write the file's entries
// as they are (unknown ones kept), and what a step changed is written once, at its end.
#include <functional>
#include <string>

#include "cli/autoplay.hpp"
#include "engine/files.hpp"
#include "levelFixture.hpp"
#include "libs/record.hpp"

using nlohmann::json;
using tflevel::GameTest;

TEST(RecordParts, LevelEntriesComeBackAsTheyWere) {
  // Each shape a file may hold: a level as the game writes it, one from an earlier version
  // that lacks fields, and entries the game does not know (kept where they are).
  const json cases[] = {
      json::parse(R"({"countCorrect":3,"countWrong":1,"currentScreenId":2,"score":450,"scorePrevious":700,
                     "screens":{"1":{"currentQuestionId":3},"2":{"currentQuestionId":1}}})"),
      json::parse(R"({"score":50})"),
      json::object(),
      json::parse(R"({"score":10,"future":{"a":[1,2]},"screens":{"1":{"currentQuestionId":2,"seen":true},"x":7}})"),
      json::parse(R"({"score":"lots","countWrong":null,"screens":[1,2]})"),
  };
  for (const json& c : cases) {
    EXPECT_EQ(tf::LevelProgress::fromJson(c).toJson(), c) << c.dump();
    // A change to one field keeps the rest.
    tf::LevelProgress p = tf::LevelProgress::fromJson(c);
    p.countCorrect = 9;
    p.screen(2).currentQuestionId = 4;
    json want = c;
    want["countCorrect"] = 9;
    if (!want.contains("screens") || !want["screens"].is_object()) want["screens"] = json::object();
    want["screens"]["2"]["currentQuestionId"] = 4;
    EXPECT_EQ(p.toJson(), want) << c.dump();
  }
  // Top scores and the player keep the entries of their rows too; missing rows read as empty.
  json rows = json::parse(R"([{"name":"Ann","value":900,"when":"mon"},{"name":"Bo","value":500}])");
  auto read = tf::topScoresFromJson(rows);
  ASSERT_EQ(read.size(), 5u);
  EXPECT_EQ(read[0].value, 900);
  EXPECT_EQ(read[4].value, 0);
  json back = tf::topScoresToJson(read);
  EXPECT_EQ(back[0], rows[0]);
  EXPECT_EQ(back[1], rows[1]);
  EXPECT_EQ(back[4], json({{"name", ""}, {"value", 0}}));
  json player = json::parse(R"({"name":"Mia","fruit":"pear","colour":"red"})");
  EXPECT_EQ(tf::playerToJson(tf::playerFromJson(player)), player);
}

namespace {

// Counts whole writes of the record's file.
struct WriteCounter {
  explicit WriteCounter(std::string path) {
    eng::setFileWrittenHook([this, path](const std::string& p) {
      if (p == path) ++writes;
    });
  }
  ~WriteCounter() { eng::setFileWrittenHook(nullptr); }
  int writes = 0;
};

json onDisk() {
  auto j = eng::readJsonFile(tf::databox().filePath());
  return j ? *j : json();
}

}  // namespace

TEST_F(GameTest, ARightAnswerWritesTheRecordOnceAndTheFileFollowsEveryStep) {
  tf::startAutoplay({"random", "quit", 11, "Bot"});
  gotoLevel(2);
  WriteCounter counter(tf::databox().filePath());
  int writesAtAnswers = 0, answers = 0, stepsBehind = 0, mostInAStep = 0;
  const double end = eng::engine().now() + 240000;
  while (eng::engine().now() < end && count(tf::events::LEVEL_COMPLETED) == 0) {
    const int before = counter.writes;
    const size_t seen = events.size();
    eng::engine().step(1000.0 / 60.0, false);
    const int written = counter.writes - before;
    mostInAStep = std::max(mostInAStep, written);
    bool answered = false;
    for (size_t i = seen; i < events.size(); ++i)
      answered |= events[i].name == tf::events::ANSWER_CORRECT || events[i].name == tf::events::ANSWER_WRONG;
    if (answered) {
      ++answers;
      writesAtAnswers += written;
    }
    // Whatever the step changed is on disk when it ends: a change that did not mark the
    // record would stay behind here.
    if (onDisk() != tf::databox().document()) ++stepsBehind;
  }
  ASSERT_EQ(count(tf::events::LEVEL_COMPLETED), 1);
  EXPECT_GT(count(tf::events::ANSWER_WRONG), 0) << "the seed should give a wrong answer too";
  EXPECT_EQ(writesAtAnswers, answers) << "one write per answer";
  EXPECT_EQ(mostInAStep, 1);
  EXPECT_EQ(stepsBehind, 0);
}

TEST_F(GameTest, ChangesAreWrittenAtASuspendASceneChangeAndTheExitWithoutWaitingForTheStep) {
  struct Case {
    const char* moment;
    std::function<void()> happen;
  } cases[] = {
      {"suspend", [] { eng::engine().input().systemEvent("applicationSuspend"); }},
      {"scene change",
       [] {
         tf::eventManager().dispatchEvent(tf::events::SCENE_CHANGE, {{"sceneName", tf::scenes::SCENE_CHOOSE_LEVEL}});
       }},
      {"exit", [] { eng::engine().input().systemEvent("applicationExit"); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    ++n;
    tf::record().setRatingNextCheck(100 + n);
    ASSERT_TRUE(tf::databox().changed()) << c.moment;
    EXPECT_NE(onDisk()["rating_nextCheck"], 100 + n) << c.moment << ": not written before the moment";
    c.happen();
    EXPECT_EQ(onDisk()["rating_nextCheck"], 100 + n) << c.moment;
    EXPECT_FALSE(tf::databox().changed()) << c.moment;
    eng::engine().input().systemEvent("applicationResume");
  }
  // A change to what the record already holds is no change.
  tf::record().setRatingNextCheck(100 + n);
  EXPECT_FALSE(tf::databox().changed());
}

TEST_F(GameTest, EveryChangeThroughTheRecordMarksItAndTheSameValueDoesNot) {
  auto& r = tf::record();
  struct Case {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"level", [&] { r.setCurrentLevelId(6); }},
      {"sound", [&] { r.setSound(false); }},
      {"rating starts", [&] { r.setRatingStarts(42); }},
      {"rating next check", [&] { r.setRatingNextCheck(47); }},
      {"rating status", [&] { r.setRatingStatus("rated"); }},
      {"score totals", [&] { r.setScoreTotals(1200, 900); }},
      {"top scores", [&] { r.setTopScores({{"Ann", 900}, {"Bo", 500}, {}, {}, {}}); }},
      {"a level's score", [&] { r.changeLevel(4, [](tf::LevelProgress& p) { p.score = 300; }); }},
      {"a screen's question", [&] { r.changeLevel(4, [](tf::LevelProgress& p) { p.screen(2).currentQuestionId = 3; }); }},
      {"levels cleared", [&] { r.clearLevels(); }},
      {"player", [&] { r.setPlayer({std::string("Mia"), std::string("pear"), json::object()}); }},
      {"grownups", [&] { r.setGrownups({{"hints", true}}); }},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(tf::databox().saveData());
    c.change();
    EXPECT_TRUE(tf::databox().changed()) << c.what;
    tf::databox().saveIfChanged();
    EXPECT_EQ(onDisk(), tf::databox().document()) << c.what;
    c.change();
    EXPECT_FALSE(tf::databox().changed()) << c.what << " again";
  }
  // The figures are changed in place by their own modules: handing them out marks the record.
  ASSERT_TRUE(tf::databox().saveData());
  r.changeStats()["levels"] = json::object();
  EXPECT_TRUE(tf::databox().changed());
}
