#pragma once
// Clouds drifting slowly from left to right across a band of the sky.
#include <optional>
#include <string>
#include <vector>

#include "data/levelsData.hpp"
#include "engine/display.hpp"
#include "engine/scheduler.hpp"
#include "libs/colorUtils.hpp"

namespace tf {

struct CloudImageData {
  std::string src = "images/clouds/cloud.png";
  double width = 132, height = 72;
};

// Every field is optional; an unset one takes its default.
struct CloudOptions {
  std::optional<double> yMin;                     // top of the band, design y (100)
  std::optional<double> yMax;                     // bottom of the band, design y (1100)
  std::optional<int> numClouds;                   // clouds wanted (9)
  std::optional<CloudImageData> cloudImageData;   // picture for this call only
  std::optional<std::vector<Rgb>> tints;          // one picked per cloud (white)

  CloudOptions() = default;
  // The level table's cloud options.
  CloudOptions(const CloudsOptions& level) : yMin(level.yMin) {}
};

struct CloudRecord {
  std::shared_ptr<eng::Image> image;
  double startX = 0, startY = 0;  // its cell, left of the screen (content coordinates)
  double speed = 0;               // content units per frame
};

class CloudsGroup : public eng::Group {
 public:
  // Stops the drift and removes the clouds; safe to call more than once.
  void clean();
  // One frame of drift (the per-frame callback).
  void move();

  std::vector<CloudRecord> clouds;
  double wrapX = 0;  // columns x cloud width: a cloud at or past it is off the right edge
  int columns = 0, rows = 0;

 private:
  friend class Clouds;
  eng::FrameId frame_ = 0;
};

using CloudsGroupPtr = std::shared_ptr<CloudsGroup>;

class Clouds {
 public:
  // The clouds, already drifting.
  CloudsGroupPtr getClouds(const CloudOptions& options = {});
};

Clouds& clouds();

}  // namespace tf
