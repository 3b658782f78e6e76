#pragma once
// A swaying flower of the scenery.
#include <memory>
#include <string>

#include "engine/display.hpp"

namespace tf {

struct FlowerRecord {
  std::string path;
  double width = 0, height = 0;
  double x = 0;          // content x of the centre line
  double offsetTop = 0;  // design y of the top edge
};

// A flower that sways 0 -> 20 -> 0 degrees about a point near its foot, without end.
class Flower : public eng::Image {
 public:
  Flower(const std::string& path, double w, double h) : eng::Image(path, w, h) {}
  void animate();
  void clean();
};

std::shared_ptr<Flower> addFlower(const eng::GroupPtr& target, const FlowerRecord& record);

}  // namespace tf
