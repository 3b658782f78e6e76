#pragma once
// The question screens by name (the 24 of the game, one per row of the screens' table), each
// made once per run on first use.
#include <string>
#include <vector>

#include "levelScreens/questionScreen.hpp"

namespace tf {

// The screen of the row named `name` ("level4ScreenB"), or nullptr for any other name.
QuestionScreenPtr levelScreen(const std::string& name);
// The rows' names, by level and then letter.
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
