/*
 * Fills a band of sky with drifting clouds. getClouds divides the band into cloud-sized cells left
 * of the screen, takes some at random and makes an image for each, then registers a per-frame
 * callback that runs move. A cloud that reaches wrapX jumps back to its start cell and crosses
 * again. The callback holds the group weakly, so it does not keep the group alive.
 */
#include "modules/scenery/clouds.hpp"

#include <cmath>

#include "engine/engine.hpp"
#include "libs/gameUtils.hpp"
#include "libs/tableUtils.hpp"

namespace tf {

namespace {

struct Cell {
  double x, y, size;
};

}  // namespace

CloudsGroupPtr Clouds::getClouds(const CloudOptions& options) {
  const double yMin = options.yMin.value_or(100);
  const double yMax = options.yMax.value_or(1100);
  // A negative count must become 0 here, because the cast to size_t below would make it huge.
  const int numClouds = std::max(0, options.numClouds.value_or(9));
  const CloudImageData image = options.cloudImageData.value_or(CloudImageData{});
  std::vector<Rgb> tints = options.tints.value_or(std::vector<Rgb>{{255, 255, 255}});
  // The pick below runs from 0 to size - 1, so the list needs at least one tint.
  if (tints.empty()) tints.push_back({255, 255, 255});

  auto group = std::make_shared<CloudsGroup>();
  const double w = image.width, h = image.height;
  // Both sizes are divisors below; the group returned here is empty and has no frame callback.
  if (w <= 0 || h <= 0) {
    eng::logError("clouds::getClouds cloud picture without size: " + image.src);
    return group;
  }
  const double contentWidth = eng::engine().contentWidth();
  TableUtils& rnd = tableUtils();

  // A grid of cells left of the screen; a band narrower than one cloud has no rows.
  const int columns = static_cast<int>(std::ceil(contentWidth / w));
  // The default band of 1000 holds 13 rows of 72; content 768 wide takes 6 columns of 132, so
  // wrapX is 792.
  const int rows = yMax - yMin >= h ? static_cast<int>(std::floor((yMax - yMin) / h)) : 0;
  group->columns = columns;
  group->rows = rows;
  group->wrapX = columns * w;
  std::vector<Cell> cells;
  cells.reserve(static_cast<size_t>(columns) * static_cast<size_t>(rows));
  for (int c = 1; c <= columns; ++c) {
    for (int r = 1; r <= rows; ++r) {
      double r1 = rnd.random01(), r2 = rnd.random01(), r3 = rnd.random01();
      // Each cloud is shifted up to 25 sideways and up to 50 down, and scaled between 0.7 and 1,
      // so the grid does not show.
      cells.push_back({(c - 1) * w - contentWidth - w + (50 * r1 - 25),
                       gameUtils().getY((r - 1) * h + yMin + 50 * r2), 1 - 0.3 * r3});
    }
  }

  size_t count = std::min(cells.size(), static_cast<size_t>(numClouds));
  for (const Cell& cell : rnd.getRandomItems(count, cells)) {
    CloudRecord cloud;
    cloud.image = eng::newImage(group, image.src, w, h);
    cloud.image->setAnchor(0, 0);
    cloud.speed = 0.9 - 0.2 * rnd.random01();
    cloud.startX = cell.x;
    cloud.startY = cell.y;
    cloud.image->xScale = cloud.image->yScale = cell.size;
    colorUtils().setRgbColor(cloud.image, tints[static_cast<size_t>(rnd.randomInt(0, static_cast<long long>(tints.size()) - 1))]);
    // Start one screen further right, so the first view already has clouds across it.
    cloud.image->x = cell.x + contentWidth;
    cloud.image->y = cell.y;
    group->clouds.push_back(std::move(cloud));
  }

  std::weak_ptr<CloudsGroup> weak = group;
  group->frame_ = eng::engine().scheduler().onFrame(
      [weak](double) {
        if (auto g = weak.lock()) g->move();
      },
      group);
  return group;
}

void CloudsGroup::move() {
  for (CloudRecord& cloud : clouds) {
    cloud.image->x += cloud.speed;
    if (cloud.image->x >= wrapX) {
      // Back to the cell itself, without the one-screen head start of the first round.
      cloud.image->x = cloud.startX;
      cloud.image->y = cloud.startY;
    }
  }
}

void CloudsGroup::clean() {
  if (frame_) {
    eng::engine().scheduler().removeFrame(frame_);
    frame_ = 0;
  }
  clouds.clear();
  removeAll();
  removeSelf();
}

Clouds& clouds() {
  static Clouds m;
  return m;
}

}  // namespace tf
