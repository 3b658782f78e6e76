#pragma once
// The result screen of a level with one to three wrong answers: the "goodWork" row of the result
// screens' table (resultScreen).
#include "modules/celebrate/resultScreen.hpp"

namespace tf {

class ScreenGoodWork {
 public:
  std::shared_ptr<CelebrationScreen> getScreen();
};

ScreenGoodWork& screenGoodWork();

}  // namespace tf
