/*
 * Makes the two-star screen from the shared table, through one stateless instance.
 */
#include "modules/celebrate/screenGoodWork.hpp"

namespace tf {

std::shared_ptr<CelebrationScreen> ScreenGoodWork::getScreen() { return makeCelebrationScreen("goodWork"); }

ScreenGoodWork& screenGoodWork() {
  static ScreenGoodWork m;
  return m;
}

}  // namespace tf
