/*
 * Turns the raw touches on a pair of images into presses. A touch enters ImageButton::onTouch,
 * which swaps the images, holds the touch's focus from Began to its end and passes the phases to
 * the handler. UiButtons::get builds on newImageButton: it looks up the size by key and wraps the
 * caller's function in a handler that reacts only to a completed press.
 */
#include "modules/scenery/uiButtons.hpp"

#include "data/uiButtonsData.hpp"
#include "engine/engine.hpp"
#include "modules/app/sound.hpp"

namespace tf {

ImageButtonPtr newImageButton(ImageButtonOptions options) {
  auto button = std::make_shared<ImageButton>();
  button->id = options.id;
  button->onEvent_ = std::move(options.onEvent);
  button->defaultImage = std::make_shared<eng::Image>(options.defaultFile, options.width, options.height);
  button->overImage = std::make_shared<eng::Image>(options.overFile, options.width, options.height);
  // Both images share the same corner and size, so swapping their visibility changes the look
  // without moving the button.
  for (auto& img : {button->defaultImage, button->overImage}) {
    img->setAnchor(0, 0);
    button->insert(img);
  }
  button->overImage->isVisible = false;
  // The listener must not own the button, or the two would keep each other alive.
  std::weak_ptr<ImageButton> weak = button;
  button->addTouchListener([weak](const eng::TouchEvent& e) {
    auto self = weak.lock();
    return self ? self->onTouch(e) : false;
  });
  return button;
}

bool ImageButton::contains(double cx, double cy) const {
  if (!defaultImage) return false;
  // The touch area, not only the picture: a small button still takes a whole fingertip.
  return eng::engine().input().withinHitArea(*defaultImage, cx, cy);
}

// One image shows while the other hides, which lets isPressed read the state from overImage alone.
// After clean both pointers are null and nothing is done.
void ImageButton::showPressed(bool pressed) {
  if (!defaultImage || !overImage) return;
  overImage->isVisible = pressed;
  defaultImage->isVisible = !pressed;
}

bool ImageButton::onTouch(const eng::TouchEvent& e) {
  // Keep the button alive while the handler runs: it may remove the button.
  auto self = std::static_pointer_cast<ImageButton>(shared_from_this());
  switch (e.phase) {
    case eng::TouchPhase::Began:
      tracking_ = true;
      // Later phases of this touch come here even when the finger slides off.
      eng::engine().input().setFocus(self, e.id);
      showPressed(true);
      break;
    case eng::TouchPhase::Moved:
      // A finger that slides in from elsewhere has no Began here: its touch is consumed, but
      // neither the images nor the handler react.
      if (!tracking_) return true;
      // Sliding off shows the normal image and sliding back shows the pressed one, while the press
      // itself goes on.
      showPressed(contains(e.x, e.y));
      break;
    case eng::TouchPhase::Ended:
    case eng::TouchPhase::Cancelled: {
      if (!tracking_) return true;
      // The press is fully closed before the handler runs: tracking off, normal image back, focus
      // given up. The handler may remove the button, so nothing after the call touches its
      // members.
      tracking_ = false;
      showPressed(false);
      eng::engine().input().setFocus(nullptr, e.id);
      // Lifting the finger outside the touch area is reported as Cancelled, so a handler that acts
      // on Ended ignores a press that slid away.
      bool onButton = e.phase == eng::TouchPhase::Ended && contains(e.x, e.y);
      if (onEvent_) onEvent_(*this, onButton ? eng::TouchPhase::Ended : eng::TouchPhase::Cancelled);
      return true;
    }
  }
  // Began and tracked Moved phases get here; the end of a press has already returned above.
  if (onEvent_) onEvent_(*this, e.phase);
  return true;
}

void ImageButton::clean() {
  removeTouchListener();
  onEvent_ = nullptr;
  tracking_ = false;
  eng::engine().scheduler().cancelObject(this);
  removeAll();
  defaultImage.reset();
  overImage.reset();
  removeSelf();
}

ImageButtonPtr UiButtons::get(const std::string& key, std::function<void()> fn) {
  auto size = uiButtonsData().find(key);
  if (!size) {
    eng::logError("uiButtons::get no button \"" + key + "\" in the button table");
    // Callers still get a button they can insert and clean, not a null pointer. With no images and
    // no listener it shows nothing.
    auto empty = std::make_shared<ImageButton>();
    empty->id = key;
    return empty;
  }
  ImageButtonOptions options;
  options.id = key;
  options.defaultFile = key + ".png";
  options.overFile = key + "Over.png";
  options.width = size->width;
  options.height = size->height;
  options.onEvent = [fn = std::move(fn)](ImageButton&, eng::TouchPhase phase) {
    // Began and Moved also reach this handler, so without this test a single press would click
    // several times.
    if (phase != eng::TouchPhase::Ended) return;
    sound().playSound("soundButtonClick");
    if (fn) fn();
  };
  return newImageButton(std::move(options));
}

UiButtons& uiButtons() {
  static UiButtons m;
  return m;
}

}  // namespace tf
