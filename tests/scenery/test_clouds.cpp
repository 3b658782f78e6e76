/*
 * Checks the drifting cloud groups that getClouds builds: how many cells and clouds a band yields,
 * where the clouds start, how they move and wrap, which picture and tints they get, and how
 * clean() ends them. Each test asks for a group, reads its public cloud records and images, and
 * cleans it before finishing. Where motion matters, the group goes on the stage and the fixture
 * advances frames.
 */
#include <cmath>
#include <set>

#include "libs/gameUtils.hpp"
#include "modules/scenery/clouds.hpp"
#include "sceneryFixture.hpp"

namespace tfscenery {
namespace {

using tf::CloudOptions;

CloudOptions band(double yMin, double yMax, int num) {
  CloudOptions o;
  o.yMin = yMin;
  o.yMax = yMax;
  o.numClouds = num;
  return o;
}

class CloudsTest : public SceneryTest {};

TEST_F(CloudsTest, CountsFollowTheBandAndTheWish) {
  struct Case {
    const char* what;
    CloudOptions options;
    int columns, rows;
    size_t clouds;
  };
  CloudOptions level;  // the level table's options: yMin 500 only
  level.yMin = 500;
  // Columns cover the screen width, rounded up: 768 / 132 gives 6. Rows are the whole 72-unit
  // cells that fit between yMin and yMax: 420 to 1100 gives 680 / 72, so 9. The cloud count is the
  // wish capped by the cells, so 50 wished in 6 x 2 cells gives 12, and a band without a full row
  // gives none.
  const Case cases[] = {
      {"defaults", CloudOptions{}, 6, 13, 9},
      {"level scene", level, 6, 8, 9},
      {"start screen", band(0, 1100, 15), 6, 15, 15},
      {"instructions", band(420, 1100, 10), 6, 9, 10},
      {"more wished than cells", band(0, 200, 50), 6, 2, 12},
      {"band narrower than a cloud", band(500, 560, 9), 6, 0, 0},
      {"upside-down band", band(900, 500, 9), 6, 0, 0},
  };
  for (const Case& c : cases) {
    auto g = tf::clouds().getClouds(c.options);
    EXPECT_EQ(g->columns, c.columns) << c.what;
    EXPECT_EQ(g->rows, c.rows) << c.what;
    EXPECT_EQ(g->clouds.size(), c.clouds) << c.what;
    EXPECT_EQ(g->numChildren(), c.clouds) << c.what;
    g->clean();
  }
}

TEST_F(CloudsTest, CloudsStartSpreadOverTheScreenWithinTheirCells) {
  // The wish equals the 6 x 8 cells of this band, so a cell used twice would leave another one
  // empty.
  auto g = tf::clouds().getClouds(band(500, 1100, 48));
  ASSERT_EQ(g->clouds.size(), 48u);  // every cell used once
  const double cw = eng::engine().contentWidth();
  std::set<std::pair<int, int>> cells;
  for (auto& c : g->clouds) {
    EXPECT_GT(c.speed, 0.7);
    EXPECT_LE(c.speed, 0.9);
    EXPECT_GT(c.image->xScale, 0.7);
    EXPECT_LE(c.image->xScale, 1.0);
    EXPECT_DOUBLE_EQ(c.image->xScale, c.image->yScale);
    EXPECT_DOUBLE_EQ(c.image->x, c.startX + cw);
    EXPECT_DOUBLE_EQ(c.image->y, c.startY);
    // Cell (column, row) from the start, allowing for the +-25 / +50 jitter (0-based).
    int col = static_cast<int>(std::floor((c.startX + cw + 132 + 25) / 132));
    // The vertical jitter only adds, up to 50, which is less than the 72-unit row, so rounding
    // down still finds the cell without an offset.
    int row = static_cast<int>(std::floor((c.startY - tf::gameUtils().getY(500)) / 72));
    EXPECT_GE(col, 0);
    EXPECT_LT(col, 6);
    EXPECT_GE(row, 0);
    EXPECT_LT(row, 8);
    EXPECT_EQ(c.image->path(), "images/clouds/cloud.png");
    cells.insert({col, row});
  }
  // The set drops duplicates, so 48 entries mean that no two clouds share a cell.
  EXPECT_EQ(cells.size(), 48u);
  g->clean();
}

TEST_F(CloudsTest, ACloudLeavesWhollyOnTheRightAndComesBackAtItsOwnCell) {
  auto g = tf::clouds().getClouds(band(500, 1100, 9));
  stage()->insert(g);
  const double cw = eng::engine().contentWidth();
  auto& first = g->clouds.front();
  // Copied because `first` refers to the live record, and the values are compared again after the
  // wrap.
  const double startX = first.startX, startY = first.startY, speed = first.speed;
  double before = first.image->x;
  frames(1);
  EXPECT_NEAR(first.image->x, before + speed, 1e-9);

  // Watch the first cloud until it wraps.
  double maxX = first.image->x;
  bool wrapped = false;
  // Above 0.7 units a frame, 5000 frames cover more than 3500 units, ample for crossing the screen
  // once; the limit stops the loop if no wrap comes.
  for (int i = 0; i < 5000 && !wrapped; ++i) {
    frames(1);
    if (first.image->x < maxX) {
      wrapped = true;
    } else {
      maxX = first.image->x;
    }
  }
  ASSERT_TRUE(wrapped);
  // maxX is the last position seen before the jump back, so one more step must have reached the
  // edge.
  EXPECT_GE(maxX + speed, cw);  // its left edge was past the right edge
  EXPECT_DOUBLE_EQ(first.image->x, startX);
  EXPECT_DOUBLE_EQ(first.image->y, startY);
  EXPECT_LT(first.image->x + 132, 26);  // back left of the screen (at most the jitter in view)
  g->clean();
}

TEST_F(CloudsTest, PictureAndTintsFromTheOptionsServeOneCallOnly) {
  CloudOptions improved = band(450, 1500, 15);
  improved.cloudImageData = tf::CloudImageData{"images/levels/screenImprovedScore/cloud.png", 90, 48};
  const std::vector<tf::Rgb> tints{{255, 255, 255}, {202, 235, 248}, {226, 244, 253}};
  improved.tints = tints;
  auto g = tf::clouds().getClouds(improved);
  ASSERT_EQ(g->clouds.size(), 15u);
  EXPECT_EQ(g->columns, 9);  // ceil(768 / 90)
  for (auto& c : g->clouds) {
    EXPECT_EQ(c.image->path(), "images/levels/screenImprovedScore/cloud.png");
    EXPECT_DOUBLE_EQ(c.image->width(), 90);
    bool known = false;
    for (auto& t : tints) {
      eng::Color col = tf::ColorUtils::toColor(t);
      // One matching tint is enough; the channels are compared with a tolerance because they are
      // converted to floating point.
      known = known || (std::abs(c.image->tint.r - col.r) < 1e-6 && std::abs(c.image->tint.g - col.g) < 1e-6 &&
                        std::abs(c.image->tint.b - col.b) < 1e-6);
    }
    EXPECT_TRUE(known);
  }
  g->clean();
  // Asks without a picture or tints, so anything kept from the call before would show up here.
  auto next = tf::clouds().getClouds(CloudOptions(tf::CloudsOptions{}));
  ASSERT_FALSE(next->clouds.empty());
  for (auto& c : next->clouds) {
    EXPECT_EQ(c.image->path(), "images/clouds/cloud.png");
    EXPECT_DOUBLE_EQ(c.image->width(), 132);
  }
  next->clean();
}

TEST_F(CloudsTest, CleanStopsTheDriftAndCanBeRepeated) {
  auto& sched = eng::engine().scheduler();
  // Counted relative to this figure, as other callbacks may already be running.
  size_t framesBefore = sched.liveFrameCallbacks();
  auto g = tf::clouds().getClouds();
  stage()->insert(g);
  EXPECT_EQ(sched.liveFrameCallbacks(), framesBefore + 1);
  // Holds on to one picture so its position can still be read after the group has let go of its
  // children.
  auto cloud = g->clouds.front().image;
  g->clean();
  g->clean();
  EXPECT_EQ(sched.liveFrameCallbacks(), framesBefore);
  EXPECT_EQ(g->numChildren(), 0u);
  EXPECT_TRUE(g->isRemoved());
  double x = cloud->x;
  frames(10);
  EXPECT_DOUBLE_EQ(cloud->x, x);
}

}  // namespace
}  // namespace tfscenery
