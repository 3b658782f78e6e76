#include "libs/players.hpp"

#include <fstream>

#include "spineFixture.hpp"

using nlohmann::json;
using tf::databox;
using tf::players;

namespace {

class SpinePlayersTest : public tfspine::SpineTest {
 protected:
  void SetUp() override {
    tfspine::SpineTest::SetUp();
    players().setCurrent(1);
    databox().init(tf::App::defaults(), dir);
  }
  void TearDown() override {
    players().setCurrent(1);
    tfspine::SpineTest::TearDown();
  }
  json disk(const std::string& name) const {
    auto j = eng::readJsonFile(dir + "/" + name);
    return j ? *j : json();
  }
};

TEST_F(SpinePlayersTest, EachPlayerKeepsARecordOfTheirOwnAndTheDeviceSettingsFollowTheDevice) {
  databox().get("levels")["2"] = {{"score", 300}, {"currentScreenId", 2}};
  databox().set("isSound", false);
  databox().set("rating_gameStarts", 7);

  ASSERT_TRUE(players().switchTo(3));
  EXPECT_EQ(databox().fileName(), "databox_player3.json");
  EXPECT_EQ(databox().get("levels"), json::object());
  EXPECT_EQ(databox().get("isSound"), false);
  EXPECT_EQ(databox().get("rating_gameStarts"), 7);
  databox().get("levels")["5"] = {{"score", 50}};
  databox().saveData();

  // Player 1's file was saved whole before the switch and is untouched by player 3.
  EXPECT_EQ(disk("databox_custom.json")["levels"]["2"]["score"], 300);
  EXPECT_FALSE(disk("databox_custom.json")["levels"].contains("5"));
  EXPECT_EQ(disk("databox_player3.json")["levels"]["5"]["score"], 50);
  EXPECT_TRUE(players().exists(3));
  EXPECT_FALSE(players().exists(2));

  ASSERT_TRUE(players().switchTo(1));
  EXPECT_EQ(databox().get("levels")["2"]["score"], 300);
  EXPECT_FALSE(players().switchTo(5));
  EXPECT_FALSE(players().switchTo(0));
  EXPECT_EQ(players().current(), 1);
}

TEST_F(SpinePlayersTest, ProfilesOfTheCurrentAndOfAnotherPlayer) {
  EXPECT_EQ(players().profile(1).displayName(), "Player 1");
  EXPECT_EQ(players().profile(2).fruit, "pear");
  EXPECT_FALSE(players().profile(2).exists);

  ASSERT_TRUE(players().setProfile(1, "  Ann ", "plum"));
  ASSERT_TRUE(players().setProfile(2, "Bo", "not a fruit"));
  EXPECT_EQ(disk("databox_custom.json")["player"], (json{{"name", "Ann"}, {"fruit", "plum"}}));
  EXPECT_EQ(disk("databox_player2.json")["player"], (json{{"name", "Bo"}, {"fruit", "pear"}}));
  // A player made from the corner starts from the defaults when first played.
  ASSERT_TRUE(players().switchTo(2));
  EXPECT_EQ(players().profile(2).name, "Bo");
  EXPECT_EQ(databox().get("currentLevelId"), 1);
  EXPECT_EQ(players().profile(1).name, "Ann");
  EXPECT_EQ(players().all().size(), 4u);

  // Another player's file that is not a record is left for databox to keep aside.
  std::ofstream(dir + "/databox_player4.json") << "{broken";
  EXPECT_FALSE(players().setProfile(4, "Cy", "apple"));
  auto text = eng::readTextFile(dir + "/databox_player4.json");
  EXPECT_EQ(text.value_or(""), "{broken");
}

TEST_F(SpinePlayersTest, TypedNamesAreCleaned) {
  struct Case {
    std::string typed, kept;
  } cases[] = {
      {"Ann", "Ann"},
      {"  Lea  ", "Lea"},
      {"Zo\x01\x1b[2Je\n", "Zo[2Je"},
      {"Élodie", "Élodie"},
      {"Abcdefghijklmnopqrstuvwxyz", "Abcdefghijklmnop"},
      {"\xff\xfe" "Bad", "Bad"},
      {"A\xc3" "B", "AB"},
      {"", ""},
      // Sequences shaped like UTF-8 that are not: an overlong NUL and slash, a surrogate,
      // beyond U+10FFFF. A cherry (four bytes) is a letter like any other.
      {"A\xc0\x80" "B", "AB"},
      {"\xe0\x80\xaf" "Eve", "Eve"},
      {"\xed\xa0\x80" "Cy", "Cy"},
      {"\xf4\x90\x80\x80" "Di", "Di"},
      {"Mia \xf0\x9f\x8d\x92", "Mia \xf0\x9f\x8d\x92"},
  };
  for (const auto& c : cases) {
    std::string kept = tf::Players::cleanName(c.typed);
    EXPECT_EQ(kept, c.kept) << c.typed;
    // What is kept can be written as it is, for the current player and for another.
    EXPECT_TRUE(players().setProfile(1, c.typed, "pear")) << c.typed;
    EXPECT_TRUE(players().setProfile(2, c.typed, "pear")) << c.typed;
    EXPECT_EQ(disk("databox_custom.json")["player"]["name"], c.kept) << c.typed;
    EXPECT_EQ(disk("databox_player2.json")["player"]["name"], c.kept) << c.typed;
  }
}

TEST_F(SpinePlayersTest, UndoRestoresTheKeptRecordOnce) {
  databox().get("levels")["4"] = {{"scorePrevious", 900}};
  databox().saveData();
  EXPECT_FALSE(databox().hasUndo());
  EXPECT_FALSE(databox().restoreUndo());
  ASSERT_TRUE(databox().keepForUndo());
  databox().set("levels", json::object());
  ASSERT_TRUE(databox().hasUndo());
  ASSERT_TRUE(databox().restoreUndo());
  EXPECT_EQ(databox().get("levels")["4"]["scorePrevious"], 900);
  EXPECT_EQ(disk("databox_custom.json")["levels"]["4"]["scorePrevious"], 900);
  EXPECT_FALSE(databox().hasUndo());
  EXPECT_FALSE(databox().restoreUndo());

  // A kept copy that does not read leaves the record in hand alone.
  std::ofstream(databox().undoPath()) << "not json";
  databox().set("levels", json::object());
  EXPECT_FALSE(databox().restoreUndo());
  EXPECT_EQ(databox().get("levels"), json::object());
}

}  // namespace
