// Targets a small finger hits: on the tall phone (1 unit = 0.54 pt) every button takes a touch
// anywhere in a 44-point square around its middle, although its picture is smaller; fruits that
// stand close take each touch for the nearer one.
#include "engine/locale.hpp"
#include "engine/native.hpp"
#include "modules/app/scenes.hpp"
#include "modules/celebrate/replayNextScore.hpp"
#include "modules/menu/slideout_menu.hpp"
#include "scenes/scene_choose_level.hpp"
#include "scenes/scene_instructions.hpp"
#include "scenes/scene_level.hpp"
#include "scenes/scene_overlay_grownups.hpp"
#include "scenes/scene_overlay_parental.hpp"
#include "scenes/scene_overlay_players.hpp"
#include "scenes/scene_overlay_rating.hpp"
#include "scenes/scene_overlay_reset.hpp"
#include "scenes/scene_overlay_scores.hpp"
#include "scenes/scene_start.hpp"
#include "scenesFixture.hpp"
#include "support/displayTexts.hpp"

using nlohmann::json;
namespace scenes = tf::scenes;

namespace {

class HitAreas : public tfscenes::ScenesTest {
 protected:
  // A finger's 44 points in content units on this device.
  double finger() const {
    const auto& prof = eng::engine().system().profile;
    return 44 * prof.pixelsPerPoint / eng::engine().content().pixelsPerUnit;
  }
  // Each edge of the 44-point square around the target's middle reaches the target first.
  // `passThrough`: an object in front that lets taps go on (a page's scroll catcher).
  void expectFingerSized(const eng::ObjectPtr& target, const std::string& what, bool vertically = true,
                         const eng::ObjectPtr& passThrough = nullptr) {
    ASSERT_TRUE(target) << what;
    auto b = target->contentBounds();
    double cx = (b.xMin + b.xMax) / 2, cy = (b.yMin + b.yMax) / 2, r = finger() / 2 - 1;
    for (auto [dx, dy] : {std::pair{-r, 0.0}, {r, 0.0}, {0.0, -r}, {0.0, r}}) {
      if (dy != 0 && !vertically) continue;
      auto hits = e().input().hitTest(cx + dx, cy + dy);
      if (passThrough && !hits.empty() && hits.front() == passThrough) hits.erase(hits.begin());
      ASSERT_FALSE(hits.empty()) << what << " at (" << dx << ", " << dy << ")";
      EXPECT_TRUE(hits.front() == target) << what << " (first: " << hits.front()->name << ")" << " misses a touch " << std::hypot(dx, dy) << " units from its middle";
    }
  }
  // A text's size in points on this device, through the scales of the groups it stands in.
  double points(const eng::Text& t) const {
    double size = t.fontSize() * std::abs(t.yScale);
    for (auto g = t.parent(); g; g = g->parent()) size *= std::abs(g->yScale);
    return size * eng::engine().content().pixelsPerUnit / eng::engine().system().profile.pixelsPerPoint;
  }
  // The texts under `root` smaller than about 13 points, each with its size.
  std::string smallTexts(const eng::ObjectPtr& root, double top = -1e9, double bottom = 1e9) const {
    std::string out;
    tftest::eachText(root, [&](eng::Text& t) {
      auto b = t.contentBounds();
      if (b.yMin >= top && b.yMax <= bottom && points(t) < 12.5)
        out += "\n  \"" + t.text() + "\" " + std::to_string(points(t)) + " pt";
    });
    return out;
  }
  // A real tap at the edge of the finger square, outside the picture, presses the button.
  void expectTapJustOutsideActs(const eng::ObjectPtr& target, const std::string& what) {
    auto b = target->contentBounds();
    double h = b.yMax - b.yMin;
    ASSERT_LT(h, finger()) << what << " is drawn finger-sized already";
    double x = (b.xMin + b.xMax) / 2, y = b.yMax + (finger() - h) / 2 - 1;
    clearLogs();
    tap(x, y);
  }
};

TEST_F(HitAreas, EveryButtonTakesAFingerOnTheTallPhone) {
  boot("iPhoneTall");
  ASSERT_GT(finger(), 80);  // 44 pt are about 82 units here
  auto& start = tf::sceneStart();
  expectFingerSized(start.btnMenu, "start menu button");
  expectFingerSized(start.buttonStart, "start");
  expectFingerSized(start.buttonScore, "high scores");
  expectFingerSized(start.buttonMore, "more games");

  go(scenes::SCENE_CHOOSE_LEVEL);
  expectFingerSized(tf::sceneChooseLevel().btnMenu, "chooser menu button");
  for (size_t i = 0; i < tf::sceneChooseLevel().tiles.size(); ++i)
    expectFingerSized(tf::sceneChooseLevel().tiles[i], "level tile " + std::to_string(i + 1));

  go(scenes::SCENE_INSTRUCTIONS, {{"level", 2}});
  expectFingerSized(tf::sceneInstructions().btnNext, "instructions next");
  expectFingerSized(tf::sceneInstructions().btnMenu, "instructions menu button");
  // A tap below the 47-unit Next picture, inside the finger square, starts the level.
  expectTapJustOutsideActs(tf::sceneInstructions().btnNext, "instructions next");
  EXPECT_EQ(lastData("scene_change")["sceneName"], scenes::SCENE_LEVEL);
  settle(800);

  // The end-of-level bar's 73-unit buttons.
  auto& bar = tf::replayNextScore();
  bar.group()->isVisible = true;
  bar.group()->alpha = 1;
  expectFingerSized(bar.replayButton, "replay");
  expectFingerSized(bar.nextButton, "next");
  bar.hide();

  // The slide-out menu's rows are as wide as the panel and stand a finger apart.
  tf::slideoutMenu().show();
  settle(800);
  for (const char* title : {"Share this App", "HOME", "START", "VIEW HIGH SCORE", "More Tressly Games",
                            "Players", "Grown-ups' corner"}) {
    auto* entry = tf::slideoutMenu().entry(title);
    ASSERT_TRUE(entry) << title;
    expectFingerSized(entry->touchArea, title);
  }
  tf::slideoutMenu().hide();
  settle(800);

  tf::eventManager().dispatchEvent("open_url", "https://example.com");
  settle();
  expectFingerSized(tf::sceneOverlayParental().btnSubmit, "gate submit");
  expectFingerSized(tf::sceneOverlayParental().btnClose, "gate close");
  expectTapJustOutsideActs(tf::sceneOverlayParental().btnClose, "gate close");
  EXPECT_TRUE(sm().overlayName().empty());

  tf::eventManager().dispatchEvent("show_overlay", json{{"sceneName", scenes::SCENE_OVERLAY_RESET}});
  settle();
  expectFingerSized(tf::sceneOverlayReset().btnResume, "resume");
  expectFingerSized(tf::sceneOverlayReset().btnStartNewGame, "start new game");
  sm().hideOverlay();

  tf::eventManager().dispatchEvent("show_overlay", json{{"sceneName", scenes::SCENE_OVERLAY_RATE}});
  settle();
  expectFingerSized(tf::sceneOverlayRating().btnRateNow, "rate now");
  expectFingerSized(tf::sceneOverlayRating().btnLater, "later");
  expectFingerSized(tf::sceneOverlayRating().btnNoThanks, "no thanks");
  sm().hideOverlay();

  tf::eventManager().dispatchEvent("show_overlay",
                                   json{{"sceneName", scenes::SCENE_OVERLAY_VIEW_HIGH_SCORES},
                                        {"params", {{"data", {{"position", 1}, {"value", 500}}}}}});
  settle();
  expectFingerSized(tf::sceneOverlayScores().closeArea, "scores close");
  expectFingerSized(tf::sceneOverlayScores().btnOk, "name OK");
}

// Every control of the grown-ups' corner (both pages, scrolled through) and of the players'
// panel takes a finger's 44 points on every device, so no two stand closer than that; and
// every text there reads at about 13 points or more, in English and in the long words of German.
TEST_F(HitAreas, TheCornerAndThePlayersPanelTakeAFingerOnEveryDevice) {
  for (const auto& [device, lang] : std::vector<std::pair<std::string, std::string>>{
           {"iPhoneTall", "en"}, {"iPhone", "de"}, {"iPad", "en"}, {"iPad", "de"}, {"AndroidPhone", "de"},
           {"AndroidTablet", "en"}, {"AndroidTablet", "de"}, {"KFTT", "en"}, {"Nook", "de"}}) {
    SCOPED_TRACE(device + " " + lang);
    // Two levels played, one of them left in the middle: their rows carry every figure.
    boot(device, json{{"levels", {{"4", {{"currentScreenId", 2}, {"countCorrect", 4}, {"countWrong", 1}}}}},
                      {"stats",
                       {{"levels",
                         {{"2", {{"right", 9}, {"wrong", 0}, {"firstTry", 9}, {"times", {900, 1000}}}},
                          {"4", {{"right", 4}, {"wrong", 3}, {"firstTry", 3}, {"times", {1500}},
                                 {"missed", {{"number before", 3}}}}}}}}}});
    ASSERT_TRUE(eng::locale().set(lang));
    auto& corner = tf::sceneOverlayGrownups();
    sm().showOverlay(scenes::SCENE_OVERLAY_GROWNUPS, 0);
    settle();
    ASSERT_TRUE(corner.panel);
    corner.select(2);  // a second player, so the players' panel shows two
    e().native().setKeyboardFocus(nullptr);
    for (auto page : {tf::SceneOverlayGrownups::Page::Figures, tf::SceneOverlayGrownups::Page::Settings}) {
      corner.shown = page;
      corner.drawPage();
      const double viewTop = corner.panel->y + tf::SceneOverlayGrownups::kViewTop;
      const double viewBottom = corner.panel->y + tf::SceneOverlayGrownups::kViewBottom;
      int checked = 0;
      // Scrolled a window at a time, every control that stands whole in the window.
      for (double at = 0;; at += (viewBottom - viewTop) / 2) {
        corner.scrollTo(at);
        for (const auto& c : corner.page->children()) {
          if (!c->hasTouchListener() || (!c->isVisible && !c->isHitTestable)) continue;
          if (std::dynamic_pointer_cast<eng::Rect>(c) && c->contentBounds().xMax - c->contentBounds().xMin > 600 &&
              c->contentBounds().yMax - c->contentBounds().yMin > 300)
            continue;  // a backdrop
          auto b = c->contentBounds();
          double cy = (b.yMin + b.yMax) / 2;
          if (cy - finger() / 2 < viewTop || cy + finger() / 2 > viewBottom) continue;
          expectFingerSized(c, "corner page " + std::to_string(static_cast<int>(page)) + " control at y " +
                                   std::to_string(cy - corner.panel->y + corner.scrollY),
                            true, corner.scroller);
          ++checked;
        }
        EXPECT_EQ(smallTexts(corner.page, viewTop - 0.5, viewBottom + 0.5), "")
            << "page " << static_cast<int>(page) << " scrolled to " << corner.scrollY;
        if (at >= corner.scrollMax) break;
      }
      EXPECT_GE(checked, page == tf::SceneOverlayGrownups::Page::Figures ? 3 : 16);
      corner.setStatus("");
      EXPECT_EQ(smallTexts(corner.status), "") << "status line";
    }
    EXPECT_EQ(smallTexts(corner.tabs), "") << "tabs";
    // The start-over question and the CSV's card.
    corner.askStartOver();
    EXPECT_EQ(smallTexts(corner.confirm), "") << "start over";
    ASSERT_TRUE(corner.saveCsv());
    EXPECT_EQ(smallTexts(corner.confirm), "") << "CSV card";
    corner.closeConfirm();
    for (const auto& slot : corner.tabs->children())
      for (const auto& c : std::static_pointer_cast<eng::Group>(slot)->children())
        if (c->hasTouchListener()) expectFingerSized(c, "corner tab");
    sm().hideOverlay();
    settle();
    sm().showOverlay(scenes::SCENE_OVERLAY_PLAYERS, 0);
    settle();
    auto& players = tf::sceneOverlayPlayers();
    ASSERT_EQ(players.slots.size(), 2u);
    for (const auto& slot : players.slots) expectFingerSized(slot.touchArea, "player slot");
    expectFingerSized(players.closeArea, "players close");
    EXPECT_EQ(smallTexts(players.panel), "") << "players' panel";
    sm().hideOverlay();
    settle();
  }
}

// A drag on the corner's page scrolls it and presses nothing it passes or ends on; a tap
// still acts on what it lands on.
TEST_F(HitAreas, ADragScrollsTheCornerAndIsNoTap) {
  boot("iPhone");
  auto& corner = tf::sceneOverlayGrownups();
  sm().showOverlay(scenes::SCENE_OVERLAY_GROWNUPS, 0);
  settle();
  corner.shown = tf::SceneOverlayGrownups::Page::Settings;
  corner.drawPage();
  ASSERT_GT(corner.scrollMax, 0);
  const std::string before = tf::databox().record().dump();
  const double x = corner.panel->x + 700, top = corner.panel->y + tf::SceneOverlayGrownups::kViewTop + 40;
  const double bottom = corner.panel->y + tf::SceneOverlayGrownups::kViewBottom - 40;
  for (int i = 0; i < 6; ++i) {
    drag(x, bottom, x, top, 200, 8);
    EXPECT_GT(corner.scrollY, 0);
    drag(x, top, x, bottom, 200, 8);
  }
  EXPECT_EQ(tf::databox().record().dump(), before) << "a drag switched a setting";
  EXPECT_EQ(e().native().keyboardFocus(), nullptr);
  // A plain tap still acts: on the name, it puts the cursor there.
  corner.scrollTo(0);
  tapObject(corner.nameField->view());
  EXPECT_EQ(e().native().keyboardFocus(), corner.nameField);
}

// Level 8's fruits hang almost touching: wherever a finger lands between two of them, the
// touch goes to the nearer fruit, and nowhere to both.
TEST_F(HitAreas, TheNearerOfTwoCloseFruitsTakesTheTouch) {
  for (const char* device : {"iPhoneTall", "iPad"}) {
    boot(device);
    tf::databox().record()["currentLevelId"] = 8;
    go(scenes::SCENE_LEVEL);
    settle(1500);
    auto& fruits = tf::sceneLevel().answerObjects;
    ASSERT_EQ(fruits.size(), 3u);
    for (size_t a = 0; a < fruits.size(); ++a)
      for (size_t b = 0; b < fruits.size(); ++b) {
        if (a == b) continue;
        auto ba = fruits[a]->contentBounds(), bb = fruits[b]->contentBounds();
        eng::Point ca{(ba.xMin + ba.xMax) / 2, (ba.yMin + ba.yMax) / 2};
        eng::Point cb{(bb.xMin + bb.xMax) / 2, (bb.yMin + bb.yMax) / 2};
        // Points on the line between the two, each a little nearer to fruit a.
        for (double f : {0.1, 0.3, 0.45, 0.49}) {
          double x = ca.x + (cb.x - ca.x) * f, y = ca.y + (cb.y - ca.y) * f;
          auto hits = e().input().hitTest(x, y);
          auto firstFruit = std::find_if(hits.begin(), hits.end(), [&](const eng::ObjectPtr& o) {
            return o == fruits[0] || o == fruits[1] || o == fruits[2];
          });
          if (firstFruit == hits.end()) continue;  // a gap wider than a finger
          EXPECT_EQ(*firstFruit, fruits[a]) << device << ": fruit " << a + 1 << " vs " << b + 1 << " at " << f;
        }
      }
  }
}

}  // namespace
