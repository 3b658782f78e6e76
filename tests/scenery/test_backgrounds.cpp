/*
 * Builds the level, start and chooser backgrounds and reads back their child order, image paths,
 * bounds and anchors. The level comes from the record, so a test sets it first and then asks for
 * the background. Tests of movement put the group on the stage, advance the clock and read scale
 * or rotation at known times. The scheduler's counts of tweens and frame callbacks are shared by
 * everything alive in the engine, so they are compared with a count taken beforehand, and
 * backgrounds are cleaned once they have been checked.
 */
#include <cmath>
#include <set>

#include "libs/gameUtils.hpp"
#include "modules/app/scenes.hpp"
#include "modules/scenery/uiBackground.hpp"
#include "sceneryFixture.hpp"

namespace tfscenery {
namespace {

using tf::scenes::SCENE_INSTRUCTIONS;
using tf::scenes::SCENE_LEVEL;

// Lists direct children only, in child order, which is back to front. Images inside a child group
// are left out, so the clouds and scenery groups add nothing when a whole background is listed.
// The kind check must come before the cast, because a child may be a group.
std::vector<std::string> imagePaths(const eng::GroupPtr& g) {
  std::vector<std::string> out;
  for (auto& c : g->children())
    if (c->kind() == eng::ObjectKind::Image) out.push_back(static_cast<eng::Image&>(*c).path());
  return out;
}

bool hasPath(const std::vector<std::string>& paths, const std::string& p) {
  return std::find(paths.begin(), paths.end(), p) != paths.end();
}

class BackgroundTest : public SceneryTest {};

TEST_F(BackgroundTest, LevelBackgroundsUseTheirOwnSkyAndTheirGround) {
  struct Case {
    int level;
    std::string groundFolder;  // base.png comes from here
    std::string treeFolder;
  };
  // The sky follows the level number, but ground and tree may come from different folders: level 6
  // stands on level 4's ground with its own tree, and level 7 on level 2's ground with its own
  // tree.
  const Case cases[] = {{1, "level1", "level1"}, {2, "level2", "level2"}, {3, "level3", "level3"},
                        {4, "level4", "level4"}, {5, "level5", "level5"}, {6, "level4", "level6"},
                        {7, "level2", "level7"}, {8, "level8", "level8"}};
  for (const Case& c : cases) {
    setLevel(c.level);
    for (const std::string scene : {SCENE_LEVEL, SCENE_INSTRUCTIONS}) {
      auto bg = tf::uiBackground().getSceneLevelBackground(scene, tf::CloudsOptions{});
      const std::string what = "level " + std::to_string(c.level) + " " + scene;
      // Stops the test here on a wrong count, since the next lines index children 0 to 2.
      ASSERT_EQ(bg->numChildren(), 3u) << what;
      EXPECT_EQ(bg->child(0), bg->gradient) << what;
      EXPECT_EQ(bg->child(1), bg->clouds) << what;
      EXPECT_EQ(bg->child(2), bg->scenery) << what;
      EXPECT_EQ(bg->gradient->path(), "images/levels/level" + std::to_string(c.level) + "/background.png") << what;
      auto paths = imagePaths(bg->scenery);
      EXPECT_TRUE(hasPath(paths, "images/levels/" + c.groundFolder + "/base.png")) << what;
      // The instructions scene shows the same sky and ground as the level scene but has no tree,
      // so both tree images must be absent from it.
      bool withTree = scene == SCENE_LEVEL;
      EXPECT_EQ(bg->scenery->hasTree(), withTree) << what;
      EXPECT_EQ(hasPath(paths, "images/levels/" + c.treeFolder + "/treeTrunk.png"), withTree) << what;
      EXPECT_EQ(hasPath(paths, "images/levels/" + c.treeFolder + "/treeTopGlow.png"), withTree) << what;
      if (withTree) {
        // At rest the plain top shows and the glow is hidden; animateTreeTop swaps the two.
        EXPECT_TRUE(bg->scenery->treeTop->isVisible) << what;
        EXPECT_FALSE(bg->scenery->glow->isVisible) << what;
      }
      bg->clean();
    }
  }
}

TEST_F(BackgroundTest, PartsSitWhereTheLayoutPutsThem) {
  // iPad: content 768 x 1024, so design y d is content y d - 171.
  const double off = tf::gameUtils().getY(0);
  // Half the difference between the content height and 1366: (1024 - 1366) / 2 = -171. The bounds
  // below are in design units and get this offset added, so the base's top at 1085 is expected at
  // 914.
  ASSERT_DOUBLE_EQ(off, -171);
  setLevel(1);
  auto bg = tf::uiBackground().getSceneLevelBackground(SCENE_LEVEL, tf::CloudsOptions{});
  auto& s = *bg->scenery;
  // Gives null when no direct child has that path, so the loop asserts the result before using it.
  auto find = [&](const std::string& file) -> eng::ObjectPtr {
    for (auto& c : s.children())
      if (c->kind() == eng::ObjectKind::Image && static_cast<eng::Image&>(*c).path() == file) return c;
    return nullptr;
  };
  struct Case {
    std::string file;
    double left, top, right, bottom;
  };
  // Where left and right are written as a sum, the first number is the centre and the second half
  // the width: the tree top spans 387 - 251 = 136 to 387 + 251 = 638. Top and glow share one box,
  // so swapping them does not make the tree jump.
  const Case cases[] = {
      {"images/levels/level1/base.png", 0, 1085, 768, 1368},
      {"images/levels/level1/treeTop.png", 387 - 251, 550, 387 + 251, 984},
      {"images/levels/level1/treeTopGlow.png", 387 - 251, 550, 387 + 251, 984},
      // Anchored at its foot, yet its top edge is at 810.
      {"images/levels/level1/treeTrunk.png", 387 - 101, 810, 387 + 101, 1194},
      {"images/levels/level1/frontGrass.png", 190, 1149, 595, 1202},
      {"images/levels/level1/flower1.png", 70 - 32, 1003, 70 + 32, 1078},
  };
  for (const Case& c : cases) {
    auto o = find(c.file);
    ASSERT_TRUE(o) << c.file;
    auto b = o->contentBounds();
    EXPECT_NEAR(b.xMin, c.left, 1e-6) << c.file;
    EXPECT_NEAR(b.xMax, c.right, 1e-6) << c.file;
    EXPECT_NEAR(b.yMin, c.top + off, 1e-6) << c.file;
    EXPECT_NEAR(b.yMax, c.bottom + off, 1e-6) << c.file;
  }
  EXPECT_DOUBLE_EQ(s.glow->anchorX, 0.5);
  EXPECT_DOUBLE_EQ(s.glow->anchorY, 0.5);  // the pulse grows about the centre
  EXPECT_DOUBLE_EQ(find("images/levels/level1/treeTrunk.png")->anchorY, 1);
  // Back to front: the trunk of level 1 in front of its top, level 3's behind.
  auto order = imagePaths(bg->scenery);
  // Child order is drawing order, so a smaller index lies further back.
  auto pos = [&](const std::vector<std::string>& v, const std::string& p) {
    return std::find(v.begin(), v.end(), p) - v.begin();
  };
  EXPECT_LT(pos(order, "images/levels/level1/treeTop.png"), pos(order, "images/levels/level1/treeTrunk.png"));
  EXPECT_EQ(order.back(), "images/levels/level1/frontGrass.png");
  bg->clean();
  setLevel(3);
  // The level is read while the background is built, so the change to level 3 shows only in a new
  // one.
  bg = tf::uiBackground().getSceneLevelBackground(SCENE_LEVEL, tf::CloudsOptions{});
  order = imagePaths(bg->scenery);
  EXPECT_GT(pos(order, "images/levels/level3/treeTop.png"), pos(order, "images/levels/level3/treeTrunk.png"));
  bg->clean();
  // The sky is centred on the content area.
  bg = tf::uiBackground().getSceneLevelBackground(SCENE_LEVEL, tf::CloudsOptions{});
  EXPECT_DOUBLE_EQ(bg->gradient->x, 0);
  EXPECT_DOUBLE_EQ(bg->gradient->y, std::round((1024.0 - 1366) / 2));
  bg->clean();
}

// Glow scale at the given times for level `level`.
std::vector<std::pair<double, double>> pulse(int level, const std::vector<double>& times) {
  tf::databox().record()["currentLevelId"] = level;
  auto bg = tf::uiBackground().getSceneLevelBackground(SCENE_LEVEL, tf::CloudsOptions{});
  eng::engine().stage()->insert(bg);
  // The start time is read right after the pulse begins, so the given times count from its first
  // moment.
  bg->animateTreeTop();
  double t0 = eng::engine().now();
  std::vector<std::pair<double, double>> out;
  for (double t : times) {
    // Advances only by what is left to the next time: from 200 to 400 it moves 200 ms. The times
    // must therefore be in rising order.
    eng::engine().advance(t0 + t - eng::engine().now());
    out.emplace_back(bg->scenery->glow->xScale, bg->scenery->glow->yScale);
  }
  // The last sample is at 3000 ms, 900 ms after the pulse ended, and the glow is still the one on
  // show: the plain top does not come back by itself.
  EXPECT_TRUE(bg->scenery->glow->isVisible);
  EXPECT_FALSE(bg->scenery->treeTop->isVisible);
  bg->clean();
  return out;
}

TEST_F(BackgroundTest, TreeTopGlowPulsesFor2100MsAndLevel8DipsOnlyToOne) {
  const std::vector<double> times{0, 200, 400, 600, 800, 1200, 1250, 1300, 1700, 2100, 3000};
  struct Case {
    int level;
    std::vector<std::pair<double, double>> expected;
  };
  // Level 1 grows to 1.2 by 400 ms, dips to 0.95 by 800, grows to 1.35 by 1200, holds until 1300
  // and is back at 1 by 2100. Samples between these are midpoints: at 600 ms (1.2 + 0.95) / 2 =
  // 1.075, and at 1700 ms (1.35 + 1) / 2 = 1.175. Level 8 dips to 1 instead, so its 600 ms value
  // is (1.2 + 1) / 2 = 1.1.
  const Case cases[] = {
      {1, {{1, 1}, {1.1, 1.075}, {1.2, 1.15}, {1.075, 1.025}, {0.95, 0.9}, {1.35, 1.22},
           {1.35, 1.22}, {1.35, 1.22}, {1.175, 1.11}, {1, 1}, {1, 1}}},
      {8, {{1, 1}, {1.1, 1.075}, {1.2, 1.15}, {1.1, 1.075}, {1, 1}, {1.35, 1.22},
           {1.35, 1.22}, {1.35, 1.22}, {1.175, 1.11}, {1, 1}, {1, 1}}},
  };
  for (const Case& c : cases) {
    auto got = pulse(c.level, times);
    for (size_t i = 0; i < times.size(); ++i) {
      EXPECT_NEAR(got[i].first, c.expected[i].first, 1e-9) << "level " << c.level << " t " << times[i];
      EXPECT_NEAR(got[i].second, c.expected[i].second, 1e-9) << "level " << c.level << " t " << times[i];
    }
  }
  // Holds only if clean also ended whatever else the two backgrounds had running.
  EXPECT_EQ(eng::engine().scheduler().liveTweens(), 0u);
}

TEST_F(BackgroundTest, WithoutATreeThePulseDoesNothing) {
  auto& sched = eng::engine().scheduler();
  auto bg = tf::uiBackground().getSceneLevelBackground(SCENE_INSTRUCTIONS, tf::CloudsOptions{});
  stage()->insert(bg);
  // Counted after the background is built, because building may start tweens of its own; a rise
  // from here on could come only from the pulse.
  size_t tweens = sched.liveTweens();
  bg->animateTreeTop();
  EXPECT_EQ(sched.liveTweens(), tweens);
  EXPECT_FALSE(bg->scenery->glow);
  EXPECT_FALSE(bg->scenery->treeTop);
  bg->clean();
  auto start = tf::uiBackground().getSceneStartBackground();
  // Two different ways to lack a tree: the start screen has scenery without one, while the chooser
  // has no scenery at all. The pulse must cope with both.
  auto chooser = tf::uiBackground().getSceneBackgroundChooseLevel();
  tweens = sched.liveTweens();  // the start screen's flowers sway
  start->animateTreeTop();
  chooser->animateTreeTop();
  EXPECT_EQ(sched.liveTweens(), tweens);
  start->clean();
  chooser->clean();
}

TEST_F(BackgroundTest, CleanStopsEverythingItStartedAndNothingElse) {
  auto& sched = eng::engine().scheduler();
  // Someone else's tween under the same tag must survive.
  auto other = eng::newRect(stage(), 0, 0, 10, 10);
  eng::TweenParams p;
  p.to = {{eng::Prop::X, 100}};
  // Long enough to outlast the test, which runs 8 * 30 + 2 * 5 + 5 = 255 frames, or 4250 ms. If
  // this tween ended on its own, the counts below would be off by one.
  p.time = 10000;
  p.tag = "treeAnim";
  sched.tweenTo(other, p);
  // The baseline includes the foreign tween, so both a leftover of the background and a tween
  // stopped by mistake change the count.
  const size_t tweens = sched.liveTweens(), frameCbs = sched.liveFrameCallbacks();
  const long objects = eng::liveDisplayObjects();
  for (int level = 1; level <= 8; ++level) {
    setLevel(level);
    auto bg = tf::uiBackground().getSceneLevelBackground(SCENE_LEVEL, tf::CloudsOptions{});
    stage()->insert(bg);
    bg->animateTreeTop();
    // 500 ms is well inside the 2100 ms pulse, so clean has to interrupt it.
    frames(30);
    EXPECT_GT(sched.liveTweens(), tweens);
    bg->clean();
    // A second clean must change nothing.
    bg->clean();
    EXPECT_TRUE(bg->isRemoved());
    EXPECT_EQ(sched.liveTweens(), tweens) << "level " << level;
    EXPECT_EQ(sched.liveFrameCallbacks(), frameCbs) << "level " << level;
  }
  for (auto make : {&tf::UiBackground::getSceneStartBackground, &tf::UiBackground::getSceneBackgroundChooseLevel}) {
    auto bg = (tf::uiBackground().*make)();
    stage()->insert(bg);
    frames(5);
    bg->clean();
    EXPECT_EQ(sched.liveTweens(), tweens);
    EXPECT_EQ(sched.liveFrameCallbacks(), frameCbs);
  }
  // The backgrounds' local pointers are gone by now, so the count is back at its start only if
  // nothing else still holds a cleaned object.
  EXPECT_EQ(eng::liveDisplayObjects(), objects);
  frames(5);
  EXPECT_GT(other->x, 0);
}

TEST_F(BackgroundTest, AnUnusableLevelIdFallsBackToLevelOne) {
  // 0 and 9 lie just outside the levels 1 to 8, "3" is text and the last is null. Text is not
  // converted, so "3" gives level 1 and not level 3.
  for (const nlohmann::json& id : {nlohmann::json(0), nlohmann::json(9), nlohmann::json("3"), nlohmann::json()}) {
    setLevel(id);
    auto bg = tf::uiBackground().getSceneLevelBackground(SCENE_LEVEL, tf::CloudsOptions{});
    EXPECT_EQ(bg->gradient->path(), "images/levels/level1/background.png") << id.dump();
    EXPECT_TRUE(hasPath(imagePaths(bg->scenery), "images/levels/level1/treeTop.png")) << id.dump();
    bg->clean();
  }
}

TEST_F(BackgroundTest, StartAndChooserBackgrounds) {
  for (const char* dev : {"iPad", "iPhoneTall"}) {
    // Restarted for each device because the footer hangs from the bottom of the content area and
    // the header's height goes through getY.
    start(dev);
    const double ch = eng::engine().contentHeight();
    auto bg = tf::uiBackground().getSceneStartBackground();
    EXPECT_EQ(bg->gradient->path(), "images/sceneStart/backgroundGradient.png");
    EXPECT_EQ(bg->clouds->clouds.size(), 15u);
    auto paths = imagePaths(bg);
    // Four paths for six children: clouds and scenery are groups, so they do not appear here.
    const std::vector<std::string> expected{"images/sceneStart/backgroundGradient.png",
                                            "images/sceneStart/baloonTop.png",
                                            "images/sceneStart/header.png",
                                            "images/sceneStart/footer.png"};
    EXPECT_EQ(paths, expected) << dev;
    ASSERT_EQ(bg->numChildren(), 6u);
    EXPECT_EQ(bg->child(4), bg->scenery);  // footer in front of the scenery
    auto footer = bg->child(5);
    // On the iPad this is 1024 - 50 = 974, and the x below is (768 - 392) / 2 = 188, which centres
    // a width of 392.
    EXPECT_DOUBLE_EQ(footer->y, ch - 50) << dev;
    EXPECT_DOUBLE_EQ(footer->x, (768 - 392) / 2) << dev;
    auto header = bg->child(3);
    EXPECT_DOUBLE_EQ(header->x, 65) << dev;
    EXPECT_DOUBLE_EQ(header->y, tf::gameUtils().getY(240)) << dev;
    auto scenery = imagePaths(bg->scenery);
    EXPECT_EQ(scenery.size(), 5u);
    EXPECT_EQ(bg->scenery->flowers.size(), 2u);
    EXPECT_FALSE(bg->scenery->hasTree());
    // This tree is a plain image of the scenery; hasTree is false because there is no top and glow
    // to pulse.
    EXPECT_EQ(scenery[3], "images/sceneStart/tree.png");
    bg->clean();

    auto chooser = tf::uiBackground().getSceneBackgroundChooseLevel();
    EXPECT_EQ(chooser->gradient->path(), "images/sceneStart/backgroundGradient.png");
    EXPECT_EQ(chooser->numChildren(), 2u);
    EXPECT_FALSE(chooser->scenery);
    EXPECT_EQ(chooser->clouds->clouds.size(), 9u);
    // No cloud starts above design y 200, which is 200 - 171 = 29 on the iPad.
    for (auto& c : chooser->clouds->clouds) EXPECT_GE(c.startY, tf::gameUtils().getY(200));
    chooser->clean();
  }
}

TEST_F(BackgroundTest, FlowersSwayAboutTheirFoot) {
  setLevel(2);
  auto bg = tf::uiBackground().getSceneLevelBackground(SCENE_INSTRUCTIONS, tf::CloudsOptions{});
  stage()->insert(bg);
  ASSERT_EQ(bg->scenery->flowers.size(), 2u);
  auto f = bg->scenery->flowers.front();
  EXPECT_DOUBLE_EQ(f->anchorX, 0.5);
  // The turning point lies a tenth of the height above the bottom edge.
  EXPECT_DOUBLE_EQ(f->anchorY, 0.9);
  // Each swing starts on the frame after the last one ended: allow a frame's turn (0.12 deg).
  eng::engine().advance(1500);
  // A swing covers 20 degrees in 3000 ms, so 1500 ms is half of it, and one 60 Hz frame is about
  // 0.11 degrees.
  EXPECT_NEAR(f->rotation, 10, 0.12);
  eng::engine().advance(1500);
  EXPECT_NEAR(f->rotation, 20, 0.12);
  eng::engine().advance(3000);
  EXPECT_NEAR(f->rotation, 0, 0.12);
  eng::engine().advance(1500);
  // By 7500 ms two swings have ended, at 3000 and 6000, and each may have cost a frame: 2 * 0.11 =
  // 0.22, hence the wider tolerance.
  EXPECT_NEAR(f->rotation, 10, 0.25);
  bg->clean();
  EXPECT_TRUE(f->isRemoved());
}

TEST_F(BackgroundTest, DimmingRectangleCoversTheContentArea) {
  for (const char* dev : {"iPad", "KFTT"}) {
    start(dev);
    auto g = eng::newGroup();
    // Without options the rectangle is black with alpha 0.8. It is added to the given group, which
    // need not be on the stage for its bounds to be read.
    auto dim = tf::uiBackground().getWholeScreenRect(g);
    EXPECT_EQ(g->child(0), dim);
    auto b = dim->contentBounds();
    EXPECT_DOUBLE_EQ(b.xMin, 0);
    EXPECT_DOUBLE_EQ(b.yMin, 0);
    EXPECT_DOUBLE_EQ(b.xMax, eng::engine().contentWidth()) << dev;
    EXPECT_DOUBLE_EQ(b.yMax, eng::engine().contentHeight()) << dev;
    EXPECT_FLOAT_EQ(dim->fill.r + dim->fill.g + dim->fill.b, 0);
    EXPECT_DOUBLE_EQ(dim->alpha, 0.8);
    tf::WholeScreenRectOptions o;
    // Colours are given as 0 to 255 and stored as 0 to 1: 51 / 255 = 0.2.
    o.color = tf::Rgb{255, 0, 51};
    o.alpha = 0.5;
    auto red = tf::uiBackground().getWholeScreenRect(g, o);
    EXPECT_FLOAT_EQ(red->fill.r, 1);
    EXPECT_FLOAT_EQ(red->fill.b, 0.2f);
    EXPECT_DOUBLE_EQ(red->alpha, 0.5);
  }
}

}  // namespace
}  // namespace tfscenery
