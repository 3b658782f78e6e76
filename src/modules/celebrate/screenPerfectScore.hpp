#pragma once
// The result screen of a level played without a wrong answer: the "perfectScore" row of the result
// screens' table (resultScreen).
#include "modules/celebrate/resultScreen.hpp"

namespace tf {

class ScreenPerfectScore {
 public:
  std::shared_ptr<CelebrationScreen> getScreen();
};

ScreenPerfectScore& screenPerfectScore();

}  // namespace tf
