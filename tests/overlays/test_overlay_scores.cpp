// The high-score table: shown from the menu, and with a name field for a new total.
#include "overlaysFixture.hpp"

#include <algorithm>

#include "libs/databox.hpp"
#include "scenes/scene_overlay_scores.hpp"

namespace tfoverlays {
namespace {

const char* kScores = "scenes.scene_overlay_scores";

json table(std::vector<std::pair<std::string, long long>> rows) {
  json t = json::array();
  for (auto& [n, v] : rows) t.push_back({{"name", n}, {"value", v}});
  return t;
}

class ScoresOverlay : public OverlaysTest {
 protected:
  tf::SceneOverlayScores& ov() { return tf::sceneOverlayScores(); }
  std::string valueAt(int i) { return ov().valueTexts.at(i - 1)->text(); }
  std::string nameAt(int i) { return ov().nameTexts.at(i - 1)->text(); }
  void openNew(int position, long long value) {
    openOverlay(kScores, {{"data", {{"value", value}, {"position", position}}}});
  }
};

TEST_F(ScoresOverlay, DefaultTableFromTheMenuShowsFiveEmptyRowsAndNoField) {
  boot();
  openOverlay(kScores);
  ASSERT_EQ(sm().overlayName(), kScores);
  ASSERT_EQ(ov().valueTexts.size(), 5u);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(valueAt(i), "") << i;
    EXPECT_EQ(nameAt(i), "") << i;
  }
  EXPECT_FALSE(ov().nameField);
  EXPECT_FALSE(e().native().keyboardFocus());
}

TEST_F(ScoresOverlay, StoredRowsBrokenRowsAndSeparators) {
  boot();
  json t = table({{"Ann", 1234567}, {"Bob", 12345}});
  t.push_back({{"value", 500}});             // no name
  t.push_back({{"name", "Cy"}});             // no value
  t.push_back({{"name", "Di"}, {"value", 0}});
  tf::databox().set("topScores", t);
  openOverlay(kScores);
  EXPECT_EQ(valueAt(1), "1,234,567");
  EXPECT_EQ(nameAt(1), "Ann");
  EXPECT_EQ(valueAt(2), "12,345");
  EXPECT_EQ(nameAt(3), "anonymous");
  EXPECT_EQ(valueAt(3), "0");
  EXPECT_EQ(nameAt(4), "anonymous");
  EXPECT_EQ(valueAt(4), "0");
  EXPECT_EQ(nameAt(5), "Di");
  EXPECT_EQ(valueAt(5), "");
  // Nothing is repaired in the record.
  EXPECT_FALSE(tf::databox().get("topScores")[2].contains("name"));
}

TEST_F(ScoresOverlay, NewTotalAtPositionFiveIsNamedAndStoredOnSubmit) {
  boot();
  tf::databox().set("topScores", table({{"A", 50000}, {"B", 40000}, {"C", 30000}, {"D", 20000}, {"E", 10000}}));
  openNew(5, 12345);
  EXPECT_EQ(nameAt(4), "D");
  EXPECT_EQ(valueAt(5), "12,345");
  EXPECT_EQ(nameAt(5), "");
  auto field = ov().nameField;
  ASSERT_TRUE(field);
  EXPECT_EQ(e().native().keyboardFocus(), field);
  // The field sits over row 5's name: the typed name starts where the names stand.
  auto fb = field->view()->contentBounds();
  auto nb = ov().nameTexts[4]->contentBounds();
  EXPECT_NEAR(field->label()->contentBounds().xMin, nb.xMin, 3);
  EXPECT_NEAR((fb.yMin + fb.yMax) / 2, (nb.yMin + nb.yMax) / 2, 1);
  // A visible box with a caret, the prompt in words (and, once, in the voice) and an OK button.
  EXPECT_TRUE(field->view()->effectivelyVisible());
  EXPECT_TRUE(field->box()->isVisible);
  EXPECT_GT(field->box()->fill.a, 0.9f);
  EXPECT_TRUE(field->focused());
  ASSERT_TRUE(ov().prompt);
  EXPECT_EQ(ov().prompt->path(), "images/sceneScore/textTypeYourName.png");
  ASSERT_TRUE(ov().btnOk);
  settle(1500);
  EXPECT_EQ(std::count(plays.begin(), plays.end(), "type_your_name"), 1);
  // Not yet stored.
  EXPECT_EQ(onDisk()["topScores"][4]["name"], "E");

  type("Kim");
  tapObject(ov().btnOk);  // submits as Return does
  EXPECT_TRUE(sm().overlayName().empty());
  EXPECT_FALSE(e().native().keyboardFocus());
  json saved = onDisk()["topScores"];
  ASSERT_EQ(saved.size(), 5u);
  EXPECT_EQ(saved[3]["name"], "D");
  EXPECT_EQ(saved[4]["name"], "Kim");
  EXPECT_EQ(saved[4]["value"], 12345);
}

TEST_F(ScoresOverlay, NameIsCutToElevenBytesWithoutSplittingALetter) {
  boot();
  openNew(1, 900);
  // "Zoë" is four bytes; a third one would reach 12 and the last ë would be split.
  type("ZoëZoëZoë");
  EXPECT_EQ(ov().nameField->text(), "ZoëZoëZo");
  EXPECT_EQ(ov().pendingName, "ZoëZoëZo");
  type("xy");  // the 11th byte fits, the 12th does not
  EXPECT_EQ(ov().nameField->text(), "ZoëZoëZox");
  submitField();
  EXPECT_EQ(onDisk()["topScores"][0]["name"], "ZoëZoëZox");
}

TEST_F(ScoresOverlay, CutUtf8) {
  struct Case { std::string in; size_t n; std::string out; };
  std::vector<Case> cases = {
      {"", 11, ""},
      {"abcdefghijk", 11, "abcdefghijk"},
      {"abcdefghijkl", 11, "abcdefghijk"},
      {"abcdefghijë", 11, "abcdefghij"},        // ë would need bytes 11 and 12
      {"abcdefghië", 11, "abcdefghië"},          // exactly 11
      {"abcdefgh\xF0\x9F\x8D\x8E", 11, "abcdefgh"},  // a four-byte letter
      {"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", 11, "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"},
  };
  for (auto& c : cases) EXPECT_EQ(tf::SceneOverlayScores::cutUtf8(c.in, c.n), c.out) << c.in;
}

TEST_F(ScoresOverlay, UntouchedFieldStoresAnEmptyName) {
  boot();
  openNew(2, 700);
  submitField();
  json saved = onDisk()["topScores"];
  EXPECT_EQ(saved[1]["name"], "");
  EXPECT_EQ(saved[1]["value"], 700);
  openOverlay(kScores);
  EXPECT_EQ(valueAt(2), "700");
  EXPECT_EQ(nameAt(2), "");
}

TEST_F(ScoresOverlay, PanelKeepsItOpenDimmedAreaAndCloseAreaDropTheNewRow) {
  boot();
  openNew(1, 4321);
  type("Max");
  // On the panel, away from the close area: nothing happens.
  auto pb = ov().panel->contentBounds();
  tap(pb.xMin + 60, pb.yMin + 300);
  EXPECT_EQ(sm().overlayName(), kScores);
  // The dimmed area closes without storing.
  tap(5, e().contentHeight() - 5);
  EXPECT_TRUE(sm().overlayName().empty());
  EXPECT_FALSE(e().native().keyboardFocus());
  EXPECT_EQ(onDisk()["topScores"][0]["value"], 0);

  openNew(1, 4321);
  tapObject(ov().closeArea);
  EXPECT_TRUE(sm().overlayName().empty());
  EXPECT_EQ(onDisk()["topScores"][0]["value"], 0);
  // Each closing removes the rows and the field.
  EXPECT_TRUE(ov().valueTexts.empty());
  EXPECT_FALSE(ov().nameField);
}

// A phone call or a switch to another app while the name is typed does not lose the new top
// score: the overlay closes, and on resume it opens again with what was typed.
TEST_F(ScoresOverlay, SuspendKeepsTheNameBeingTypedAndResumeAsksAgain) {
  boot();
  openNew(1, 4321);
  type("Max");
  dispatch("application_suspend");
  EXPECT_TRUE(sm().overlayName().empty());
  EXPECT_FALSE(e().native().keyboardFocus());
  EXPECT_EQ(onDisk()["topScores"][0]["value"], 0);
  dispatch("application_resume");
  settle(500);
  ASSERT_EQ(sm().overlayName(), kScores);
  ASSERT_TRUE(ov().nameField);
  EXPECT_EQ(ov().nameField->text(), "Max");
  EXPECT_EQ(valueAt(1), "4,321");
  EXPECT_EQ(e().native().keyboardFocus(), ov().nameField);
  type("ine");
  submitField();
  EXPECT_EQ(onDisk()["topScores"][0]["name"], "Maxine");
  EXPECT_EQ(onDisk()["topScores"][0]["value"], 4321);

  // Only once: a later resume opens nothing; a table shown from the menu is not asked again.
  dispatch("application_suspend");
  dispatch("application_resume");
  EXPECT_TRUE(sm().overlayName().empty());
  openOverlay(kScores);
  dispatch("application_suspend");
  dispatch("application_resume");
  EXPECT_TRUE(sm().overlayName().empty());

  // Closing it by hand after the resume still drops it.
  openNew(1, 9000);
  dispatch("application_suspend");
  dispatch("application_resume");
  ASSERT_EQ(sm().overlayName(), kScores);
  tap(5, e().contentHeight() - 5);
  EXPECT_TRUE(sm().overlayName().empty());
  EXPECT_EQ(onDisk()["topScores"][0]["value"], 4321);
  dispatch("application_resume");
  EXPECT_TRUE(sm().overlayName().empty());
}

// A saved row without a name is mended alone at start-up ("anonymous", its points kept); the
// rest of the table stays.
TEST_F(ScoresOverlay, ASavedRowWithoutANameIsRepairedAlone) {
  json t = table({{"Ann", 900}, {"Bob", 800}});
  t.push_back({{"value", 700}});
  t.push_back({{"value", 600}, {"at", "2026-01-02"}});
  t.push_back({{"name", "Di"}, {"value", 500}});
  json record = {{"topScores", t}, {"isSound", true}};
  boot("iPad", record);
  json stored = tf::databox().get("topScores");
  ASSERT_EQ(stored.size(), 5u);
  EXPECT_EQ(stored[0], (json{{"name", "Ann"}, {"value", 900}}));
  EXPECT_EQ(stored[1], (json{{"name", "Bob"}, {"value", 800}}));
  EXPECT_EQ(stored[2], (json{{"name", "anonymous"}, {"value", 700}}));
  EXPECT_EQ(stored[3], (json{{"name", "anonymous"}, {"value", 600}, {"at", "2026-01-02"}}));
  EXPECT_EQ(stored[4], (json{{"name", "Di"}, {"value", 500}}));
  openOverlay(kScores);
  EXPECT_EQ(nameAt(3), "anonymous");
  EXPECT_EQ(valueAt(3), "700");
  EXPECT_EQ(nameAt(5), "Di");
}

TEST_F(ScoresOverlay, PanelMovesUpWhileEditingOnlyOnScreensThatAreNotTall) {
  boot("iPad");
  openNew(1, 100);
  EXPECT_DOUBLE_EQ(ov().panel->y, 10);
  tap(5, e().contentHeight() - 5);
  EXPECT_DOUBLE_EQ(ov().panel->y, ov().startY);

  boot("iPhoneTall");
  openNew(1, 100);
  EXPECT_DOUBLE_EQ(ov().panel->y, (e().contentHeight() - 666) / 3);
}

TEST_F(ScoresOverlay, BadNewRowShowsTheTableWithoutAField) {
  boot();
  openOverlay(kScores, {{"data", {{"value", "lots"}, {"position", 9}}}});
  EXPECT_EQ(sm().overlayName(), kScores);
  EXPECT_FALSE(ov().nameField);
  EXPECT_EQ(valueAt(1), "");
}

}  // namespace
}  // namespace tfoverlays
