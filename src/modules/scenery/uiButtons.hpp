#pragma once
// Image buttons with a pressed image: the button kit, and the factory that names a button
// by its image path and takes its size from the button table.
#include <functional>
#include <memory>
#include <string>

#include "engine/display.hpp"

namespace tf {

class ImageButton;

// Every phase of a press reaches the handler: Began, Moved, Ended when the press ends on
// the button, Cancelled when it ends elsewhere or the system cancels it.
using ButtonHandler = std::function<void(ImageButton&, eng::TouchPhase)>;

struct ImageButtonOptions {
  std::string id;
  std::string defaultFile;  // normal image
  std::string overFile;     // shown while a finger is down on the button
  double width = 0, height = 0;
  ButtonHandler onEvent;
};

// A group of the two images, top-left at its origin. It consumes every touch it receives.
class ImageButton : public eng::Group {
 public:
  std::string id;
  std::shared_ptr<eng::Image> defaultImage, overImage;

  bool isPressed() const { return overImage && overImage->isVisible; }
  // Stops taking touches and drops both images; safe to call more than once.
  void clean();

 private:
  friend std::shared_ptr<ImageButton> newImageButton(ImageButtonOptions options);
  bool onTouch(const eng::TouchEvent& e);
  bool contains(double cx, double cy) const;
  void showPressed(bool pressed);
  ButtonHandler onEvent_;
  bool tracking_ = false;
};

using ImageButtonPtr = std::shared_ptr<ImageButton>;

// The button kit (for buttons outside the table, like the start scene's).
ImageButtonPtr newImageButton(ImageButtonOptions options);

class UiButtons {
 public:
  // A button for a key of the button table: images key + ".png" and key + "Over.png" at the
  // table's size. When a press ends on it, it plays "soundButtonClick" and then calls `fn`.
  // A key missing from the table is logged and gives an empty button that takes no touches.
  ImageButtonPtr get(const std::string& key, std::function<void()> fn = nullptr);
};

UiButtons& uiButtons();

}  // namespace tf
