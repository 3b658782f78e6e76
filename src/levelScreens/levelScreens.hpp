#pragma once
// The 24 question screens by name, each made once per run on first use.
#include <string>
#include <vector>

#include "levelScreens/questionScreen.hpp"

namespace tf {

// The screen named "level<N>Screen<A|B|C>", or nullptr for any other name.
QuestionScreenPtr levelScreen(const std::string& name);
const std::vector<std::string>& levelScreenNames();

QuestionScreenPtr level1ScreenA();
QuestionScreenPtr level1ScreenB();
QuestionScreenPtr level1ScreenC();
QuestionScreenPtr level2ScreenA();
QuestionScreenPtr level2ScreenB();
QuestionScreenPtr level2ScreenC();
QuestionScreenPtr level3ScreenA();
QuestionScreenPtr level3ScreenB();
QuestionScreenPtr level3ScreenC();
QuestionScreenPtr level4ScreenA();
QuestionScreenPtr level4ScreenB();
QuestionScreenPtr level4ScreenC();
QuestionScreenPtr level5ScreenA();
QuestionScreenPtr level5ScreenB();
QuestionScreenPtr level5ScreenC();
QuestionScreenPtr level6ScreenA();
QuestionScreenPtr level6ScreenB();
QuestionScreenPtr level6ScreenC();
QuestionScreenPtr level7ScreenA();
QuestionScreenPtr level7ScreenB();
QuestionScreenPtr level7ScreenC();
QuestionScreenPtr level8ScreenA();
QuestionScreenPtr level8ScreenB();
QuestionScreenPtr level8ScreenC();

}  // namespace tf
