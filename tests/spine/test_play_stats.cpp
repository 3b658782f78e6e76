/*
 * Checks the play statistics kept for each level: which kind of question a screen asks, how
 * answers are counted, and how the figures are read back and exported. Apart from the test on
 * kinds, each test builds a JSON record, feeds it through answered(), and reads it with figures()
 * or csv(). The record is the only state, and each test makes its own. Within a test the order of
 * calls matters, because the record remembers what already happened at the place in hand.
 */
#include "libs/playStats.hpp"
#include "levelScreens/screenRows.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using nlohmann::json;
namespace stats = tf::stats;

namespace {

TEST(PlayStats, KindsOfEveryScreen) {
  struct Case {
    const char* screen;
    int question;
    const char* kind;
  } cases[] = {
      {"level1ScreenA", 1, "counting"},      {"level1ScreenB", 1, "number before"},
      {"level1ScreenB", 2, "number after"},  {"level1ScreenB", 3, "number before"},
      {"level1ScreenC", 1, "missing number"}, {"level2ScreenB", 1, "addition"},
      {"level3ScreenC", 1, "missing number"}, {"level4ScreenA", 2, "subtraction"},
      {"level5ScreenB", 1, "subtraction"},   {"level6ScreenC", 1, "mixed"},
      {"level7ScreenB", 1, "mixed"},         {"level7ScreenC", 1, "missing number"},
      {"level8ScreenA", 1, "addition"},      {"level8ScreenB", 1, "subtraction"},
      {"level8ScreenC", 1, "missing number"},
  };
  for (const auto& c : cases) EXPECT_EQ(tf::rules::kindOf(c.screen, c.question), c.kind) << c.screen;
  // Every row asks a kind the figures list.
  auto listed = [](const std::string& k) { return std::find(stats::kinds().begin(), stats::kinds().end(), k) != stats::kinds().end(); };
  for (const auto& row : tf::rules::screenRows()) {
    EXPECT_TRUE(listed(row.kind)) << row.name();
    if (row.otherQuestion) {
      EXPECT_TRUE(listed(row.otherKind)) << row.name();
    }
  }
}

TEST(PlayStats, AnswersCountOnceAndFirstTriesAreRightWithoutAWrongBefore) {
  json s;  // absent in an older record
  stats::Place a{3, 1, 1}, b{3, 1, 2};
  stats::questionShown(s, a);
  EXPECT_TRUE(stats::answered(s, a, "addition", false, 900));
  // Showing the place again doesn't wipe the earlier miss, so the right answer that follows counts
  // as right but not as a first try.
  stats::questionShown(s, a);  // a new question in the same place
  EXPECT_TRUE(stats::answered(s, a, "addition", true, 3000));
  // The play stopped before the next question was saved: the place is asked again.
  stats::questionShown(s, a);
  // false means nothing was counted: place a already has its right answer. Were it counted, right
  // would be 4 and the extra 1000 ms would pull the median down to 1.5 s.
  EXPECT_FALSE(stats::answered(s, a, "addition", true, 1000));
  stats::questionShown(s, b);
  EXPECT_TRUE(stats::answered(s, b, "addition", true, 1000));
  stats::questionShown(s, {3, 2, 1});
  EXPECT_TRUE(stats::answered(s, {3, 2, 1}, "missing number", false, std::nullopt));
  EXPECT_TRUE(stats::answered(s, {3, 2, 1}, "missing number", false, std::nullopt));
  EXPECT_TRUE(stats::answered(s, {3, 2, 1}, "missing number", true, 2000));

  auto f = stats::figures(s, 3);
  EXPECT_EQ(f.right, 3);
  EXPECT_EQ(f.wrong, 3);
  EXPECT_EQ(f.firstTry, 1);
  ASSERT_TRUE(f.firstTryShare);
  EXPECT_DOUBLE_EQ(*f.firstTryShare, 1.0 / 3);
  ASSERT_TRUE(f.medianSeconds);
  // The counted right answers took 3000, 1000 and 2000 ms, so the middle one is 2.0 s. The 900 ms
  // of the wrong answer is left out; with it the median would be 1.5 s.
  EXPECT_DOUBLE_EQ(*f.medianSeconds, 2.0);
  ASSERT_EQ(f.missed.size(), 2u);
  EXPECT_EQ(f.missed[0], (std::pair<std::string, long long>{"missing number", 2}));
  EXPECT_EQ(f.missed[1], (std::pair<std::string, long long>{"addition", 1}));

  // Completing the level lets its places count again, while the totals carry on from 3 to 4.
  stats::levelCompleted(s, 3);
  stats::questionShown(s, a);  // a replay asks the first place afresh
  EXPECT_TRUE(stats::answered(s, a, "addition", true, 1000));
  EXPECT_EQ(stats::figures(s, 3).right, 4);
  EXPECT_EQ(stats::figures(s, 4).right, 0);
  EXPECT_FALSE(stats::figures(s, 4).medianSeconds);
}

TEST(PlayStats, MedianOfAnEvenCountAndTheLatestTimesOnly) {
  json s;
  // Times are 1000, 2000, 3000 and 4000 ms: with an even count the median is the mean of the
  // middle two, 2500 ms. Each answer uses a place of its own, since a repeated one wouldn't count.
  for (int i = 0; i < 4; ++i) {
    stats::Place p{1, 1, i + 1};
    stats::answered(s, p, "counting", true, 1000.0 * (i + 1));
  }
  EXPECT_DOUBLE_EQ(*stats::figures(s, 1).medianSeconds, 2.5);
  for (size_t i = 0; i < stats::kMaxTimes + 10; ++i)
    stats::answered(s, {1, 2, static_cast<int>(i) + 1}, "number before", true, 500);
  EXPECT_EQ(s["stats"].is_null(), true);
  EXPECT_EQ(s["levels"]["1"]["times"].size(), stats::kMaxTimes);
}

TEST(PlayStats, HandEditedStatsOfTheWrongShapeStartAfresh) {
  for (json bad : {json("text"), json(3), json::array({1}), json{{"levels", 5}},
                   json{{"levels", {{"2", "x"}}}}}) {
    json s = bad;
    EXPECT_TRUE(stats::repair(s)) << bad.dump();
    EXPECT_TRUE(s["levels"].is_object());
    // The unrepaired value is read here: figures() must cope with a wrong shape by itself and give
    // zeros.
    EXPECT_EQ(stats::figures(bad, 2).right, 0);
    EXPECT_TRUE(stats::answered(s, {2, 1, 1}, "addition", true, 100));
  }
  json fine = {{"levels", {{"2", {{"right", 4}, {"firstTry", 9}, {"times", {"x", -1, 300}}}}}}};
  EXPECT_FALSE(stats::repair(fine));
  auto f = stats::figures(fine, 2);
  EXPECT_EQ(f.firstTry, 4);  // never more than the right answers
  // The word and the negative time are skipped, not read as 0, which leaves 300 ms; an added 0
  // would make the median 0.15 s.
  EXPECT_DOUBLE_EQ(*f.medianSeconds, 0.3);
}

// Values a damaged or hand-edited file can hold in one level's figures: an answer still
// counts without an exception, every count reads within 0..kMaxCount and every time within
// an hour, and the CSV prints them as they read.
TEST(PlayStats, OutOfRangeAndWrongTypedFiguresReadWithinRange) {
  const long long top = stats::kMaxCount;
  struct Case {
    const char* what;
    json level;
    long long right, wrong;        // as read before the answer
    std::optional<double> median;  // seconds, before the answer
  };
  const Case cases[] = {
      {"open.right a word", {{"right", 2}, {"open", {{"screen", 1}, {"question", 1}, {"right", "yes"}}}}, 2, 0, {}},
      {"open.right null", {{"right", 2}, {"open", {{"screen", 1}, {"question", 1}, {"right", nullptr}}}}, 2, 0, {}},
      {"open.right 1", {{"right", 2}, {"open", {{"screen", 1}, {"question", 1}, {"right", 1}}}}, 2, 0, {}},
      {"open a list", {{"right", 2}, {"open", json::array({1})}}, 2, 0, {}},
      {"right a word", {{"right", "ten"}}, 0, 0, {}},
      {"right beyond any count", {{"right", 1e308}, {"wrong", 1e308}}, top, top, {}},
      {"right the largest unsigned", {{"right", 18446744073709551615ull}}, top, 0, {}},
      {"right negative", {{"right", -7}, {"wrong", -1e308}}, 0, 0, {}},
      {"right not a number", {{"right", json::array()}}, 0, 0, {}},
      {"a time beyond an hour", {{"right", 1}, {"times", {1e305}}}, 1, 0, 3600.0},
  };
  for (const Case& c : cases) {
    json s = {{"levels", {{"5", c.level}}}};
    auto before = stats::figures(s, 5);
    EXPECT_EQ(before.right, c.right) << c.what;
    EXPECT_EQ(before.wrong, c.wrong) << c.what;
    EXPECT_LE(before.right + before.wrong, 2 * top) << c.what;
    EXPECT_EQ(before.medianSeconds, c.median) << c.what;
    std::string csv = stats::csv({{1, "Ann", s}});
    EXPECT_EQ(csv.find(",-"), std::string::npos) << c.what << ":\n" << csv;
    if (c.right == top) {
      EXPECT_NE(csv.find(",1000000000,"), std::string::npos) << c.what << ":\n" << csv;
    }
    if (c.median) {
      EXPECT_NE(csv.find(",3600.0,"), std::string::npos) << c.what << ":\n" << csv;
    }
    bool counted = false;
    // The answer goes to the same place as the damaged open entry. A word, null or 1 in open.right
    // isn't taken as already answered, so the answer still counts.
    EXPECT_NO_THROW(counted = stats::answered(s, {5, 1, 1}, "subtraction", true, 1200)) << c.what;
    EXPECT_TRUE(counted) << c.what;
    // A count at the limit stays there instead of growing past it, while a 2 becomes 3.
    EXPECT_EQ(stats::figures(s, 5).right, std::min(c.right + 1, top)) << c.what;
  }
}

// A list of times far longer than a save keeps (an older version, a hand-edited file) is
// cut to the latest ones at the next answer, the figures read only those meanwhile.
TEST(PlayStats, AVeryLongListOfTimesIsCutToTheLatestInOneStep) {
  json times = json::array();
  for (int i = 0; i < 100000; ++i) times.push_back(i < 100000 - 199 ? 60000 : 1000);
  json s = {{"levels", {{"2", {{"right", 5}, {"times", times}}}}}};
  // The latest 200: 199 of one second and one of a minute.
  EXPECT_DOUBLE_EQ(*stats::figures(s, 2).medianSeconds, 1.0);
  json loaded = s;  // as a record is loaded: cut once, then nothing to cut
  EXPECT_TRUE(stats::capTimes(loaded));
  EXPECT_EQ(loaded["levels"]["2"]["times"].size(), stats::kMaxTimes);
  EXPECT_EQ(loaded["levels"]["2"]["times"].front(), 60000);
  EXPECT_FALSE(stats::capTimes(loaded));
  EXPECT_DOUBLE_EQ(*stats::figures(loaded, 2).medianSeconds, 1.0);
  // s is still uncut here, as loaded was a copy. Adding 2000 and keeping the latest 200 pushes out
  // the one remaining 60000, which leaves 199 entries of 1000 and the new one.
  EXPECT_TRUE(stats::answered(s, {2, 1, 1}, "addition", true, 2000));
  const json& kept = s["levels"]["2"]["times"];
  ASSERT_EQ(kept.size(), stats::kMaxTimes);
  EXPECT_EQ(kept.front(), 1000);
  EXPECT_EQ(kept.back(), 2000);
  EXPECT_EQ(std::count(kept.begin(), kept.end(), json(1000)), 199);
}

TEST(PlayStats, CsvHasARowPerPlayerAndLevelPlayedWithSafeNames) {
  json ann, bo;
  stats::answered(ann, {2, 1, 1}, "addition", false, 100);
  stats::answered(ann, {2, 1, 1}, "addition", true, 4000);
  stats::answered(bo, {7, 1, 1}, "mixed", true, 1500);
  // Player 3 has an empty record and so gets no row. Ann's one right answer came after a miss,
  // hence 0 first tries and 0 percent; Bo's came at once, hence 100.
  std::string text = stats::csv({{1, "Ann, \"the\" first", ann}, {2, "=HYPERLINK(1)", bo}, {3, "", json()}});
  std::string want =
      "player,name,level,right,wrong,first_try,first_try_percent,median_seconds,missed_counting,"
      "missed_number_before,missed_number_after,missed_missing_number,missed_addition,missed_subtraction,"
      "missed_mixed\n"
      "1,\"Ann, \"\"the\"\" first\",2,1,1,0,0,4.0,0,0,0,0,1,0,0\n"
      "2,'=HYPERLINK(1),7,1,0,1,100,1.5,0,0,0,0,0,0,0\n";
  EXPECT_EQ(text, want);
  // A leading = or - gets an apostrophe in front, so that a spreadsheet shows the name as text
  // instead of working it out as a formula. Commas and quotes are handled by quoting the field, as
  // in Ann's row.
  EXPECT_EQ(stats::csvField("-3"), "'-3");
  EXPECT_EQ(stats::csvField("Lea"), "Lea");
}

}  // namespace
