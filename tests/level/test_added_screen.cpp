// A question screen more is one row of the screens' table: its name, its place in the level,
// the kind the figures count and the level's run of screens all follow from the row.
// (The row stays for the rest of the process; CTest runs each test in a process of its own.)
#include <algorithm>

#include "cli/autoplay.hpp"
#include "data/levelsData.hpp"
#include "levelFixture.hpp"
#include "levelScreens/levelScreens.hpp"
#include "levelScreens/screenRows.hpp"
#include "libs/record.hpp"

using tflevel::GameTest;
using nlohmann::json;
namespace rules = tf::rules;

namespace {

// Level 3 screen D: two numbers from 20 to 29 added, in a cloud of level 3's green.
rules::ScreenRow levelThreeScreenD() {
  rules::ScreenRow row;
  row.level = 3;
  row.letter = 'D';
  row.kind = "addition";
  row.shape = rules::Shape::Cloud;
  rules::CloudRule rule;
  rule.style = {"images/levels/level3/screenBCloud.png", 222, 130, 55, {2, 151, 64}};
  rule.beginOps = [] { return std::vector<char>{'+'}; };
  rule.attempt = [](std::vector<char>& ops) -> std::optional<rules::Attempt> {
    rules::Attempt a{{rules::draw(20, 29), rules::draw(20, 29)}, ops, 0};
    a.result = rules::evaluate(a.operands, a.ops);
    return a;
  };
  rule.distractorRange = [](const rules::Attempt& a) { return std::make_pair(a.result - 6, a.result + 6); };
  row.cloud = std::move(rule);
  return row;
}

}  // namespace

TEST(ScreenRows, NamesLettersAndTheLevelCountComeFromTheRows) {
  const auto& names = tf::levelScreenNames();
  ASSERT_EQ(names.size(), rules::screenRows().size());
  EXPECT_EQ(rules::levelCount(), tf::LevelsData::kLevelCount);
  for (int level = 1; level <= rules::levelCount(); ++level) {
    auto rows = rules::levelRows(level);
    ASSERT_FALSE(rows.empty()) << level;
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i]->letter, static_cast<char>('A' + i)) << rows[i]->name();
      EXPECT_EQ(tf::levelScreen(rows[i]->name())->screenNumber(), static_cast<int>(i) + 1);
    }
  }
  EXPECT_EQ(names.front(), "level1ScreenA");
  EXPECT_EQ(names.back(), "level" + std::to_string(tf::LevelsData::kLevelCount) + "ScreenC");
  EXPECT_EQ(rules::kindOf("practice", 1), "mixed") << "a name of no row";
}

TEST(ScreenRows, ARowThatDoesNotFitIsRefused) {
  struct Case {
    const char* why;
    int level;
    char letter;
    bool rule;
  } cases[] = {
      {"the name is taken", 3, 'C', true},
      {"a letter left out", 3, 'E', true},
      {"a level the game does not have", tf::LevelsData::kLevelCount + 1, 'A', true},
      {"no level", 0, 'A', true},
      {"a cloud screen without its rule", 3, 'D', false},
  };
  for (const auto& c : cases) {
    rules::ScreenRow row = levelThreeScreenD();
    row.level = c.level;
    row.letter = c.letter;
    if (!c.rule) row.cloud.reset();
    EXPECT_FALSE(rules::addScreenRow(row)) << c.why;
  }
  EXPECT_EQ(rules::screenRows().size(), 24u);
  EXPECT_EQ(rules::findScreenRow("level3ScreenD"), nullptr);
}

TEST_F(GameTest, AScreenAddedAsOneRowIsPlayedAfterTheOthersOfItsLevel) {
  ASSERT_TRUE(rules::addScreenRow(levelThreeScreenD()));
  const auto& names = tf::levelScreenNames();
  ASSERT_EQ(names.size(), 25u);
  auto at = std::find(names.begin(), names.end(), "level3ScreenD");
  ASSERT_NE(at, names.end());
  EXPECT_EQ(*(at - 1), "level3ScreenC");
  EXPECT_EQ(rules::kindOf("level3ScreenD", 2), "addition");

  tf::startAutoplay({"correct", "quit", 4, "Bot"});
  gotoLevel(3);
  ASSERT_TRUE(runUntil(tf::events::LEVELENDANIMATION_COMPLETED, 1, 180000));
  std::vector<std::string> targets;
  for (const auto& e : events)
    if (e.name == tf::events::QUESTION_SETVALUES) targets.push_back(e.data["target"]);
  // Screens A and B ask three questions each, the fill-in screen C one, then D its three.
  ASSERT_EQ(targets.size(), 10u);
  EXPECT_EQ(targets[6], "level3ScreenC");
  for (size_t i = 7; i < 10; ++i) EXPECT_EQ(targets[i], "level3ScreenD");
  for (const auto& e : events)
    if (e.name == tf::events::QUESTION_SETVALUES && e.data["target"] == "level3ScreenD") {
      int correct = e.data["correctValue"];
      EXPECT_GE(correct, 40);
      EXPECT_LE(correct, 58);
    }
  EXPECT_EQ(count(tf::events::ANSWER_CORRECT), 10);
  EXPECT_EQ(count(tf::events::LEVEL_COMPLETED), 1);
  // Its cloud shows the row's picture, and its answers count for the level as additions.
  auto screen = std::dynamic_pointer_cast<tf::CloudScreen>(tf::levelScreen("level3ScreenD"));
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->rule().style.path, "images/levels/level3/screenBCloud.png");
  const json& stats = tf::record().stats();
  EXPECT_EQ(stats["levels"]["3"]["right"], 10);
  EXPECT_EQ(levelRecord(3)["currentScreenId"], 1) << "the level starts again at its first screen";
}
