// The words the code writes, laid out in every language the game has: each text stays
// inside the panel or row that holds it (the menu, the grown-ups' corner, the players'
// panel), with the longest figures a record can show.
#include <functional>

#include "engine/locale.hpp"
#include "libs/facts.hpp"
#include "libs/playStats.hpp"
#include "modules/app/events.hpp"
#include "modules/app/scenes.hpp"
#include "modules/menu/slideout_menu.hpp"
#include "scenes/scene_overlay_grownups.hpp"
#include "scenes/scene_overlay_parental.hpp"
#include "scenes/scene_overlay_players.hpp"
#include "scenesFixture.hpp"
#include "support/displayTexts.hpp"
#include "support/languages.hpp"

using nlohmann::json;

namespace {

using tftest::eachText;

// Every level played, each with a different most-missed kind and three-digit counts.
json busyRecord() {
  json levels = json::object();
  const auto& kinds = tf::stats::kinds();
  for (int level = 1; level <= 8; ++level)
    levels[std::to_string(level)] = {{"right", 188},
                                     {"wrong", 177},
                                     {"firstTry", 111},
                                     {"times", {12345, 23456, 34567}},
                                     {"missed", {{kinds[static_cast<size_t>(level - 1) % kinds.size()], 9}}}};
  // Facts of the last days for the longest next step: long fill-ins go well, and three-digit
  // differences are to be practised.
  json st = {{"levels", levels}};
  const tf::facts::Day today = tf::facts::today();
  for (int i = 0; i < 6; ++i) tf::facts::record(st, std::to_string(30 + i) + " - ? + 12 = 25", 8, true, today - 1);
  for (int i = 0; i < 20; ++i) tf::facts::record(st, std::to_string(180 + i) + "-96", 8, false, today);
  return {{"currentLevelId", 1}, {"player", {{"name", "Maximiliana"}, {"fruit", "peach"}}},
          {"stats", st}, {"grownups", {{"relaxed", true}}}};
}

class LanguageFit : public tfscenes::ScenesTest {
 protected:
  // Texts under `root` that reach outside [left, right] x [top, bottom] (content units).
  std::string outside(const eng::ObjectPtr& root, double left, double top, double right, double bottom) {
    std::string bad;
    eachText(root, [&](const eng::Text& t) {
      auto b = t.contentBounds();
      if (b.xMin < left - 0.5 || b.xMax > right + 0.5 || b.yMin < top - 0.5 || b.yMax > bottom + 0.5)
        bad += "\n  \"" + t.text() + "\" spans x " + std::to_string(b.xMin) + ".." + std::to_string(b.xMax);
    });
    return bad;
  }
  // Pairs of texts under `root` on one line that run into each other (less than `gap` apart).
  std::string touching(const eng::ObjectPtr& root, double gap = 4) {
    std::vector<std::pair<std::string, eng::DisplayObject::Box>> texts;
    eachText(root, [&](const eng::Text& t) { texts.emplace_back(t.text(), t.contentBounds()); });
    std::string bad;
    for (size_t i = 0; i < texts.size(); ++i)
      for (size_t j = i + 1; j < texts.size(); ++j) {
        const auto &a = texts[i].second, &b = texts[j].second;
        double shared = std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin);
        if (shared < 0.3 * std::min(a.yMax - a.yMin, b.yMax - b.yMin)) continue;
        if (a.xMax + gap > b.xMin && b.xMax + gap > a.xMin)
          bad += "\n  \"" + texts[i].first + "\" and \"" + texts[j].first + "\"";
      }
    return bad;
  }
};

