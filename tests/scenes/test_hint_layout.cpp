// Where a hint stands on every device: inside the screen under the header, clear of the
// fruits and of the question it helps with, and large enough to read.
#include "engine/system.hpp"
#include "levelScreens/questionScreen.hpp"
#include "modules/app/scenes.hpp"
#include "modules/play/uiAnswerObject.hpp"
#include "scenes/scene_level.hpp"
#include "scenesFixture.hpp"

using nlohmann::json;

namespace {

using Box = eng::DisplayObject::Box;

bool overlap(const Box& a, const Box& b) {
  return a.xMin < b.xMax && b.xMin < a.xMax && a.yMin < b.yMax && b.yMin < a.yMax;
}

std::string str(const Box& b) {
  return "[" + std::to_string(static_cast<int>(b.xMin)) + ", " + std::to_string(static_cast<int>(b.yMin)) + " - " +
         std::to_string(static_cast<int>(b.xMax)) + ", " + std::to_string(static_cast<int>(b.yMax)) + "]";
}

// What shows the question's words or numbers on this screen.
std::vector<Box> questionWords(tf::QuestionScreen& s) {
  std::vector<Box> out;
  if (auto* c = dynamic_cast<tf::CloudScreen*>(&s)) {
    for (auto& cloud : c->clouds())
      if (cloud->text && !cloud->text->text().empty()) out.push_back(cloud->text->contentBounds());
  } else if (auto* b = dynamic_cast<tf::BeforeAfterScreen*>(&s)) {
    for (auto& cloud : b->clouds())
      if (cloud->text && !cloud->text->text().empty()) out.push_back(cloud->text->contentBounds());
    for (auto& img : {b->imageQuestionBefore, b->imageQuestionAfter})
      if (img && img->isVisible) out.push_back(img->contentBounds());
  } else if (auto* f = dynamic_cast<tf::FillInScreen*>(&s)) {
    if (f->display()) out.push_back(f->display()->sentence->contentBounds());
    if (f->instruction) out.push_back(f->instruction->contentBounds());
  }
  return out;
}

class HintLayout : public tfscenes::ScenesTest {};

}  // namespace

TEST_F(HintLayout, EveryScreenOnEveryDeviceKeepsTheHintClearOfFruitsAndQuestion) {
  for (const auto& profile : eng::deviceProfiles()) {
    double smallest = 10;
    std::string smallestAt;
    for (int level = 1; level <= 8; ++level) {
      boot(profile.name, json{{"grownups", {{"hints", true}}}, {"currentLevelId", level}});
      go(tf::scenes::SCENE_LEVEL);
      settle(1500);
      auto& scene = tf::sceneLevel();
      ASSERT_TRUE(scene.level) << profile.name << " level " << level;
      for (int screen = 1; screen <= 3; ++screen) {
        const std::string where = profile.name + " level " + std::to_string(level) + " screen " + std::to_string(screen);
        auto& screens = scene.level->screens;
        if (screen > 1) {
          screens[static_cast<size_t>(screen - 2)]->clean();
          tf::databox().record()["levels"][std::to_string(level)]["currentScreenId"] = screen;
          scene.level->showScreen();
          settle(900);
        }
        // Every question place of the screen: left, middle and right cloud.
        for (int question = 1; question <= 3; ++question) {
          tf::QuestionScreen& s = *screens[static_cast<size_t>(screen - 1)];
          if (question > 1) {
            if (s.screenName().back() == 'C' && level != 2 && level != 4 && level != 6) break;  // fill-in: one question
            s.nextQuestion();  // as after a right answer: the last question's cloud empties
            settle(900);
          }
          s.showHint();
          settle(400);
          ASSERT_TRUE(s.hint()) << where;
          // A panel's own box is that of its rim's two rectangles (the corner discs' letter
          // boxes reach further than they draw); the counting screen's plates as they are.
          bool panel = s.hint()->parent().get() == &s;
          Box h = s.hint()->contentBounds();
          if (panel) {
            Box a = s.hint()->child(0)->contentBounds(), b = s.hint()->child(1)->contentBounds();
            h = {std::min(a.xMin, b.xMin), std::min(a.yMin, b.yMin), std::max(a.xMax, b.xMax), std::max(a.yMax, b.yMax)};
          }
          std::string at = where + " question " + std::to_string(question) + ": hint " + str(h);
          EXPECT_GE(h.xMin, 0) << at;
          EXPECT_LE(h.xMax, e().contentWidth()) << at;
          EXPECT_GE(h.yMin, 80) << at << " runs into the header";
          for (auto& f : scene.answerObjects) EXPECT_FALSE(overlap(h, f->image->contentBounds())) << at << " covers a fruit";
          for (const Box& w : questionWords(s)) EXPECT_FALSE(overlap(h, w)) << at << " covers the question " << str(w);
          if (panel && s.hint()->xScale < smallest) {
            smallest = s.hint()->xScale;
            smallestAt = at;
          }
        }
      }
    }
    // Drawn at no less than this, the smallest number on a hint is about 15 units high.
    EXPECT_GE(smallest, 0.6) << smallestAt;
  }
}
