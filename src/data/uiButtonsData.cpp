/*
 * Holds a fixed table of button sizes and looks them up by exact key, giving a copy of the size or
 * nothing.
 */
#include "data/uiButtonsData.hpp"

namespace tf {

// The key must match to the letter: "images/uiButtons/btnOk" gives 160 by 73, while the same path
// with ".png" added finds nothing.
std::optional<ButtonSize> UiButtonsData::find(const std::string& key) const {
  auto it = buttons.find(key);
  if (it == buttons.end()) return std::nullopt;
  return it->second;
}

const UiButtonsData& uiButtonsData() {
  // Built on the first call and kept until the program ends, so references to it stay valid
  // between calls.
  static const UiButtonsData data{{
      {"images/uiButtons/btnReplay", {273, 73}},
      {"images/uiButtons/btnNextSmaller", {218, 73}},
      {"images/uiButtons/btnNextInstructions", {137, 47}},
      {"images/uiButtons/btnSubmit", {218, 73}},
      {"images/uiButtons/btnHamburger", {61, 60}},
      {"images/uiButtons/btnClose", {64, 64}},
      {"images/uiButtons/btnOk", {160, 73}},
      {"images/sceneReset/startNewGame", {383, 73}},
      {"images/sceneReset/resume", {243, 73}},
      {"images/sceneRating/rateNow", {243, 73}},
      {"images/sceneRating/later", {197, 73}},
      {"images/sceneRating/noThanks", {263, 73}},
      {"images/sceneGrownups/btnCsv", {300, 66}},
      {"images/sceneGrownups/btnStartOver", {300, 66}},
      {"images/sceneGrownups/btnUndo", {300, 66}},
      {"images/sceneGrownups/btnSettings", {300, 66}},
      {"images/sceneGrownups/btnProgress", {300, 66}},
      {"images/sceneGrownups/btnCancel", {240, 73}},
      {"images/sceneGrownups/btnDone", {218, 73}},
  }};
  return data;
}

}  // namespace tf
