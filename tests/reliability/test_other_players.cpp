// Another player's record that a hand edit or a damaged disk spoilt in places is read as the
// record in hand would be: mended entry by entry, said once, and then shown, written to the
// CSV, renamed, started over and undone like a sound one. The corner keeps each player's
// figures from its opening and works them out again when a start over or an undo changes them.
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/locale.hpp"
#include "libs/players.hpp"
#include "modules/app/scenes.hpp"
#include "scenes/scene_overlay_grownups.hpp"
#include "scenes/scenesFixture.hpp"

using nlohmann::json;

namespace {

void eachText(const eng::ObjectPtr& o, const std::function<void(const std::string&)>& fn) {
  if (!o) return;
  if (auto t = std::dynamic_pointer_cast<eng::Text>(o)) fn(t->text());
  if (auto g = std::dynamic_pointer_cast<eng::Group>(o))
    for (const auto& c : g->children()) eachText(c, fn);
}

int textsWith(const eng::ObjectPtr& root, const std::string& part) {
  int n = 0;
  eachText(root, [&](const std::string& t) { n += t.find(part) != std::string::npos; });
  return n;
}

int linesWith(const std::string& text, const std::string& part) {
  int n = 0;
  size_t at = 0;
  while ((at = text.find(part, at)) != std::string::npos) ++n, at += part.size();
  return n;
}

class OtherPlayers : public tfscenes::ScenesTest {};

TEST_F(OtherPlayers, AMendableRecordIsShownWrittenRenamedStartedOverAndUndone) {
  boot("iPad", json{{"currentLevelId", 1}, {"player", {{"name", "Ann"}, {"fruit", "cherry"}}}});
  // Player 2: a name with a byte that is no UTF-8, a time beyond any double, a count of the
  // wrong type, a setting that is not true, a top score of the wrong shape.
  const std::string two = dir + "/databox_player2.json";
  const std::string bytes =
      "{\"player\":{\"name\":\"B\xff" "o\",\"fruit\":\"pear\"},\"grownups\":{\"relaxed\":\"yes\"},"
      "\"topScores\":7,\"stats\":{\"levels\":{\"3\":{\"right\":5,\"wrong\":\"x\",\"firstTry\":4,"
      "\"times\":[1000,3000,2000,1e400]}}}}";
  std::ofstream(two, std::ios::binary) << bytes;

  auto& corner = tf::sceneOverlayGrownups();
  ::testing::internal::CaptureStderr();
  sm().showOverlay(tf::scenes::SCENE_OVERLAY_GROWNUPS, 0);
  settle();
  corner.select(2);
  for (int i = 0; i < 3; ++i) corner.drawPage();
  corner.drawTabs();
  std::string said = ::testing::internal::GetCapturedStderr();
  // Each mend is said once, however often the corner draws: the bytes, the table, the count,
  // the time, the setting.
  EXPECT_EQ(linesWith(said, "databox_player2.json"), 5) << said;
  EXPECT_EQ(linesWith(said, "invalid byte"), 1) << said;
  EXPECT_EQ(linesWith(said, "stats/levels/3/wrong"), 1) << said;
  EXPECT_EQ(linesWith(said, "grownups/relaxed"), 1) << said;

  // Its figures: 5 right, the count that was no count read as none, the median of the times
  // with the huge one clamped to an hour, and no relaxed sign for a setting that is not true.
  ASSERT_TRUE(corner.page);
  EXPECT_EQ(textsWith(corner.page, eng::tr("corner.rightWrong", {{"right", "5"}, {"wrong", "0"}})), 1);
  EXPECT_EQ(textsWith(corner.page, eng::tr("corner.seconds", {{"s", "2.5"}})), 1);
  EXPECT_EQ(textsWith(corner.page, eng::tr("corner.notPlayed")), 7);
  EXPECT_FALSE(corner.figuresOf(2).relaxed);
  EXPECT_EQ(tf::players().profile(2).name, "B\xef\xbf\xbdo");
  EXPECT_EQ(tf::players().profile(2).fruit, "pear");
  EXPECT_NE(corner.csvText().find("\n2,B\xef\xbf\xbdo,3,5,0,4,80,2.5,"), std::string::npos) << corner.csvText();
  EXPECT_EQ(*eng::readTextFile(two), bytes) << "reading leaves the file as it is";

  // Renamed: the mended record is written whole, the file as it was kept beside it.
  ASSERT_TRUE(tf::players().setProfile(2, "Bo", "plum"));
  auto written = eng::readJsonFile(two);
  ASSERT_TRUE(written);
  EXPECT_EQ((*written)["player"], json({{"name", "Bo"}, {"fruit", "plum"}}));
  EXPECT_EQ((*written)["stats"]["levels"]["3"]["times"], json({1000, 3000, 2000, 3600000}));
  EXPECT_FALSE((*written)["stats"]["levels"]["3"].contains("wrong"));
  EXPECT_EQ(*eng::readTextFile(two + ".bad"), bytes);

  // Started over from the corner: the figures shown go with it, and come back with Undo.
  corner.startOver();
  EXPECT_EQ(textsWith(corner.page, eng::tr("corner.notPlayed")), 8);
  ASSERT_TRUE(tf::players().hasUndo(2));
  ASSERT_TRUE(corner.undoStartOver());
  EXPECT_EQ(textsWith(corner.page, eng::tr("corner.rightWrong", {{"right", "5"}, {"wrong", "0"}})), 1);
  EXPECT_EQ(tf::players().profile(2).name, "Bo");
  EXPECT_FALSE(tf::players().hasUndo(2));
  // Player 1 saw none of it.
  EXPECT_EQ(tf::databox().record()["player"]["name"], "Ann");
}

}  // namespace
