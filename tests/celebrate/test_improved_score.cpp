// The improved-score story: its timeline, the balloon's rocking, the character of the level,
// the birds' directions and bands, and cleaning at any moment.
#include "celebrateFixture.hpp"

#include "libs/gameUtils.hpp"
#include "modules/celebrate/screenImprovedScore.hpp"

namespace {

using tf::ImprovedScoreScreen;

class ImprovedScore : public tfcelebrate::CelebrateTest {
 protected:
  std::shared_ptr<ImprovedScoreScreen> show(int levelId) {
    auto s = tf::screenImprovedScore().getScreen(levelId);
    eng::engine().stage()->insert(s);
    return s;
  }
};

TEST_F(ImprovedScore, StoryEndsOnceAt9500WithTheBalloonBackUpright) {
  auto s = show(4);
  const double ch = eng::engine().contentHeight(), cw = eng::engine().contentWidth();
  EXPECT_DOUBLE_EQ(s->background->y, ch - 1800);
  EXPECT_DOUBLE_EQ(s->baloonGroup->y, ch - 630);
  EXPECT_DOUBLE_EQ(s->character->y, 1800 - 300 - 40);
  EXPECT_EQ(s->character->sequence(), "walking");
  advance(300);
  double t0 = now();
  s->play();
  EXPECT_TRUE(played("improvedScore"));
  advance(1499);
  EXPECT_EQ(s->character->parent(), s->background);
  advance(2);  // boarded
  EXPECT_EQ(s->character->parent(), s->baloonGroup);
  EXPECT_EQ(s->baloonGroup->child(0), s->character);  // behind the balloon picture
  EXPECT_EQ(s->character->sequence(), "waving");
  EXPECT_DOUBLE_EQ(s->character->x, 0);
  EXPECT_DOUBLE_EQ(s->character->y, 600 - 179 - 20);
  // The rocking: -7, 7, -7, then level, one second each.
  struct Rock {
    double at, angle;
  };
  for (Rock r : {Rock{2500, -7}, Rock{3500, 7}, Rock{4500, -7}, Rock{5500, 0}}) {
    advance(t0 + r.at - now());
    EXPECT_NEAR(s->baloonGroup->rotation, r.angle, 0.2) << r.at;
  }
  advance(t0 + 5900 - now());
  EXPECT_NEAR(s->baloonGroup->rotation, 0, 1e-9);  // level before it leaves
  advance(t0 + 6001 - now());
  EXPECT_DOUBLE_EQ(s->background->y, 0);
  EXPECT_TRUE(played("score_improved_way_to_go"));
  EXPECT_NEAR(s->baloonGroup->y, ch, 1e-9);  // waits below the screen until 6500
  EXPECT_DOUBLE_EQ(s->smallBaloons->riseSpeed, 5.5);
  advance(t0 + 8600 - now());
  EXPECT_NEAR(s->baloonGroup->y, tf::gameUtils().getY(500), 1e-6);
  EXPECT_NEAR(s->baloonGroup->x, cw / 2, 1e-9);
  EXPECT_DOUBLE_EQ(s->text->alpha, 1);
  advance(t0 + 9499 - now());
  EXPECT_TRUE(times(tf::events::LEVELENDANIMATION_COMPLETED).empty());
  advance(5000);
  ASSERT_EQ(times(tf::events::LEVELENDANIMATION_COMPLETED).size(), 1u);
  EXPECT_NEAR(times(tf::events::LEVELENDANIMATION_COMPLETED)[0] - t0, 9500, 1e-6);
  EXPECT_DOUBLE_EQ(s->text->alpha, 0);
  // The scene keeps moving until it is cleaned.
  double y = s->smallBaloons->baloons[0]->y;
  advance(100);
  EXPECT_LT(s->smallBaloons->baloons[0]->y, y);
  s->clean();
  s->clean();
  s->removeSelf();
  expectNothingLeft();
}

TEST_F(ImprovedScore, CharacterIsTheLevelsOwn) {
  for (int level : {1, 6}) {
    auto s = show(level);
    EXPECT_NE(s->character->sheet()->imagePath.find("spriteLevel" + std::to_string(level) + "/"), std::string::npos);
    s->clean();
    s->removeSelf();
  }
}

TEST_F(ImprovedScore, BirdsAlternateSidesInTheirBands) {
  auto s = show(2);
  ASSERT_EQ(s->birds.size(), 9u);
  const double cw = eng::engine().contentWidth();
  for (size_t i = 0; i < 9; ++i) {
    SCOPED_TRACE(i + 1);
    const auto& b = s->birds[i];
    bool odd = (i + 1) % 2 == 1;
    EXPECT_EQ(b.fromRight, odd);
    // Mirrored when coming from the right.
    EXPECT_EQ(b.sprite->xScale < 0, odd);
    EXPECT_DOUBLE_EQ(std::abs(b.sprite->xScale), b.sprite->yScale);
    EXPECT_GE(b.scale, 0.5);
    EXPECT_LT(b.scale, 1.0);
    double right = b.fromRight ? b.startX : b.endX, left = b.fromRight ? b.endX : b.startX;
    EXPECT_GE(right, cw + 150 + 30);
    EXPECT_LT(right, cw + 150 + 70);
    EXPECT_LE(left, -150 - 30);
    EXPECT_GT(left, -150 - 70);
    EXPECT_GE(b.sprite->y, i * 1600.0 / 9);
    EXPECT_LT(b.sprite->y, (i + 1) * 1600.0 / 9);
    EXPECT_GE(b.flightMs, 2000);
    EXPECT_LE(b.flightMs, 5000);
    EXPECT_EQ(b.flightMs, std::round(b.flightMs));
    EXPECT_LT(b.delayMs, 4000);
  }
  // With 1024 units of content, the three top bands fly wholly above the visible area.
  for (size_t i = 0; i < 3; ++i)
    EXPECT_LT(s->birdsGroup->y + s->birds[i].sprite->y + 150, 0);
  advance(9100);  // the longest flight ends before 9000 ms: every bird has landed and gone
  EXPECT_EQ(s->birdsGroup->numChildren(), 0u);
  s->clean();
  s->removeSelf();
}

TEST_F(ImprovedScore, CleanAtAnyMomentSendsNothing) {
  for (double at : {-1.0, 700.0, 3000.0, 7000.0, 9400.0}) {
    SCOPED_TRACE(at);
    log.clear();
    auto s = show(3);
    if (at >= 0) {
      s->play();
      advance(at);
    }
    s->clean();
    s->removeSelf();
    advance(12000);
    EXPECT_TRUE(log.empty());
    expectNothingLeft();
  }
}

}  // namespace
