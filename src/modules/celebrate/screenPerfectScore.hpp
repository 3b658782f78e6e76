#pragma once
// The result screen of a level played without a wrong answer.
#include "modules/celebrate/resultScreen.hpp"

namespace tf {

class ScreenPerfectScore {
 public:
  static constexpr double kFinishMs = 6000;  // completion at 7200 ms
  std::shared_ptr<CelebrationScreen> getScreen();
};

ScreenPerfectScore& screenPerfectScore();

}  // namespace tf
