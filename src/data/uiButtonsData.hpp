#pragma once
// Sizes of the game's image buttons, keyed by image path without extension.
#include <map>
#include <optional>
#include <string>

namespace tf {

struct ButtonSize {
  double width = 0, height = 0;
};

struct UiButtonsData {
  std::map<std::string, ButtonSize> buttons;
  // The size for `key`, or nothing when the key is not in the table.
  std::optional<ButtonSize> find(const std::string& key) const;
};

const UiButtonsData& uiButtonsData();

}  // namespace tf
