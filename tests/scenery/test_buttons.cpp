/*
 * Sends touches through the engine's input to buttons, the menu button and the radio pair, and
 * checks their images, layout and callbacks. A press swaps the button's image; a release on the
 * button plays the click and then calls the given function. Clicks are counted by an observer on
 * the shared sound player, so no audio has to be heard. Widgets are put on the stage before they
 * are touched.
 */
#include "data/uiButtonsData.hpp"
#include "modules/app/events.hpp"
#include "modules/app/sound.hpp"
#include "modules/scenery/uiAppControls.hpp"
#include "modules/scenery/uiButtons.hpp"
#include "sceneryFixture.hpp"

namespace tfscenery {
namespace {

using eng::TouchPhase;

class ButtonsTest : public SceneryTest {
 protected:
  // The base set-up runs first to give a fresh engine and record; then the count is zeroed and the
  // observer set. Other sounds are ignored.
  void SetUp() override {
    SceneryTest::SetUp();
    clicks = 0;
    tf::sound().setPlayObserver([this](const std::string& key, const std::string&, double) {
      if (key == "soundButtonClick") ++clicks;
    });
  }
  // The observer holds a pointer to this test object, and the sound player outlives it, so it must
  // be taken off before the object goes.
  void TearDown() override { tf::sound().setPlayObserver(nullptr); }
  void touch(TouchPhase phase, double x, double y) { eng::engine().input().touch(phase, x, y); }
  int clicks = 0;
};

TEST_F(ButtonsTest, EveryTableKeyMakesAButtonOfItsSizeWithBothImages) {
  const auto& table = tf::uiButtonsData().buttons;
  EXPECT_EQ(table.size(), 19u);
  for (const auto& [key, size] : table) {
    auto b = tf::uiButtons().get(key);
    ASSERT_TRUE(b->defaultImage) << key;
    // The key is the image path without its ending: "images/uiButtons/btnReplay" gives
    // btnReplay.png and btnReplayOver.png in that folder.
    EXPECT_EQ(b->defaultImage->path(), key + ".png");
    EXPECT_EQ(b->overImage->path(), key + "Over.png");
    EXPECT_DOUBLE_EQ(b->width(), size.width) << key;
    EXPECT_DOUBLE_EQ(b->height(), size.height) << key;
    EXPECT_DOUBLE_EQ(b->overImage->width(), size.width) << key;
    EXPECT_FALSE(b->isPressed());
  }
  auto resume = tf::uiButtonsData().find("images/sceneReset/resume");
  ASSERT_TRUE(resume);
  EXPECT_DOUBLE_EQ(resume->width, 243);
}

TEST_F(ButtonsTest, APressThatEndsOnTheButtonClicksThenActs) {
  struct Case {
    const char* what;
    bool sound;
    bool withFn;
    bool endOnButton;
    int clicks, calls;
  };
  const Case cases[] = {
      {"released on it", true, true, true, 1, 1},
      {"released on it, no function", true, false, true, 1, 0},
      {"sound off", false, true, true, 0, 1},
      {"slid off and released elsewhere", true, true, false, 0, 0},
  };
  for (const Case& c : cases) {
    // Called again by hand so that each case starts with no clicks and an empty stage of its own.
    // It must come before isSound is set, because it rebuilds the record with sound on.
    SetUp();
    tf::databox().record()["isSound"] = c.sound;
    int calls = 0;
    int clicksWhenCalled = -1;
    std::function<void()> fn;
    // Notes the click count at the moment of the call, which shows the order of sound and action.
    // Without a function, fn stays empty and the button must still click.
    if (c.withFn) fn = [&] { ++calls; clicksWhenCalled = clicks; };
    auto b = tf::uiButtons().get("images/uiButtons/btnReplay", fn);
    stage()->insert(b);
    b->x = 100;
    b->y = 200;
    touch(TouchPhase::Began, 150, 230);
    EXPECT_TRUE(b->isPressed()) << c.what;
    EXPECT_FALSE(b->defaultImage->isVisible) << c.what;
    // The button starts at x 100. 360 is 260 units in and still on it; 500 is past its right edge,
    // so the press is dropped during the move, before the finger lifts.
    double endX = c.endOnButton ? 360 : 500;
    touch(TouchPhase::Moved, endX, 230);
    EXPECT_EQ(b->isPressed(), c.endOnButton) << c.what;
    touch(TouchPhase::Ended, endX, 230);
    EXPECT_FALSE(b->isPressed()) << c.what;
    EXPECT_TRUE(b->defaultImage->isVisible) << c.what;
    EXPECT_EQ(clicks, c.clicks) << c.what;
    EXPECT_EQ(calls, c.calls) << c.what;
    if (c.calls && c.sound) {
      EXPECT_EQ(clicksWhenCalled, 1) << c.what << ": the click comes first";
    }
    b->clean();
  }
}

TEST_F(ButtonsTest, TheButtonConsumesItsTouchesAndAPressStartedElsewhereDoesNothing) {
  int calls = 0, below = 0, runtime = 0;
  // A full-screen rectangle behind the button that would take any touch the button let through.
  // The button is inserted later, so it lies in front, and it stays at the origin, so 10, 10 hits
  // both.
  auto under = eng::newRect(stage(), 0, 0, 768, 1024);
  under->addTouchListener([&](const eng::TouchEvent&) { ++below; return true; });
  eng::engine().input().addRuntimeTouchListener([&](const eng::TouchEvent&) { ++runtime; });
  auto b = tf::uiButtons().get("images/uiButtons/btnSubmit", [&] { ++calls; });
  stage()->insert(b);
  tap(10, 10);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(below, 0);
  EXPECT_EQ(runtime, 0);
  // Finger down elsewhere, lifted on the button: not a press of the button.
  under->removeTouchListener();
  touch(TouchPhase::Began, 600, 600);
  touch(TouchPhase::Ended, 10, 10);
  EXPECT_EQ(calls, 1);
  // A cancelled press restores the image and does nothing.
  touch(TouchPhase::Began, 10, 10);
  touch(TouchPhase::Cancelled, 10, 10);
  EXPECT_FALSE(b->isPressed());
  EXPECT_EQ(calls, 1);
  // A cleaned button no longer answers.
  b->clean();
  b->clean();
  tap(10, 10);
  EXPECT_EQ(calls, 1);
}

TEST_F(ButtonsTest, AKeyOutsideTheTableGivesAnInertButton) {
  auto b = tf::uiButtons().get("images/uiButtons/btnNope", [] { FAIL() << "must not act"; });
  // The result is an empty group and not null, so a caller can insert and clean it like any other
  // button.
  ASSERT_TRUE(b);
  EXPECT_EQ(b->numChildren(), 0u);
  stage()->insert(b);
  tap(1, 1);
  b->clean();
}

TEST_F(ButtonsTest, MenuButtonSitsTopRightAndTogglesTheMenu) {
  struct Case {
    const char* device;
    double y;
  };
  for (const Case& c : {Case{"iPad", 14}, Case{"iPhoneTall", 34}, Case{"KFTT", 34}}) {
    // Restarting empties the bus, so the listener has to be added after it.
    start(c.device);
    int toggles = 0;
    nlohmann::json data;
    tf::eventManager().addEventListener(tf::events::SLIDEOUT_MENU_TOGGLE, [&](const tf::Event& e) {
      ++toggles;
      data = e.data;
    });
    auto b = tf::uiAppControls().getBtnHamburger();
    stage()->insert(b);
    // A margin of 30 and the button's width of 61 from the right edge: 768 - 30 - 61 = 677 on the
    // iPad.
    EXPECT_DOUBLE_EQ(b->x, eng::engine().contentWidth() - 30 - 61) << c.device;
    EXPECT_DOUBLE_EQ(b->y, c.y) << c.device;
    EXPECT_DOUBLE_EQ(b->width(), 61);
    tap(b->x + 30, b->y + 30);
    EXPECT_EQ(toggles, 1) << c.device;
    // data began as null, so this shows that the event carried an empty object.
    EXPECT_EQ(data, nlohmann::json::object()) << c.device;
    b->clean();

    int own = 0;
    auto custom = tf::uiAppControls().getBtnHamburger([&] { ++own; });
    stage()->insert(custom);
    tap(custom->x + 30, custom->y + 30);
    EXPECT_EQ(own, 1);
    EXPECT_EQ(toggles, 1) << "the caller's function replaces the toggle";
    custom->clean();
  }
}

// The callback keeps a reference to got, so the vector must outlive the pair.
tf::RadioOptions soundRadio(std::vector<std::string>& got) {
  tf::RadioOptions o;
  o.radioButtonImageOnPath = "images/slideoutMenu/radiobuttonIsOn.png";
  o.radioButtonImageOffPath = "images/slideoutMenu/radiobuttonIsOff.png";
  o.radioButtonWidth = o.radioButtonHeight = 29;
  o.textFirst = "on";
  o.textSecond = "off";
  o.radioButtonGroupHeight = 80;
  o.secondButtonOffset = 100;
  o.textOffset = 10;
  o.deviceOffsetYFont = 6;
  o.selected = "second";
  o.callback = [&got](const std::string& name) { got.push_back(name); };
  return o;
}

TEST_F(ButtonsTest, RadioPairLaysOutTwoRowsAndReportsTapsWithoutChangingItself) {
  std::vector<std::string> got;
  auto pair = tf::uiAppControls().getTwoRadioButtons(soundRadio(got));
  stage()->insert(pair);
  pair->x = 240;
  pair->y = 80;
  EXPECT_EQ(pair->selectedName(), "second");
  EXPECT_FALSE(pair->first.imageOn->isVisible);
  EXPECT_TRUE(pair->first.imageOff->isVisible);
  EXPECT_TRUE(pair->second.imageOn->isVisible);
  EXPECT_DOUBLE_EQ(pair->second.row->x, 100);
  // The image's width of 29 plus the text offset of 10.
  EXPECT_DOUBLE_EQ(pair->first.label->x, 39);
  EXPECT_EQ(pair->first.label->text(), "on");
  EXPECT_EQ(pair->second.label->text(), "off");
  // Vertically centred in the 80-unit row; the simulator adds no shift.
  auto img = pair->first.imageOn->contentBounds();
  // The pair's y of 80 plus half of the 80-unit row.
  EXPECT_DOUBLE_EQ((img.yMin + img.yMax) / 2, 80 + 40);
  auto lbl = pair->first.label->contentBounds();
  EXPECT_NEAR((lbl.yMin + lbl.yMax) / 2, 80 + 40, 1e-9);

  // The whole row answers, also well right of the small image.
  tap(240 + 90, 80 + 75);
  tap(240 + 100 + 5, 80 + 5);
  tap(240 + 100 + 5, 80 + 5);  // the selected one again
  EXPECT_EQ(got, (std::vector<std::string>{"first", "second", "second"}));
  EXPECT_EQ(pair->selectedName(), "second");  // only toggleButton changes the display
  pair->toggleButton("first");
  EXPECT_TRUE(pair->first.imageOn->isVisible);
  EXPECT_FALSE(pair->first.imageOff->isVisible);
  EXPECT_FALSE(pair->second.imageOn->isVisible);
  EXPECT_TRUE(pair->second.imageOff->isVisible);
  pair->toggleButton("neither");  // logged, nothing changes
  EXPECT_EQ(pair->selectedName(), "first");
  pair->clean();
  pair->clean();
  tap(240 + 5, 80 + 5);
  // The tap after cleaning adds no fourth name.
  EXPECT_EQ(got.size(), 3u);
}

TEST_F(ButtonsTest, RadioLabelsSitLowerOnDevices) {
  // Set before the pair is built, because the labels get their positions then. Off the simulator
  // deviceOffsetYFont is added to the label's y, 40 + 6 = 46, while the images stay at 40.
  eng::engine().system().isSimulator = false;
  std::vector<std::string> got;
  auto pair = tf::uiAppControls().getTwoRadioButtons(soundRadio(got));
  EXPECT_DOUBLE_EQ(pair->first.label->y, 40 + 6);
  EXPECT_DOUBLE_EQ(pair->second.label->y, 40 + 6);
  EXPECT_DOUBLE_EQ(pair->first.imageOn->y, 40);
  pair->clean();
}

}  // namespace
}  // namespace tfscenery
