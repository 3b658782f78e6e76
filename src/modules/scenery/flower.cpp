/*
 * Places a flower image and sways it with one tween after another, each starting the next when it
 * completes, until the flower is removed or its tweens are cancelled.
 */
#include "modules/scenery/flower.hpp"

#include "engine/engine.hpp"
#include "libs/gameUtils.hpp"

namespace tf {

std::shared_ptr<Flower> addFlower(const eng::GroupPtr& target, const FlowerRecord& record) {
  auto flower = std::make_shared<Flower>(record.path, record.width, record.height);
  flower->setAnchor(0.5, 0.9);
  flower->x = record.x;
  // Top edge at the design y, whatever the anchor.
  flower->y = gameUtils().getY(record.offsetTop) + record.height * 0.9;
  flower->rotation = 0;
  if (target) target->insert(flower);
  flower->animate();
  return flower;
}

void Flower::animate() {
  if (isRemoved()) return;
  eng::TweenParams p;
  // At exactly 20 the next swing goes to 0; from any other angle it goes to 20.
  p.to = {{eng::Prop::Rotation, rotation != 20 ? 20.0 : 0.0}};
  p.time = 3000;
  // A weak handle, so this callback does not itself keep the flower alive.
  std::weak_ptr<DisplayObject> self = shared_from_this();
  p.onComplete = [self] {
    if (auto f = std::static_pointer_cast<Flower>(self.lock())) f->animate();
  };
  eng::engine().scheduler().tweenTo(shared_from_this(), std::move(p));
}

void Flower::clean() {
  eng::engine().scheduler().cancelObject(this);
  removeSelf();
}

}  // namespace tf