TEST_F(LanguageFit, EveryTextTheCodeWritesStaysInsideItsPanelInEveryLanguage) {
  auto codes = tftest::gameLanguageCodes();
  ASSERT_FALSE(codes.empty());
  boot("iPad", busyRecord());
  auto& corner = tf::sceneOverlayGrownups();
  using Corner = tf::SceneOverlayGrownups;
  for (const auto& code : codes) {
    SCOPED_TRACE(code);
    ASSERT_TRUE(eng::locale().set(code));
    tf::eventManager().dispatchEvent(tf::events::LANGUAGE_CHANGED, {{"lang", code}});

    auto& menu = tf::slideoutMenu();
    menu.show();
    settle(800);
    ASSERT_TRUE(menu.isShown());
    for (const auto& entry : menu.entries()) {
      auto row = entry.touchArea->contentBounds();
      EXPECT_EQ(outside(entry.title, row.xMin, row.yMin, row.xMax - 8, row.yMax), "") << "menu";
    }
    // The sound switch: "off" starts past the word for "on", and ends inside the menu.
    auto radio = menu.soundRadio();
    ASSERT_TRUE(radio);
    auto on = radio->first.label->contentBounds(), offMark = radio->second.imageOn->contentBounds();
    // In a language read from the right, "off" stands left of "on".
    if (eng::locale().info().rtl) {
      EXPECT_LT(offMark.xMax + 8, on.xMin) << "the words of the sound switch run into each other";
      const double left = e().contentWidth() - tf::SlideoutMenu::kWidth;
      EXPECT_EQ(outside(radio->second.label, left + 8, 0, e().contentWidth(), 5000), "") << "sound switch";
    } else {
      EXPECT_LT(on.xMax + 8, offMark.xMin) << "the words of the sound switch run into each other";
      EXPECT_EQ(outside(radio->second.label, 0, 0, tf::SlideoutMenu::kWidth - 8, 5000), "") << "sound switch";
    }
    menu.hide();
    settle(800);

    sm().showOverlay(tf::scenes::SCENE_OVERLAY_GROWNUPS, 0);
    settle();
    ASSERT_TRUE(corner.panel);
    const double x0 = corner.panel->x, y0 = corner.panel->y;
    for (auto page : {Corner::Page::Figures, Corner::Page::Settings}) {
      corner.shown = page;
      corner.drawPage();
      // A page that scrolls reaches as far below the panel as it scrolls.
      EXPECT_EQ(outside(corner.page, x0 + 28, y0 + Corner::kTabTop, x0 + Corner::kPanelWidth - 28,
                        y0 + Corner::kPanelHeight - 28 + corner.scrollMax),
                "")
          << "corner page " << static_cast<int>(page);
      EXPECT_EQ(touching(corner.page), "") << "corner page " << static_cast<int>(page);
      EXPECT_EQ(outside(corner.tabs, x0 + 28, y0 + Corner::kTabTop, x0 + Corner::kPanelWidth - 28,
                        y0 + Corner::kRowsTop),
                "")
          << "corner tabs";
      EXPECT_EQ(touching(corner.tabs, 8), "") << "corner tabs";
    }
    ASSERT_TRUE(corner.languageName);
    // The language row stands at the margin the language reads from.
    const double row = eng::locale().info().rtl ? Corner::kPanelWidth - 40 - Corner::kLanguageWidth : 40;
    EXPECT_EQ(outside(corner.languageName, x0 + row + 40, y0, x0 + row + Corner::kLanguageWidth - 40, y0 + 2000), "")
        << "the language row's arrows";
    sm().hideOverlay();
    settle();

    // The gate: the sum and its answer box stay on the chalkboard (its inner frame is at
    // 382..486 units of the panel), whatever the height of the language's face.
    sm().showOverlay(tf::scenes::SCENE_OVERLAY_PARENTAL, 0, {{"parentalCategory", "pg_grownups"}});
    settle();
    auto& gate = tf::sceneOverlayParental();
    ASSERT_TRUE(gate.answerField && gate.questionText);
    auto field = gate.answerField->view()->contentBounds();
    double boardTop = gate.panel->y + 382, boardBottom = gate.panel->y + 486;
    EXPECT_GE(field.yMin, boardTop) << "gate";
    EXPECT_LE(field.yMax, boardBottom) << "gate";
    auto sum = gate.questionText->contentBounds();
    EXPECT_NEAR((sum.yMin + sum.yMax) / 2, (field.yMin + field.yMax) / 2, 1) << "gate";
    sm().hideOverlay();
    settle();

    sm().showOverlay(tf::scenes::SCENE_OVERLAY_PLAYERS, 0);
    settle();
    auto& players = tf::sceneOverlayPlayers();
    ASSERT_TRUE(players.panel);
    EXPECT_EQ(outside(players.panel, players.panel->x + 20, players.panel->y,
                      players.panel->x + tf::SceneOverlayPlayers::kPanelWidth - 20,
                      players.panel->y + tf::SceneOverlayPlayers::kPanelHeight),
              "")
        << "players";
    sm().hideOverlay();
    settle();
  }
}

// The next step under the figures: on every device profile and in every language its lines
// stay inside their box, apart, and large enough to read, whichever topic it names.
TEST_F(LanguageFit, TheNextStepFitsItsBoxOnEveryDeviceInEveryLanguage) {
  auto codes = tftest::gameLanguageCodes();
  using Corner = tf::SceneOverlayGrownups;
  auto& corner = tf::sceneOverlayGrownups();
  for (const auto& device : {"iPad", "iPhoneTall", "iPhone", "AndroidPhone", "AndroidTablet", "KFTT", "Nook"}) {
    SCOPED_TRACE(device);
    boot(device, busyRecord());
    sm().showOverlay(tf::scenes::SCENE_OVERLAY_GROWNUPS, 0);
    settle();
    ASSERT_TRUE(corner.panel);
    const double x0 = corner.panel->x, y0 = corner.panel->y;
    EXPECT_GE(y0, 0);
    EXPECT_LE(y0 + Corner::kPanelHeight, e().contentHeight() + 0.5);
    for (const auto& code : codes) {
      SCOPED_TRACE(code);
      ASSERT_TRUE(eng::locale().set(code));
      corner.shown = Corner::Page::Figures;
      corner.drawPage();
      // What goes well and what to practise; a step's figures share its line where they fit (the
      // shaped Arabic words are short enough), else they take a line of their own.
      ASSERT_GE(corner.stepLines.size(), eng::locale().info().rtl ? 1u : 2u) << "what goes well and what to practise";
      for (const auto& line : corner.stepLines) {
        EXPECT_EQ(outside(line, x0 + 28, y0 + corner.stepTop, x0 + Corner::kPanelWidth - 28,
                          y0 + corner.stepTop + corner.stepHeight),
                  "");
        EXPECT_GE(line->fontSize() * line->yScale, 13.5) << line->text();
      }
      EXPECT_EQ(touching(corner.page), "");
      // Every topic's longest line, at the size the page draws it.
      for (const auto& topic : tf::facts::topics()) {
        tf::facts::TopicFigures t{topic, 377, 188, 1, 0, {"31 - ? + 12 = 25", "188 - ? + 33 = 150", "187-99"}};
        for (const auto& text : Corner::stepLinesFor("step.practise", t)) {
          double w = eng::measureTextWidth(text, "Gothm Rounded Medium", Corner::kStepSize - 1);
          EXPECT_GE((Corner::kStepSize - 1) * std::min(1.0, Corner::kStepRoom / w), 13.5) << text;
        }
      }
    }
    sm().hideOverlay();
    settle();
  }
}

}  // namespace
