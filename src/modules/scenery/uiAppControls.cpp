/*
 * Builds touch controls out of images, text and unseen rectangles. For a radio pair, makeOption
 * builds each row and toggleButton then shows the chosen one. A finished touch passes the row's
 * name to the pair's callback and changes nothing on screen by itself. The choice is not stored
 * separately: selectedName reads it back from which image is visible.
 */
#include "modules/scenery/uiAppControls.hpp"

#include "engine/engine.hpp"
#include "libs/device.hpp"
#include "modules/app/eventManager.hpp"
#include "modules/app/events.hpp"

namespace tf {

ImageButtonPtr UiAppControls::getBtnHamburger(std::function<void()> fn) {
  if (!fn) {
    fn = [] { eventManager().dispatchEvent(events::SLIDEOUT_MENU_TOGGLE, nlohmann::json::object()); };
  }
  auto button = uiButtons().get("images/uiButtons/btnHamburger", std::move(fn));
  // Leaves 30 free at the right: a button 60 wide in content 768 wide gets x 678.
  button->x = eng::engine().contentWidth() - 30 - button->width();
  // Tall screens keep the top strip clear of the status area.
  button->y = device().isTall ? 34 : 14;
  return button;
}

namespace {

RadioPair::Option makeOption(RadioPair& pair, const std::string& name, const std::string& text,
                             double x, const RadioOptions& o) {
  RadioPair::Option opt;
  opt.name = name;
  opt.row = eng::newGroup();
  opt.row->x = x;
  pair.insert(opt.row);
  // The touch area below is as wide as the second option's x, so the first row's area ends where
  // the second's begins.
  double rowH = o.radioButtonGroupHeight;
  // The whole row takes the touch, not just the small image.
  opt.touchArea = eng::newRect(opt.row, 0, 0, o.secondButtonOffset, rowH);
  opt.touchArea->setAnchor(0, 0);
  opt.touchArea->x = 0;
  opt.touchArea->y = 0;
  opt.touchArea->isVisible = false;
  // Needed along with the line above: the rectangle is not drawn but must still receive touches.
  opt.touchArea->isHitTestable = true;
  // Both images share one spot, and toggleButton shows one of the two.
  for (auto* img : {&opt.imageOn, &opt.imageOff}) {
    const std::string& path = img == &opt.imageOn ? o.radioButtonImageOnPath : o.radioButtonImageOffPath;
    *img = eng::newImage(opt.row, path, o.radioButtonWidth, o.radioButtonHeight);
    (*img)->setAnchor(0, 0.5);
    (*img)->x = 0;
    (*img)->y = rowH / 2;
  }
  opt.label = eng::newText(opt.row, text, 0, 0, o.textOptions.font, o.textOptions.fontSize);
  opt.label->setAnchor(0, 0.5);
  opt.label->x = o.radioButtonWidth + o.textOffset;
  opt.label->y = rowH / 2 + (device().isSimulator ? 0 : o.deviceOffsetYFont);
  colorUtils().setRgbColor(opt.label, o.textOptions.color);

  // The listener belongs to a child of the pair, so a strong pointer here would form a cycle and
  // keep the pair alive. shared_from_this also needs a pair already owned by a shared_ptr, which
  // is why the caller makes it first.
  std::weak_ptr<RadioPair> weak = std::static_pointer_cast<RadioPair>(pair.shared_from_this());
  opt.touchArea->addTouchListener([weak, name](const eng::TouchEvent& e) {
    auto self = weak.lock();
    if (!self) return false;
    if (e.phase == eng::TouchPhase::Ended && self->callback) {
      auto fn = self->callback;  // the callback may clean the pair
      fn(name);
    }
    return true;
  });
  return opt;
}

}  // namespace

RadioPairPtr UiAppControls::getTwoRadioButtons(const RadioOptions& options) {
  auto pair = std::make_shared<RadioPair>();
  pair->callback = options.callback;
  pair->first = makeOption(*pair, "first", options.textFirst, 0, options);
  pair->second = makeOption(*pair, "second", options.textSecond, options.secondButtonOffset, options);
  std::string selected = options.selected;
  // Corrected before toggleButton, which ignores an unknown name and would leave both images of
  // each option as they were made.
  if (selected != "first" && selected != "second") {
    eng::logError("uiAppControls::getTwoRadioButtons unknown option \"" + selected + "\", using first");
    selected = "first";
  }
  pair->toggleButton(selected);
  return pair;
}

void RadioPair::toggleButton(const std::string& name) {
  if (name != "first" && name != "second") {
    eng::logError("uiAppControls::toggleButton unknown option \"" + name + "\"");
    return;
  }
  for (Option* opt : {&first, &second}) {
    // Options that have no images, as after clean, are skipped.
    if (!opt->imageOn || !opt->imageOff) continue;
    bool on = opt->name == name;
    opt->imageOn->isVisible = on;
    opt->imageOff->isVisible = !on;
  }
}

// Falls back to "first" when nothing is shown, which includes a pair that was cleaned.
std::string RadioPair::selectedName() const {
  if (second.imageOn && second.imageOn->isVisible) return "second";
  return "first";
}

void RadioPair::clean() {
  for (Option* opt : {&first, &second}) {
    // The listener must go before the reset below, which drops the handle to the touch area.
    if (opt->touchArea) opt->touchArea->removeTouchListener();
    *opt = Option{};
  }
  callback = nullptr;
  removeAll();
  removeSelf();
}

UiAppControls& uiAppControls() {
  static UiAppControls m;
  return m;
}

std::shared_ptr<eng::Rect> tapArea(const eng::GroupPtr& parent, double x, double y, double w, double h,
                                   std::function<void()> onTap) {
  auto r = eng::newRect(parent, 0, 0, w, h);
  r->setAnchor(0, 0);
  r->x = x;
  r->y = y;
  r->isVisible = false;
  r->isHitTestable = true;
  // onTap must hold a function, since calling an empty std::function throws. Returning true in
  // every phase claims the whole touch, not just its end.
  r->addTouchListener([onTap = std::move(onTap)](const eng::TouchEvent& e) {
    if (e.phase == eng::TouchPhase::Ended) onTap();
    return true;
  });
  return r;
}

}  // namespace tf
