// Renders question screens with their fruits on the headless engine and saves a picture
// of each, for a person to look at (build folder, play_<screen>_<device>.png).
#include <filesystem>

#include "engine/display.hpp"
#include "levelScreens/levelScreens.hpp"
#include "libs/tableUtils.hpp"
#include "modules/play/uiAnswerObject.hpp"
#include "modules/play/uiLevels.hpp"
#include "playFixture.hpp"

using tfplay::json;

namespace {

// Each Shot is one picture: a question screen by name and the device it is drawn for. The test
// starts the engine for that device, layers sky, tree top, fruits and question screen on the
// stage, moves on to the second question and captures the result. The few assertions catch a blank
// picture or faded fruits; judging the look is left to the person.
struct Shot {
  const char* screen;
  const char* device;
};

class PlayScreenshot : public tfplay::PlayTest, public ::testing::WithParamInterface<Shot> {};

}  // namespace

TEST_P(PlayScreenshot, ScreenWithCloudsAndFruits) {
  const Shot shot = GetParam();
  eng::Engine::initForTests(shot.device);
  eng::setQuiet(true);
  tf::eventManager().clear();
  setSound(false);
  tf::tableUtils().seed(3);
  auto screen = tf::levelScreen(shot.screen);
  ASSERT_TRUE(screen);
  int lv = screen->levelNumber();
  level(lv)["screens"][std::to_string(screen->screenNumber())] = json{{"currentQuestionId", 1}};

  auto stage = eng::engine().stage();
  std::string dir = "images/levels/level" + std::to_string(lv) + "/";
  auto sky = eng::newImage(stage, dir + "background.png", 768, 1366);
  sky->setAnchor(0, 0);
  // Centres the 1366 high art on the device: a content height of 1024 would give -171, cutting the
  // same amount from top and bottom.
  sky->y = (eng::engine().contentHeight() - 1366) / 2;
  auto top = eng::newImage(stage, dir + "treeTop.png", 503, 426);
  top->setAnchor(0.5, 0);
  top->x = 380;
  top->y = (eng::engine().contentHeight() - 1366) / 2 + 552;
  auto play = eng::newGroup(stage);
  auto fruits = tf::addAnswerObjects(lv, play);
  play->insert(screen);
  screen->create();
  screen->showQuestion();
  screen->nextQuestion();  // two clouds lit, the first one idle again
  // Lets the cloud transitions finish, so that the picture does not show them halfway.
  eng::engine().advance(1200);

  std::string path = std::string(TALLYFRUIT_TEST_BINARY_DIR) + "/play_" + shot.screen + "_" + shot.device + ".png";
  ASSERT_TRUE(eng::engine().capture(path));
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
  for (auto& f : fruits) EXPECT_DOUBLE_EQ(f->alpha, 1);
  screen->clean();
  for (auto& f : fruits) f->clean();
}

INSTANTIATE_TEST_SUITE_P(Screens, PlayScreenshot,
                         ::testing::Values(Shot{"level4ScreenB", "iPad"}, Shot{"level1ScreenC", "iPad"},
                                           Shot{"level1ScreenA", "iPad"}, Shot{"level7ScreenB", "iPhoneTall"}),
                         [](const auto& info) {
                           // Test names may hold letters, digits and underscores, so the two parts
                           // join as level4ScreenB_iPad.
                           return std::string(info.param.screen) + "_" + info.param.device;
                         });
