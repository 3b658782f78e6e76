// Targets a small finger hits: on the tall phone (1 unit = 0.54 pt) every button takes a touch
// anywhere in a 44-point square around its middle, although its picture is smaller; fruits that
// stand close take each touch for the nearer one.
#include "engine/native.hpp"
#include "modules/app/scenes.hpp"
#include "modules/celebrate/replayNextScore.hpp"
#include "modules/menu/slideout_menu.hpp"
#include "scenes/scene_choose_level.hpp"
#include "scenes/scene_instructions.hpp"
#include "scenes/scene_level.hpp"
#include "scenes/scene_overlay_parental.hpp"
#include "scenes/scene_overlay_rating.hpp"
#include "scenes/scene_overlay_reset.hpp"
#include "scenes/scene_overlay_scores.hpp"
#include "scenes/scene_start.hpp"
#include "scenesFixture.hpp"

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
  void expectFingerSized(const eng::ObjectPtr& target, const std::string& what, bool vertically = true) {
    ASSERT_TRUE(target) << what;
    auto b = target->contentBounds();
    double cx = (b.xMin + b.xMax) / 2, cy = (b.yMin + b.yMax) / 2, r = finger() / 2 - 1;
    for (auto [dx, dy] : {std::pair{-r, 0.0}, {r, 0.0}, {0.0, -r}, {0.0, r}}) {
      if (dy != 0 && !vertically) continue;
      auto hits = e().input().hitTest(cx + dx, cy + dy);
      ASSERT_FALSE(hits.empty()) << what << " at (" << dx << ", " << dy << ")";
      EXPECT_TRUE(hits.front() == target) << what << " (first: " << hits.front()->name << ")" << " misses a touch " << std::hypot(dx, dy) << " units from its middle";
    }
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
