// The parental gate: its sums, how it reads the typed answer, and the actions it guards.
#include "overlaysFixture.hpp"

#include <algorithm>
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

// The gate asks what the game never teaches: a two-digit number times a one-digit number, so
// a child who has finished every level (sums up to about 200) cannot answer it alone.
TEST_F(ParentalGate, EquationsOverManyDraws) {
  boot();
  tf::tableUtils().seed(7);
  std::map<long long, int> seconds;
  long long lowest = 1000, highest = 0;
  for (int i = 0; i < 5000; ++i) {
    auto q = SceneOverlayParental::getEquation();
    ASSERT_EQ(q.result, q.firstNumber * q.secondNumber);
    ASSERT_TRUE(q.firstNumber >= 10 && q.firstNumber <= 99) << q.firstNumber;
    ASSERT_TRUE(q.secondNumber >= 2 && q.secondNumber <= 9) << q.secondNumber;
    ASSERT_TRUE(q.result >= 100 && q.result <= 999) << q.result;
    lowest = std::min(lowest, q.result);
    highest = std::max(highest, q.result);
    ++seconds[q.secondNumber];
  }
  EXPECT_EQ(seconds.size(), 8u);  // every one-digit factor from 2 to 9 comes up
  EXPECT_LT(lowest, 110);
  EXPECT_GT(highest, 800);
}

TEST_F(ParentalGate, EquationString) {
  tf::GateEquation q{23, 7, 161};
  EXPECT_EQ(SceneOverlayParental::getEquationString(q), "23 \u00d7 7 =");
  q = {99, 9, 891};
  EXPECT_EQ(SceneOverlayParental::getEquationString(q), "99 \u00d7 9 =");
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
  EXPECT_EQ(gate().questionText->text(), q);
  // The answer box is a real field beside the sum: fully drawn, with a caret while it has the keyboard.
  auto box = gate().answerField->view();
  EXPECT_TRUE(box->effectivelyVisible());
  EXPECT_DOUBLE_EQ(box->effectiveAlpha(), 1);
  EXPECT_GT(box->contentBounds().xMin, gate().questionText->contentBounds().xMax);
  EXPECT_TRUE(gate().answerField->focused());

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
  EXPECT_EQ(gate().questionText->text(), q);
  EXPECT_EQ(gate().answerField->label()->text(), std::to_string(gate().expected));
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

TEST_F(ParentalGate, CaretBlinksInTheAnswerBox) {
  boot();
  dispatch("open_url", "https://example.com/more");
  auto caret = gate().answerField->caret();
  std::vector<bool> seen;
  for (int i = 0; i < 8; ++i) {
    seen.push_back(caret->isVisible);
    e().advance(250);
  }
  EXPECT_NE(std::count(seen.begin(), seen.end(), true), 0);
  EXPECT_NE(std::count(seen.begin(), seen.end(), false), 0);
  // It stands after what was typed.
  double before = caret->x;
  type("12");
  EXPECT_GT(caret->x, before);
  EXPECT_TRUE(caret->isVisible);
  // Gone with the keyboard.
  tapObject(gate().btnClose);
  EXPECT_FALSE(caret->isVisible);
}

// The close button and the Escape / back key leave the gate on every device, without the action.
TEST_F(ParentalGate, CloseButtonAndEscapeCloseWithoutTheAction) {
  for (const char* device : {"iPad", "iPhoneTall", "KFTT", "Nook"}) {
    for (bool byKey : {false, true}) {
      boot(device);
      dispatch("open_url", "https://example.com/more");
      ASSERT_EQ(sm().overlayName(), kGate) << device;
      type(std::to_string(gate().expected));
      if (byKey) {
        e().input().key("back", "up");
        settle();
      } else {
        tapObject(gate().btnClose);
      }
      EXPECT_TRUE(sm().overlayName().empty()) << device << (byKey ? " key" : " button");
      EXPECT_EQ(count("on_parental_gate_solved"), 0);
      EXPECT_FALSE(journalHas("openUrl:https://example.com/more"));
      EXPECT_EQ(sm().currentSceneName(), "scenes.scene_start") << device;
    }
  }
}

// A tap on the answer box gives it the keyboard (on a phone that brings the keyboard back); it
// does not count as a tap beside the panel.
TEST_F(ParentalGate, TapOnTheAnswerBoxKeepsTheGateOpen) {
  boot("iPhoneTall");
  dispatch("open_url", "https://example.com/more");
  e().native().setKeyboardFocus(nullptr);
  tapObject(gate().answerField->view());
  EXPECT_EQ(sm().overlayName(), kGate);
  EXPECT_EQ(e().native().keyboardFocus(), gate().answerField);
}

}  // namespace
}  // namespace tfoverlays
