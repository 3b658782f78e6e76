/*
 * Makes the one-star screen with the bee from the shared table, through one stateless instance.
 */
#include "modules/celebrate/screenNeedsWork.hpp"

namespace tf {

std::shared_ptr<ScreenNeedsWork> ScreenNeedsWorkModule::getScreen() { return makeCelebrationScreen("needsWork"); }

ScreenNeedsWorkModule& screenNeedsWork() {
  static ScreenNeedsWorkModule m;
  return m;
}

}  // namespace tf
