#pragma once
// The result screen of a level with one to three wrong answers.
#include "modules/celebrate/resultScreen.hpp"

namespace tf {

class ScreenGoodWork {
 public:
  static constexpr double kFinishMs = 5000;  // completion at 6200 ms
  std::shared_ptr<CelebrationScreen> getScreen();
};

ScreenGoodWork& screenGoodWork();

}  // namespace tf
