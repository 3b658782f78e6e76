#pragma once
// The result screen of a level with more than three wrong answers: the "needsWork" row of the
// result screens' table (resultScreen), whose bee flies in and uncovers the title behind it.
#include "modules/celebrate/resultScreen.hpp"

namespace tf {

using ScreenNeedsWork = CelebrationScreen;

class ScreenNeedsWorkModule {
 public:
  std::shared_ptr<ScreenNeedsWork> getScreen();
};

ScreenNeedsWorkModule& screenNeedsWork();

}  // namespace tf
