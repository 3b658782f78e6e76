/*
 * Makes the three-star screen from the shared table, through one stateless instance.
 */
#include "modules/celebrate/screenPerfectScore.hpp"

namespace tf {

std::shared_ptr<CelebrationScreen> ScreenPerfectScore::getScreen() { return makeCelebrationScreen("perfectScore"); }

ScreenPerfectScore& screenPerfectScore() {
  static ScreenPerfectScore m;
  return m;
}

}  // namespace tf
