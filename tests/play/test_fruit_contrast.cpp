// The answer fruits as a child sees them, measured from the drawn pixels of every question
// screen and of the practice round (glowing tree): each fruit's number reaches 4.5:1 against
// what lies right beside its glyphs, and each fruit's edge reaches 3:1 against the foliage or
// sky around it (WCAG contrast of non-text shapes). The brown trunk and branches are no foliage:
// a fruit hanging over them stands out by its own bright colour, so they are not measured.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/display.hpp"
#include "levelScreens/levelScreens.hpp"
#include "libs/tableUtils.hpp"
#include "modules/app/events.hpp"
#include "modules/play/uiAnswerObject.hpp"
#include "modules/play/uiLevels.hpp"
#include "modules/scenery/uiBackground.hpp"
#include "playFixture.hpp"
#include "support/contrast.hpp"

using tfplay::json;

namespace {

struct EdgeContrast {
  int samples = 0;
  double figure = 0;  // the contrast that 85 % of the edge reaches
};

// The frame with the fruit and without it: the pixels it changed are its silhouette. Across
// each point of the silhouette's edge, a pixel 2 px inside (the fruit's rim) is compared with
// one 3 px outside (what the fruit hangs on), unless that one belongs to `skip`. A short
// stretch (15 %) may fail: where a fruit crosses the tree's own dark outline line.
EdgeContrast measureEdge(eng::DisplayObject& fruit, eng::DisplayObject* skip) {
  EdgeContrast out;
  tftest::Frame with = tftest::grabFrame();
  std::vector<std::uint32_t> skipped;
  if (skip) {
    skip->isVisible = false;
    skipped = tftest::grabFrame().px;
    skip->isVisible = true;
  }
  fruit.isVisible = false;
  tftest::Frame without = tftest::grabFrame();
  fruit.isVisible = true;
  const int w = with.w, h = with.h;
  if (w == 0 || w != without.w || h != without.h) return out;
  std::vector<char> mask(static_cast<size_t>(w) * h, 0);
  for (size_t i = 0; i < mask.size(); ++i) {
    std::uint32_t a = with.px[i], b = without.px[i];
    int d = 0;
    for (int s : {16, 8, 0}) d += std::abs(static_cast<int>((a >> s) & 255) - static_cast<int>((b >> s) & 255));
    mask[i] = d > 6;
  }
  auto in = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && mask[static_cast<size_t>(y) * w + x]; };
  auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h; };
  std::vector<double> c;
  const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!in(x, y)) continue;
      for (int k = 0; k < 4; ++k) {
        // (x, y) is an edge pixel when its neighbour opposite the direction is outside.
        int nx = x - dx[k], ny = y - dy[k];
        if (!inside(nx, ny) || in(nx, ny)) continue;
        int ix = x + 2 * dx[k], iy = y + 2 * dy[k], ox = x - 3 * dx[k], oy = y - 3 * dy[k];
        if (!in(ix, iy) || !inside(ox, oy) || in(ox, oy)) continue;
        const size_t o = static_cast<size_t>(oy) * w + ox;
        if (skip && skipped.size() == with.px.size() && skipped[o] != with.px[o]) continue;
        c.push_back(tftest::contrastRatio(tftest::luminance(with.at(ix, iy)), tftest::luminance(with.at(ox, oy))));
      }
    }
  if (c.empty()) return out;
  std::sort(c.begin(), c.end());
  out.samples = static_cast<int>(c.size());
  out.figure = c[c.size() * 15 / 100];
  return out;
}

class FruitContrast : public tfplay::PlayTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void fresh() {
    freshGame(GetParam());
    setSound(false);
  }
  // The level's sky and scenery with its tree, as the level scene builds them.
  tf::SceneryGroupPtr scenery(int lv) {
    trunk_.reset();
    auto stage = eng::engine().stage();
    auto sky = eng::newImage(stage, "images/levels/level" + std::to_string(lv) + "/background.png", 768, 1366);
    sky->setAnchor(0, 0);
    sky->y = (eng::engine().contentHeight() - 1366) / 2;
    auto s = tf::buildScenery(tf::sceneryRow(lv), true);
    stage->insert(s);
    for (auto& c : s->children())
      if (auto img = std::dynamic_pointer_cast<eng::Image>(c); img && img->path().find("treeTrunk") != std::string::npos)
        trunk_ = img;
    EXPECT_TRUE(trunk_) << "level " << lv << " has no trunk";
    return s;
  }
  eng::ObjectPtr trunk_;
  // Every fruit's number and edge; `where` names the case in a failure.
  void expectReadable(const std::vector<tf::AnswerObjectPtr>& fruits, const std::string& where) {
    for (auto& f : fruits) {
      ASSERT_TRUE(f->isVisible && f->alpha > 0.99 && f->xScale > 0.99) << where << ": fruit not popped in";
      auto n = tftest::measureTextContrast(*f->number, 2, 4.5);
      EXPECT_GT(n.glyphs, 0) << where << " number '" << f->number->text() << "' not found on screen";
      EXPECT_GE(n.worst, 4.5) << where << " fruit " << f->fruitIndex << ":\n" << n.report;
      auto e = measureEdge(*f, trunk_.get());
      EXPECT_GT(e.samples, 100) << where << " fruit " << f->fruitIndex;
      EXPECT_GE(e.figure, 3.0) << where << " fruit " << f->fruitIndex << " edge against the tree";
    }
  }
};

}  // namespace

TEST_P(FruitContrast, NumbersAndEdgesReadOnAllQuestionScreens) {
  int screens = 0;
  for (const std::string& name : tf::levelScreenNames()) {
    fresh();
    tf::tableUtils().seed(11);
    auto screen = tf::levelScreen(name);
    ASSERT_TRUE(screen) << name;
    int lv = screen->levelNumber();
    level(lv)["screens"][std::to_string(screen->screenNumber())] = json{{"currentQuestionId", 1}};
    auto trees = scenery(lv);
    auto play = eng::newGroup(eng::engine().stage());
    auto fruits = tf::addAnswerObjects(lv, play);
    play->insert(screen);
    screen->create();
    screen->showQuestion();
    eng::engine().advance(1200);
    expectReadable(fruits, name);
    ++screens;
    screen->clean();
    for (auto& f : fruits) f->clean();
    trees->clean();
  }
  EXPECT_EQ(screens, 24);
}

TEST_P(FruitContrast, NumbersAndEdgesReadOnTheGlowingTreeOfThePracticeRound) {
  for (int lv = 1; lv <= 8; ++lv) {
    fresh();
    auto trees = scenery(lv);
    auto play = eng::newGroup(eng::engine().stage());
    auto fruits = tf::addAnswerObjects(lv, play);
    // The practice round follows the result screen, whose tree pulse leaves the glow on.
    trees->animateTreeTop();
    eng::engine().advance(2500);
    ASSERT_TRUE(trees->glow && trees->glow->isVisible);
    // Three-digit numbers are the widest a fruit carries.
    tf::eventManager().dispatchEvent(tf::events::QUESTION_SETVALUES,
                                     json{{"target", "practice"}, {"answers", {8, 108, 188}}, {"correctValue", 108}});
    eng::engine().advance(1200);
    expectReadable(fruits, "practice, level " + std::to_string(lv));
    for (auto& f : fruits) f->clean();
    trees->clean();
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, FruitContrast, ::testing::Values("iPad", "iPhoneTall"));
