#include <filesystem>
#include <fstream>

#include "engine/locale.hpp"
#include "engine/native.hpp"
#include "modules/app/events.hpp"
#include "modules/app/app.hpp"
#include "modules/app/scenes.hpp"
#include "modules/play/score.hpp"
#include "modules/app/settings.hpp"
#include "modules/menu/slideout_menu.hpp"
#include "scenes/scene_start.hpp"
#include "scenesFixture.hpp"

using nlohmann::json;
using tf::slideoutMenu;
namespace scenes = tf::scenes;

namespace {

class MenuTest : public tfscenes::ScenesTest {
 protected:
  tf::SlideoutMenu& menu() { return slideoutMenu(); }
  void open() {
    menu().show();
    settle(800);
    ASSERT_TRUE(menu().isShown());
    ASSERT_DOUBLE_EQ(menu().group()->x, 0);
    clearLogs();
  }
  bool inMenu(eng::ObjectPtr o) {
    for (auto p = o ? o->parent() : nullptr; p; p = p->parent())
      if (p == menu().group()) return true;
    return false;
  }
  eng::Point entryAt(const std::string& title) {
    auto* entry = menu().entry(title);
    EXPECT_TRUE(entry);
    return entry ? centre(entry->touchArea) : eng::Point{};
  }
};

TEST_F(MenuTest, BuiltClosedAboveEveryLayer) {
  auto g = menu().group();
  EXPECT_FALSE(g->isVisible);
  EXPECT_DOUBLE_EQ(g->x, -573);
  EXPECT_EQ(g->parent(), sm().topLayer());
  EXPECT_EQ(menu().entries().size(), 8u);
  // Where the closed menu would be, touches reach the scene below.
  for (auto& o : e().input().hitTest(384, 395)) EXPECT_FALSE(inMenu(o));
  EXPECT_FALSE(e().input().hitTest(384, 395).empty());
  // Open over an overlay, the panel is what a finger meets first.
  tf::eventManager().dispatchEvent("show_overlay", {{"sceneName", scenes::SCENE_OVERLAY_VIEW_HIGH_SCORES}});
  settle();
  open();
  auto hits = e().input().hitTest(300, 900);
  ASSERT_FALSE(hits.empty());
  EXPECT_TRUE(inMenu(hits.front()));
}

TEST_F(MenuTest, TheMenuButtonOpensWithAnOutExpoSlideAndASecondPressWithin700msIsIgnored) {
  auto button = tf::sceneStart().btnMenu;
  tapObject(button);  // 50 ms of touch
  EXPECT_TRUE(menu().isShown());
  EXPECT_EQ(count("slideout menu show start"), 1);
  e().advance(300);
  // Out-exponential: most of the way after half the time.
  EXPECT_GT(menu().group()->x, -573 * 0.1);
  EXPECT_LT(menu().group()->x, 0);
  tapObject(button);
  settle(800);
  EXPECT_TRUE(menu().isShown());
  EXPECT_DOUBLE_EQ(menu().group()->x, 0);
  EXPECT_EQ(count("slideout menu hide start"), 0);
  EXPECT_EQ(count("slideout menu show end"), 1);
  // Once the slide has ended the button closes it.
  tapObject(button);
  settle(800);
  EXPECT_FALSE(menu().isShown());
  EXPECT_DOUBLE_EQ(menu().group()->x, -573);
  EXPECT_EQ(count("slideout menu hide end"), 1);
}

TEST_F(MenuTest, HomeClicksStartsClosingAndChangesSceneAtOnce) {
  go(scenes::SCENE_CHOOSE_LEVEL);
  open();
  auto p = entryAt("HOME");
  tap(p.x, p.y);
  EXPECT_EQ(plays.front(), "soundButtonClick");
  auto names = eventNames();
  std::vector<std::string> expected{"slideout menu hide start", "scene_change"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(lastData("scene_change")["sceneName"], scenes::SCENE_START);
  settle(800);
  EXPECT_FALSE(menu().isShown());
  EXPECT_EQ(sm().currentSceneName(), scenes::SCENE_START);
}

TEST_F(MenuTest, EntriesTakeTapsWithin25UnitsAndCloseOnALeftDragOfMoreThan100) {
  struct Case {
    double dx, dy;
    bool acts, closes;
  } cases[] = {
      {0, 0, true, true},    {25, -25, true, true},    {26, 0, false, false},
      {0, 26, false, false}, {-101, 0, false, true},   {-60, 0, false, false},
  };
  for (const Case& c : cases) {
    open();
    auto p = entryAt("START");
    drag(p.x + 150, p.y, p.x + 150 + c.dx, p.y + c.dy);
    EXPECT_EQ(count("scene_change"), c.acts ? 1 : 0) << c.dx << "," << c.dy;
    EXPECT_EQ(count("slideout menu hide start"), c.closes ? 1 : 0) << c.dx << "," << c.dy;
    settle(800);
    EXPECT_EQ(menu().isShown(), !c.closes) << c.dx << "," << c.dy;
  }
}

TEST_F(MenuTest, MoreGamesClosesTheMenuAndMeetsTheParentalGate) {
  open();
  auto p = entryAt("More Tressly Games");
  tap(p.x, p.y);
  EXPECT_EQ(lastData("open_url"), tf::settings().urlMoreGames);
  EXPECT_EQ(count("slideout menu hide start"), 1);
  EXPECT_EQ(sm().overlayName(), scenes::SCENE_OVERLAY_PARENTAL);
  for (auto& j : e().native().journal) EXPECT_NE(j.rfind("openUrl:", 0), 0u) << j;
}

TEST_F(MenuTest, SoundOffFromTheMenuIsStoredAndTheMenuStaysOpen) {
  open();
  auto radio = menu().soundRadio();
  EXPECT_EQ(radio->selectedName(), "first");
  tapObject(radio->second.touchArea);
  EXPECT_EQ(radio->selectedName(), "second");
  EXPECT_EQ(lastData("sound_option_change"), false);
  eng::engine().advance(1000.0 / 60.0);  // the record is written at the end of the step
  EXPECT_EQ(onDisk()["isSound"], false);
  EXPECT_FALSE(tf::sound().isPlaying("gameStart"));
  settle(800);
  EXPECT_TRUE(menu().isShown());
  tapObject(radio->first.touchArea);
  EXPECT_EQ(lastData("sound_option_change"), true);
  eng::engine().advance(1000.0 / 60.0);  // the record is written at the end of the step
  EXPECT_EQ(onDisk()["isSound"], true);
}

TEST_F(MenuTest, AStoredSoundOffOpensWithOffSelected) {
  json record = tf::App::defaults();
  record["isSound"] = false;
  boot("iPad", record);
  EXPECT_EQ(menu().soundRadio()->selectedName(), "second");
}

TEST_F(MenuTest, DraggingBesideThePanelPullsItAlongAndReleasingClosesIt) {
  open();
  auto& in = e().input();
  in.touch(eng::TouchPhase::Began, 700, 500);
  in.touch(eng::TouchPhase::Moved, 600, 500);
  in.touch(eng::TouchPhase::Moved, 500, 500);
  EXPECT_DOUBLE_EQ(menu().group()->x, -200);
  // Back to the right of the start: the panel stays where it was pulled.
  in.touch(eng::TouchPhase::Moved, 720, 500);
  EXPECT_DOUBLE_EQ(menu().group()->x, -200);
  in.touch(eng::TouchPhase::Ended, 720, 500);
  EXPECT_EQ(count("slideout menu hide start"), 1);
  settle(800);
  EXPECT_FALSE(menu().isShown());
  // Nothing of the scene beneath was touched.
  EXPECT_EQ(count("scene_change"), 0);
}

TEST_F(MenuTest, ASwipeRightOpensItAndChangesNothingWhileOpen) {
  drag(100, 800, 300, 800, 200);
  EXPECT_EQ(count("swipe right"), 1);
  EXPECT_TRUE(menu().isShown());
  settle(800);
  clearLogs();
  // Over the open menu the panel takes the touch; one sent straight to the bus changes nothing too.
  drag(100, 800, 300, 800, 200);
  tf::eventManager().dispatchEvent("swipe right");
  settle(800);
  EXPECT_TRUE(menu().isShown());
  EXPECT_DOUBLE_EQ(menu().group()->x, 0);
  EXPECT_EQ(count("slideout menu show start") + count("slideout menu hide start"), 0);
}

TEST_F(MenuTest, TheQuestionTimerStandsStillWhileTheMenuIsOpen) {
  tf::eventManager().dispatchEvent("level_start", {{"levelId", 1}});
  tf::eventManager().dispatchEvent("question_setvalues",
                                   {{"target", "level1ScreenA"}, {"answers", {1, 2, 3}}, {"correctValue", 2}});
  settle(2500);
  EXPECT_EQ(tf::score().elapsedSeconds(), 2);
  menu().show();
  settle(5000);
  EXPECT_EQ(tf::score().elapsedSeconds(), 2);
  menu().hide();
  settle(650);  // still closing
  EXPECT_EQ(tf::score().elapsedSeconds(), 2);
  settle(2100);
  EXPECT_EQ(tf::score().elapsedSeconds(), 4);
}

TEST_F(MenuTest, TheBackKeyClosesTheOpenMenuAndLeavesTheScene) {
  boot("AndroidPhone");
  go(scenes::SCENE_CHOOSE_LEVEL);
  open();
  EXPECT_TRUE(e().input().key("back", "up"));
  settle(800);
  EXPECT_FALSE(menu().isShown());
  EXPECT_EQ(sm().currentSceneName(), scenes::SCENE_CHOOSE_LEVEL);
}

// An entry tapped while the menu is still sliding in closes it all the same: it never stays open
// over the gate (or the scores) that the entry opens.
TEST_F(MenuTest, AnEntryChosenMidSlideClosesTheMenu) {
  for (const char* title : {"More Tressly Games", "VIEW HIGH SCORE"}) {
    boot("iPad");
    clearLogs();
    menu().show();
    e().advance(200);  // well inside the 700 ms slide
    ASSERT_LT(menu().group()->x, 0);
    auto p = entryAt(title);
    tap(p.x, p.y);
    settle(900);
    EXPECT_FALSE(menu().isShown()) << title;
    EXPECT_DOUBLE_EQ(menu().group()->x, -573) << title;
    EXPECT_EQ(count("slideout menu hide end"), 1) << title;
    EXPECT_FALSE(sm().overlayName().empty()) << title;
    // Opened again afterwards, it works as ever.
    sm().hideOverlay();
    settle();
    menu().show();
    settle(800);
    EXPECT_TRUE(menu().isShown());
    EXPECT_DOUBLE_EQ(menu().group()->x, 0);
  }
}

// Escape (the back key) closes the open menu on every device, not only on Android.
TEST_F(MenuTest, EscapeClosesTheMenuOnEveryDevice) {
  for (const char* device : {"iPad", "iPhoneTall", "KFTT", "Nook"}) {
    boot(device);
    go(scenes::SCENE_CHOOSE_LEVEL);
    open();
    EXPECT_TRUE(e().input().key("back", "up")) << device;
    settle(800);
    EXPECT_FALSE(menu().isShown()) << device;
    EXPECT_EQ(sm().currentSceneName(), scenes::SCENE_CHOOSE_LEVEL) << device;
    // With nothing open, Escape walks back only on Android.
    bool android = std::string(device) == "KFTT" || std::string(device) == "Nook";
    EXPECT_EQ(e().input().key("back", "up"), android) << device;
    settle(800);
    EXPECT_EQ(sm().currentSceneName(), android ? scenes::SCENE_START : scenes::SCENE_CHOOSE_LEVEL) << device;
  }
}

// A language read from the right: a locale folder with the game's English words and one
// language marked right to left (the pictures still come from the game's assets).
TEST_F(MenuTest, InALanguageReadFromTheRightTheMenuComesFromTheRightOnALeftSwipeAndReadsFromTheRight) {
  namespace fs = std::filesystem;
  fs::path loc = fs::path(dir) / "locale";
  fs::create_directories(loc / "lang" / "rt");
  fs::create_symlink(fs::path(TALLYFRUIT_SOURCE_ASSETS) / "strings.json", loc / "strings.json");
  std::ofstream(loc / "lang" / "languages.json")
      << R"({"languages":[{"code":"en","name":"English"},{"code":"rt","name":"RTL","dir":"rtl"}]})";
  std::ofstream(loc / "lang" / "rt" / "strings.json") << R"({"strings":{}})";
  eng::locale().init(loc.string());
  auto use = [&](const char* code) {
    ASSERT_TRUE(eng::locale().set(code));
    tf::eventManager().dispatchEvent(tf::events::LANGUAGE_CHANGED, {{"lang", code}});
    settle();
  };
  use("rt");
  const double W = e().contentWidth(), kW = tf::SlideoutMenu::kWidth;
  EXPECT_FALSE(menu().isShown());
  EXPECT_DOUBLE_EQ(menu().group()->x, kW);
  // A swipe to the right leaves it shut; one to the left pulls it in.
  drag(100, 800, 300, 800, 200);
  settle(800);
  EXPECT_FALSE(menu().isShown());
  drag(600, 800, 400, 800, 200);
  EXPECT_EQ(count("swipe left"), 1);
  settle(800);
  ASSERT_TRUE(menu().isShown());
  EXPECT_DOUBLE_EQ(menu().group()->x, 0);
  // The panel stands at the right edge; each row's icon is at the right, its words left of it
  // ending at the same place whatever their length.
  double rightEnd = -1;
  for (const auto& entry : menu().entries()) {
    auto title = entry.title->contentBounds(), icon = entry.icon->contentBounds(),
         row = entry.touchArea->contentBounds();
    EXPECT_GT(icon.xMin, title.xMax) << entry.item.title;
    EXPECT_GE(title.xMin, row.xMin) << entry.item.title;
    EXPECT_NEAR(row.xMax, W, 1);
    if (rightEnd < 0) rightEnd = title.xMax;
    EXPECT_NEAR(title.xMax, rightEnd, 0.5) << entry.item.title;
  }
  // The sound switch reads from the right: "on" first, its button right of its word.
  auto radio = menu().soundRadio();
  ASSERT_TRUE(radio);
  EXPECT_GT(radio->first.label->contentBounds().xMin, radio->second.label->contentBounds().xMax);
  EXPECT_GT(radio->first.imageOn->contentBounds().xMin, radio->first.label->contentBounds().xMax);
  EXPECT_GT(radio->second.imageOn->contentBounds().xMin, W - kW);
  // A drag to the right beside the panel pulls it along and closes it.
  auto& in = e().input();
  in.touch(eng::TouchPhase::Began, 100, 500);
  in.touch(eng::TouchPhase::Moved, 200, 500);
  in.touch(eng::TouchPhase::Moved, 250, 500);
  EXPECT_DOUBLE_EQ(menu().group()->x, 150);
  in.touch(eng::TouchPhase::Moved, 50, 500);  // back past the start: it stays where it was pulled
  EXPECT_DOUBLE_EQ(menu().group()->x, 150);
  in.touch(eng::TouchPhase::Ended, 50, 500);
  settle(800);
  EXPECT_FALSE(menu().isShown());
  EXPECT_DOUBLE_EQ(menu().group()->x, kW);
  // Back in English it is the left-hand menu again.
  use("en");
  EXPECT_DOUBLE_EQ(menu().group()->x, -kW);
  open();
  const auto& first = menu().entries().front();
  EXPECT_LT(first.icon->contentBounds().xMax, first.title->contentBounds().xMin);
  EXPECT_NEAR(first.touchArea->contentBounds().xMin, 0, 1);
  eng::locale().init(TALLYFRUIT_SOURCE_ASSETS);
}

}  // namespace
