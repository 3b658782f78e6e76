// Words a child or a parent reads while playing, measured from the drawn pixels: every glyph of
// a question reaches 4.5:1 against what is right beside it on all 24 screens; the header's score
// and counters and the total score reach 3:1 on every level's sky (large text).
#include <functional>

#include "engine/display.hpp"
#include "levelScreens/levelScreens.hpp"
#include "libs/tableUtils.hpp"
#include "modules/app/eventManager.hpp"
#include "modules/app/events.hpp"
#include "modules/celebrate/replayNextScore.hpp"
#include "modules/play/uiAnswerObject.hpp"
#include "modules/play/uiLevels.hpp"
#include "modules/play/uiLevelsHeader.hpp"
#include "playFixture.hpp"
#include "support/contrast.hpp"

using tfplay::json;

namespace {

// Puts words on a level's sky and measures their contrast from the rendered frame. levelSky paints
// the background, the question screen or header goes on top, and measureTextContrast judges one
// text at a time. visibleTexts finds the question's texts by walking the group tree and
// multiplying alpha on the way down, so a dimmed cloud dims what is inside it; anything hidden,
// empty or below 0.99 is left out. Transitions must therefore have ended before the texts are
// gathered.
void visibleTexts(const eng::GroupPtr& g, std::vector<std::shared_ptr<eng::Text>>& out, double alpha = 1) {
  if (!g->isVisible) return;
  for (auto& c : g->children()) {
    if (!c->isVisible || c->alpha * alpha < 0.99) continue;
    if (auto t = std::dynamic_pointer_cast<eng::Text>(c); t && !t->text().empty()) out.push_back(t);
    if (auto sub = std::dynamic_pointer_cast<eng::Group>(c)) visibleTexts(sub, out, alpha * c->alpha);
  }
}

// Must run before anything else is put on the stage, so that the words are drawn over the sky they
// are measured against.
eng::GroupPtr levelSky(int lv) {
  auto stage = eng::engine().stage();
  std::string dir = "images/levels/level" + std::to_string(lv) + "/";
  auto sky = eng::newImage(stage, dir + "background.png", 768, 1366);
  sky->setAnchor(0, 0);
  sky->y = (eng::engine().contentHeight() - 1366) / 2;
  auto top = eng::newImage(stage, dir + "treeTop.png", 503, 426);
  top->setAnchor(0.5, 0);
  top->x = 380;
  top->y = (eng::engine().contentHeight() - 1366) / 2 + 552;
  return stage;
}

class ReadableText : public tfplay::PlayTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // Takes the place of PlayTest::SetUp, because the game has to start on the device named by the
  // parameter.
  void SetUp() override {
    freshGame(GetParam());
    setSound(false);
  }
};

}  // namespace

TEST_P(ReadableText, QuestionGlyphsReachFourAndAHalfOnAllScreens) {
  int measured = 0;
  for (const std::string& name : tf::levelScreenNames()) {
    eng::Engine::initForTests(GetParam());
    eng::setQuiet(true);
    tf::eventManager().clear();
    tf::tableUtils().seed(5);
    auto screen = tf::levelScreen(name);
    ASSERT_TRUE(screen) << name;
    int lv = screen->levelNumber();
    level(lv)["screens"][std::to_string(screen->screenNumber())] = json{{"currentQuestionId", 1}};
    auto stage = levelSky(lv);
    auto play = eng::newGroup(stage);
    auto fruits = tf::addAnswerObjects(lv, play);
    play->insert(screen);
    screen->create();
    screen->showQuestion();
    // The first question, then the screen's next state (a second cloud lit, a new picture).
    for (int round = 0; round < 2; ++round) {
      // Text still fading in would be below the 0.99 limit and go unmeasured.
      eng::engine().advance(1200);
      std::vector<std::shared_ptr<eng::Text>> texts;
      visibleTexts(screen, texts);
      for (auto& t : texts) {
        auto c = tftest::measureTextContrast(*t, 2, 4.5);
        // Without this a text that was not found could pass unnoticed, as there would be no glyph
        // to judge.
        EXPECT_GT(c.glyphs, 0) << name << " '" << t->text() << "' not found on screen";
        EXPECT_GE(c.worst, 4.5) << name << ":\n" << c.report;
        ++measured;
      }
      if (round == 0) screen->nextQuestion();
    }
    screen->clean();
    for (auto& f : fruits) f->clean();
  }
  // Every screen but the counting ones (pictures only) shows a question in words or numbers.
  EXPECT_GE(measured, 24);
}

TEST_P(ReadableText, HeaderAndTotalScoreReachThreeOnEverySky) {
  for (int lv = 1; lv <= 8; ++lv) {
    eng::Engine::initForTests(GetParam());
    eng::setQuiet(true);
    tf::eventManager().clear();
    auto stage = levelSky(lv);
    stage->insert(tf::uiLevelsHeader().getHeader());
    // The numbers arrive by event, once the header exists to show them.
    tf::eventManager().dispatchEvent(tf::events::SCORE_UPDATED,
                                     json{{"score", 1250}, {"countCorrect", 7}, {"countWrong", 3}});
    auto& h = tf::uiLevelsHeader();
    for (auto& t : {h.scoreLabel, h.wrongCounter->text, h.correctCounter->text}) {
      auto c = tftest::measureTextContrast(*t, 2, 3.0);
      EXPECT_GT(c.glyphs, 0) << "level " << lv << " '" << t->text() << "'";
      EXPECT_GE(c.worst, 3.0) << "level " << lv << ":\n" << c.report;
    }
    auto bar = tf::replayNextScore().group();
    stage->insert(bar);
    tf::replayNextScore().onLevelCompleted(tf::Event{tf::events::LEVEL_COMPLETED, json{{"scores", {{"scoreTotal", 4630}}}}});
    // Shown by hand, so the measurement does not depend on an entrance transition.
    bar->isVisible = true;
    bar->alpha = 1;
    auto c = tftest::measureTextContrast(*tf::replayNextScore().totalText, 2, 3.0);
    // The digits of 4630 are four glyphs, so they alone would not be enough.
    EXPECT_GT(c.glyphs, 5) << "level " << lv;
    EXPECT_GE(c.worst, 3.0) << "level " << lv << ":\n" << c.report;
    // The bar comes from a shared object, so it leaves this stage before the next round starts the
    // engine again.
    bar->removeSelf();
    tf::replayNextScore().hide();
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, ReadableText, ::testing::Values("iPad", "iPhoneTall"));
