#pragma once
// Controls that several scenes share: the menu button, the pair of radio options and the
// unseen tap area.
#include <functional>
#include <memory>
#include <string>

#include "engine/display.hpp"
#include "libs/colorUtils.hpp"
#include "modules/scenery/uiButtons.hpp"

namespace tf {

struct RadioTextOptions {
  std::string font = "Gothm";
  double fontSize = 30;
  Rgb color{255, 255, 255};
};

struct RadioOptions {
  std::string radioButtonImageOnPath;   // a selected option
  std::string radioButtonImageOffPath;  // an option that is not selected
  double radioButtonWidth = 29, radioButtonHeight = 29;  // both images
  std::string textFirst, textSecond;
  RadioTextOptions textOptions;
  double radioButtonGroupHeight = 80;  // height of each option's row
  double secondButtonOffset = 100;     // width of each row, and the x of the second option
  double textOffset = 10;              // gap between an option's image and its label
  double deviceOffsetYFont = 0;        // labels sit this much lower on devices
  std::string selected = "first";      // "first" or "second"
  std::function<void(const std::string&)> callback;
};

// Two options side by side. A tap on a row reports that option; the display changes only
// through toggleButton, so the caller decides what a tap means.
class RadioPair : public eng::Group {
 public:
  struct Option {
    std::string name;
    eng::GroupPtr row;
    std::shared_ptr<eng::Rect> touchArea;
    std::shared_ptr<eng::Image> imageOn, imageOff;
    std::shared_ptr<eng::Text> label;
  };
  // Shows `name` ("first" or "second") as selected and the other as not selected.
  void toggleButton(const std::string& name);
  // The option currently shown as selected.
  std::string selectedName() const;
  void clean();

  Option first, second;
  // Called with "first" or "second" when a touch on that row ends.
  std::function<void(const std::string&)> callback;
};

using RadioPairPtr = std::shared_ptr<RadioPair>;

class UiAppControls {
 public:
  // The menu button at the top right; without `fn` it toggles the slide-out menu.
  ImageButtonPtr getBtnHamburger(std::function<void()> fn = nullptr);
  RadioPairPtr getTwoRadioButtons(const RadioOptions& options);
};

UiAppControls& uiAppControls();

// An unseen rectangle in `parent` (top-left at x, y) that takes touches and calls `onTap` when one ends.
std::shared_ptr<eng::Rect> tapArea(const eng::GroupPtr& parent, double x, double y, double w, double h,
                                   std::function<void()> onTap);

}  // namespace tf
