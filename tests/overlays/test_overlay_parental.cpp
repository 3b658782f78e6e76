// The parental gate: its sums, how it reads the typed answer, and the actions it guards.
#include "overlaysFixture.hpp"

#include <map>

#include "libs/tableUtils.hpp"
#include "scenes/scene_overlay_parental.hpp"

namespace tfoverlays {
namespace {

const char* kGate = "scenes.scene_overlay_parental";
using tf::SceneOverlayParental;

class ParentalGate : public OverlaysTest {
 protected:
  SceneOverlayParental& gate() { return tf::sceneOverlayParental(); }
  void answer(const std::string& text) {
    type(text);
    submitField();
  }
};

TEST_F(ParentalGate, EquationsOverManyDraws) {
  boot();
  tf::tableUtils().seed(7);
  int outside = 0, bothPlus = 0;
  std::map<long long, int> firsts;
  for (int i = 0; i < 5000; ++i) {
    auto q = SceneOverlayParental::getEquation();
    ASSERT_EQ(q.result, q.firstNumber + q.operatorA * q.secondNumber + q.operatorB * q.thirdNumber);
    ASSERT_TRUE(q.firstNumber >= 15 && q.firstNumber <= 20);
    ASSERT_TRUE(q.secondNumber >= 1 && q.secondNumber <= 9);
    ASSERT_TRUE(q.thirdNumber >= 1 && q.thirdNumber <= 8);
    ASSERT_TRUE(q.operatorA == 1 || q.operatorA == -1);
    outside += q.result < 1 || q.result > 19;
    if (q.operatorA == 1 && q.operatorB == 1) {
      ++bothPlus;
      EXPECT_TRUE(q.result >= 17 && q.result <= 19) << q.result;
    }
    ++firsts[q.firstNumber];
  }
  // 21 failed tries in a row is vanishingly rare.
  EXPECT_LE(outside, 2);
  EXPECT_GT(bothPlus, 0);
  EXPECT_LT(bothPlus, 5000 / 4);  // most questions mix in a minus
  // The end values come about half as often as the middle ones (rounded even draw);
  // 20 only appears with minus signs, so compare 15 with 16.
  EXPECT_LT(firsts[15], firsts[16]);
}

TEST_F(ParentalGate, EquationString) {
  tf::GateEquation q{17, 5, 3, -1, 1, 15};
  EXPECT_EQ(SceneOverlayParental::getEquationString(q), "17 - 5 + 3 =");
  q = {20, 9, 8, -1, -1, 3};
  EXPECT_EQ(SceneOverlayParental::getEquationString(q), "20 - 9 - 8 =");
  q = {15, 1, 1, 1, 1, 17};
  EXPECT_EQ(SceneOverlayParental::getEquationString(q), "15 + 1 + 1 =");
}

TEST_F(ParentalGate, TypedAnswerIsReadStrictly) {
  struct Case { const char* text; std::optional<long long> n; };
  std::vector<Case> cases = {
      {"", std::nullopt},          {"-", std::nullopt},       {"12abc", std::nullopt},
      {"1 2", std::nullopt},       {" 12", std::nullopt},     {"+12", std::nullopt},
      {"12-", std::nullopt},       {"--3", std::nullopt},     {"0x1A", std::nullopt},
      {"1e1", std::nullopt},       {"12", 12},                {"-3", -3},
      {"007", 7},                  {"99999999999999999999999999", std::nullopt},
      {"-99999999999999999999999999", std::nullopt},
  };
  for (auto& c : cases) EXPECT_EQ(SceneOverlayParental::parseWhole(c.text), c.n) << '"' << c.text << '"';
}

TEST_F(ParentalGate, GuardsALinkOnceAndReplaysIt) {
  boot();
  dispatch("open_url", "https://example.com/more");
  ASSERT_EQ(sm().overlayName(), kGate);
  EXPECT_EQ(gate().category, "pg_external_links");
  EXPECT_FALSE(journalHas("openUrl:https://example.com/more"));
  EXPECT_EQ(e().native().keyboardFocus(), gate().answerField);
  // The voice after the fade-in, with everything else stopped.
  EXPECT_EQ(plays.back(), "parental_gate");

  std::string q = gate().question;
  EXPECT_EQ(gate().questionText->text(), q + "    ");

  submitField();  // empty
  EXPECT_EQ(sm().overlayName(), kGate);
  answer(std::to_string(gate().expected + 1));
  EXPECT_EQ(sm().overlayName(), kGate);
  EXPECT_EQ(gate().question, q);  // same question stays
  EXPECT_EQ(count("on_parental_gate_solved"), 0);

  // Correct the answer: clear what was typed and type the result.
  auto field = gate().answerField;
  while (!field->text().empty()) field->backspace();
  type(std::to_string(gate().expected));
  EXPECT_EQ(gate().questionText->text(), q + " " + std::to_string(gate().expected));
  tapObject(gate().btnSubmit);
  EXPECT_TRUE(sm().overlayName().empty());
  EXPECT_FALSE(e().native().keyboardFocus());
  EXPECT_EQ(lastData("on_parental_gate_solved"), "pg_external_links");
  EXPECT_TRUE(journalHas("openUrl:https://example.com/more"));

  // Solved for this run: the next link opens at once.
  native().journal.clear();
  dispatch("open_url", "https://example.com/other");
  EXPECT_TRUE(sm().overlayName().empty());
  EXPECT_TRUE(journalHas("openUrl:https://example.com/other"));

  // Other categories still ask.
  dispatch("share_email_request");
  EXPECT_EQ(sm().overlayName(), kGate);
  EXPECT_EQ(gate().category, "pg_email_sharing");
  answer(std::to_string(gate().expected));
  EXPECT_EQ(lastData("on_parental_gate_solved"), "pg_email_sharing");
  EXPECT_TRUE(journalHas("mail:Make math fun for kids with Tallyfruit"));

  dispatch("open_rating_appstore", "itms-apps://x");
  EXPECT_EQ(sm().overlayName(), kGate);
  EXPECT_EQ(gate().category, "pg_appstore_rating");
  answer(std::to_string(gate().expected));
  EXPECT_EQ(lastData("on_parental_gate_solved"), "pg_appstore_rating");
  EXPECT_EQ(count("on_parental_gate_solved"), 3);

  // A new run asks again.
  boot();
  dispatch("open_url", "https://example.com/more");
  EXPECT_EQ(sm().overlayName(), kGate);
}

TEST_F(ParentalGate, TapOutsideTheSubmitButtonClosesWithoutTheAction) {
  boot();
  dispatch("open_url", "https://example.com/more");
  ASSERT_EQ(sm().overlayName(), kGate);
  type(std::to_string(gate().expected));
  tapObject(gate().questionText);  // on the panel
  EXPECT_TRUE(sm().overlayName().empty());
  EXPECT_FALSE(e().native().keyboardFocus());
  EXPECT_EQ(count("on_parental_gate_solved"), 0);
  EXPECT_FALSE(journalHas("openUrl:https://example.com/more"));
  EXPECT_DOUBLE_EQ(gate().panel->y, gate().startY);

  // The next opening draws a new question with an empty answer.
  dispatch("open_url", "https://example.com/more");
  EXPECT_EQ(gate().typed, "");
  tap(5, e().contentHeight() - 5);  // the dimmed area
  EXPECT_TRUE(sm().overlayName().empty());
}

TEST_F(ParentalGate, PanelRisesOverTheKeyboard) {
  boot("iPad");
  dispatch("open_url", "https://example.com/more");
  EXPECT_DOUBLE_EQ(gate().panel->y, 10);
  boot("iPhoneTall");
  dispatch("open_url", "https://example.com/more");
  EXPECT_DOUBLE_EQ(gate().panel->y, gate().startY - 100);
  EXPECT_DOUBLE_EQ(gate().startY, (e().contentHeight() - 697) / 3);
}

}  // namespace
}  // namespace tfoverlays
