/*
 * Builds the side menu in the top layer and slides it in and out as one group holding the panel,
 * the rows, the sound switch and the area beside the panel. Swipes, the toggle event, taps and
 * keys lead to toggle(), which starts a slide; onSlideEnd() then hides the group or reports it
 * open. Meanwhile busy_ blocks a second slide, and the group's visibility stands for the open
 * state, closing slide included. A chosen row first starts closing the menu, then sends its event.
 * initialize() has to run before the rest, and placeForDirection() mirrors the layout for
 * right-to-left languages.
 */
#include "modules/menu/slideout_menu.hpp"
#include "engine/locale.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"
#include "libs/databox.hpp"
#include "libs/device.hpp"
#include "libs/swipe.hpp"
#include "modules/app/consts.hpp"
#include "modules/app/events.hpp"
#include "modules/app/scenes.hpp"
#include "modules/app/settings.hpp"
#include "modules/app/sound.hpp"

namespace tf {

using nlohmann::json;

namespace {

// The last two numbers are the row height and the top of the first row. Main rows of 102 from 232
// end at 232 + 3 x 102 = 538, clear of the secondary block at 647; a taller row or an extra item
// has to keep that gap.
const MenuItemStyle kTopMenu{"Gothm", 30, {1, 1, 1, 1}, 80, 0};
const MenuItemStyle kMainMenu{"Gothm Rounded Medium", 30, {1, 1, 1, 1}, 102, 232};
const MenuItemStyle kSecondaryMenu{"Gothm", 30, {0.75f, 0.83f, 0.85f, 1}, 72, 647};

// Titles are looked up at each call, so a new call gives them in the current language.
// initialize() makes the rows in this order and relabel() matches them by position, so the order
// must not depend on the language.
std::vector<MenuItem> menuItems() {
  // Built one by one: a braced list of these makes GCC warn about the icons' strings.
  std::vector<MenuItem> items;
  auto add = [&items](const char* type, int order, const std::string& title, const char* icon, double w, double h,
                      const std::string& eventName, json eventData) {
    MenuItem item;
    item.type = type;
    item.order = order;
    item.title = title;
    item.icon.src = icon;
    item.icon.width = w;
    item.icon.height = h;
    item.eventName = eventName;
    item.eventData = std::move(eventData);
    items.push_back(std::move(item));
  };
  add("top_menu", 0, eng::tr("menu.share"), "images/slideoutMenu/iconShare.png", 55, 54, events::SHARE_EMAIL_REQUEST,
      nullptr);
  // The empty event name marks a row that is no button: it gets no touch listener and the arrow
  // keys skip it. The radio buttons placed on this row do its work.
  add("top_menu", 1, eng::tr("menu.sound"), "images/slideoutMenu/iconSoundIsOn.png", 55, 54, "", nullptr);
  add("main_menu", 0, eng::tr("menu.home"), "images/slideoutMenu/iconHome.png", 51, 44, events::SCENE_CHANGE,
      json{{"sceneName", scenes::SCENE_START}});
  add("main_menu", 1, eng::tr("menu.start"), "images/slideoutMenu/iconStart.png", 48, 48, events::SCENE_CHANGE,
      json{{"sceneName", scenes::SCENE_CHOOSE_LEVEL}});
  add("main_menu", 2, eng::tr("menu.scores"), "images/slideoutMenu/iconScore.png", 51, 47, events::SHOW_OVERLAY,
      json{{"sceneName", scenes::SCENE_OVERLAY_VIEW_HIGH_SCORES}});
  add("secondary_menu", 0, eng::tr("menu.moreGames"), "images/slideoutMenu/iconMore.png", 52, 52, events::OPEN_URL,
      settings().urlMoreGames);
  add("secondary_menu", 1, eng::tr("menu.players"), "images/slideoutMenu/iconPlayers.png", 52, 52, events::SHOW_OVERLAY,
      json{{"sceneName", scenes::SCENE_OVERLAY_PLAYERS}});
  add("secondary_menu", 2, eng::tr("menu.grownups"), "images/slideoutMenu/iconGrownups.png", 52, 52, events::SHOW_OVERLAY,
      json{{"sceneName", scenes::SCENE_OVERLAY_GROWNUPS},
           {"params", {{"parentalCategory", consts::PARENTAL_CATEGORY_GROWNUPS}}}});
  return items;
}

}  // namespace

SlideoutMenu& slideoutMenu() {
  static SlideoutMenu m;
  return m;
}

// Rows grow to the smallest size a finger can hit. With a minimum of 90.2 the 80-unit rows become
// 91 high, while the 102-unit rows keep their height.
double SlideoutMenu::rowPitch(const MenuItemStyle& style) {
  return std::max(style.rowHeight, std::ceil(eng::engine().input().minHitSize));
}

// Gives null for an unknown type; addItem() then refuses the item, and showKeyHighlight() falls
// back to a fixed height.
const MenuItemStyle* SlideoutMenu::styleOf(const std::string& type) {
  if (type == "top_menu") return &kTopMenu;
  if (type == "main_menu") return &kMainMenu;
  if (type == "secondary_menu") return &kSecondaryMenu;
  return nullptr;
}

void SlideoutMenu::removeListeners() {
  for (auto& [name, id] : listeners_) eventManager().removeEventListener(name, id);
  listeners_.clear();
  // The key listener lives in the engine's input, so it is only taken out while the engine is up;
  // the handle is forgotten either way.
  if (keyHandle_ && eng::engine().initialized()) eng::engine().input().removeKeyListener(*keyHandle_);
  keyHandle_.reset();
}

void SlideoutMenu::initialize() {
  // The old listeners go first, so that a repeated call does not leave two sets answering the same
  // event, where one toggle would undo or block the other.
  removeListeners();
  if (group_) group_->removeSelf();
  entries_.clear();
  busy_ = false;
  entryTouchOpen_ = false;

  auto& e = eng::engine();
  group_ = eng::newGroup(e.scenes().topLayer());
  group_->name = "slideoutMenu";

  // Beside the panel: a tap or a drag there closes the menu.
  outside_ = eng::newRect(group_, 0, 0, std::max(0.0, e.contentWidth() - kWidth), kHeight);
  outside_->setAnchor(0, 0);
  outside_->x = kWidth;
  outside_->y = 0;
  outside_->isVisible = false;
  outside_->isHitTestable = true;
  outside_->addTouchListener([this](const eng::TouchEvent& t) { return onOutsideTouch(t); });

  panel_ = eng::newImage(group_, "images/slideoutMenu/background.png", kWidth, kHeight);
  panel_->setAnchor(0, 0);
  panel_->x = 0;
  panel_->y = 0;
  // The panel swallows every touch so nothing beneath reacts through it.
  panel_->addTouchListener([](const eng::TouchEvent&) { return true; });

  for (const MenuItem& item : menuItems()) addItem(item);

  RadioOptions o;
  o.radioButtonImageOnPath = "images/slideoutMenu/radiobuttonIsOn.png";
  o.radioButtonImageOffPath = "images/slideoutMenu/radiobuttonIsOff.png";
  o.radioButtonWidth = 29;
  o.radioButtonHeight = 29;
  o.textFirst = eng::tr("menu.on");
  o.textSecond = eng::tr("menu.off");
  o.textOptions.font = "Gothm";
  o.textOptions.fontSize = 30;
  o.textOptions.color = {255, 255, 255};
  o.radioButtonGroupHeight = rowPitch(kTopMenu);
  o.textOffset = 10;
  // Has to follow the font, button width and text offset above, because radioGap() reads them from
  // these options.
  o.secondButtonOffset = radioGap(o.textFirst, o);
  o.deviceOffsetYFont = 0;
  // Throughout the menu "first" means sound on and "second" means sound off; onSoundOption() and
  // showStoredSound() rely on the same pairing.
  o.selected = sound().isSoundOn() ? "first" : "second";
  o.callback = [this](const std::string& name) { onSoundOption(name); };
  soundRadio_ = uiAppControls().getTwoRadioButtons(o);
  soundOptions_ = o;
  soundRadio_->x = 240;
  // One pitch down is the row of the "sound" item, which has order 1 in a block that starts at 0.
  soundRadio_->y = rowPitch(kTopMenu);
  group_->insert(soundRadio_);

  // Hidden before it is placed: placeForDirection() moves only a hidden group to closedX(), where
  // the first opening slide has to start.
  group_->isVisible = false;
  placeForDirection();

  // Each listener is stored with its event name, since removeListeners() needs both to unsubscribe
  // it.
  listeners_.emplace_back(events::SLIDEOUT_MENU_TOGGLE,
                          eventManager().addEventListener(events::SLIDEOUT_MENU_TOGGLE,
                                                          [this](const Event&) { toggle(); }));
  // On a desktop keyboard the open menu is walked with the arrows and chosen with return.
  keyHandle_ = e.input().addKeyListener([this](const eng::KeyEvent& k) { return onKey(k); });
  keyIndex_.reset();
  listeners_.emplace_back(events::LANGUAGE_CHANGED,
                          eventManager().addEventListener(events::LANGUAGE_CHANGED,
                                                          [this](const Event&) { relabel(); }));
  // The swipe that opens the menu pulls it in from its own edge.
  listeners_.emplace_back(Swipe::SWIPE_RIGHT, eventManager().addEventListener(Swipe::SWIPE_RIGHT, [this](const Event&) {
    if (!fromRight_) showRequest();
  }));
  listeners_.emplace_back(Swipe::SWIPE_LEFT, eventManager().addEventListener(Swipe::SWIPE_LEFT, [this](const Event&) {
    if (fromRight_) showRequest();
  }));
}

void SlideoutMenu::addItem(const MenuItem& item) {
  const MenuItemStyle* style = styleOf(item.type);
  if (!style) {
    eng::logError("slideout_menu::addItem unknown kind \"" + item.type + "\" of \"" + item.title + "\"");
    return;
  }
  Entry entry;
  entry.item = item;
  entry.row = eng::newGroup(group_);
  entry.row->x = 0;
  const double pitch = rowPitch(*style);
  // The third main item has order 2, so at a pitch of 102 its row starts at 232 + 2 x 102 = 436.
  entry.row->y = style->firstRowTop + item.order * pitch;

  entry.touchArea = eng::newRect(entry.row, 0, 0, kWidth, pitch);
  entry.touchArea->setAnchor(0, 0);
  entry.touchArea->x = 0;
  entry.touchArea->y = 0;
  entry.touchArea->isVisible = false;
  entry.touchArea->isHitTestable = true;

  auto title = eng::newText(entry.row, item.title, 0, 0, style->font, style->fontSize);
  title->setAnchor(0, 0.5);
  title->x = 116;
  title->y = pitch / 2;
  title->setFillColor(style->color.r, style->color.g, style->color.b);
  entry.title = title;

  auto icon = eng::newImage(entry.row, item.icon.src, item.icon.width, item.icon.height);
  icon->setAnchor(0, 0.5);
  icon->x = 33;
  icon->y = pitch / 2;
  entry.icon = icon;

  // Taken before the push, this is the position the entry is about to get. The listener keeps the
  // index and not a pointer, because entries_ may move its elements as it grows.
  size_t index = entries_.size();
  if (!item.eventName.empty())
    entry.touchArea->addTouchListener([this, index](const eng::TouchEvent& t) { return onItemTouch(index, t); });
  entries_.push_back(std::move(entry));
}

// Where the second sound option starts: 100 units on, or past a longer first word.
double SlideoutMenu::radioGap(const std::string& first, const RadioOptions& o) {
  // The unparented text serves only to measure the word. A word 30 wide needs 29 + 10 + 30 + 24 =
  // 93 and so gets the minimum of 100; one 60 wide gets 123.
  auto probe = eng::newText(nullptr, first, 0, 0, o.textOptions.font, o.textOptions.fontSize);
  return std::max(100.0, o.radioButtonWidth + o.textOffset + probe->width() + 24);
}

// Left edge of the panel inside the group when the group stands at x 0. On a screen narrower than
// the panel it stays at 0.
double SlideoutMenu::panelLeft() const {
  return fromRight_ ? std::max(0.0, eng::engine().contentWidth() - kWidth) : 0;
}

void SlideoutMenu::placeForDirection() {
  if (!group_ || !panel_ || !outside_) return;
  fromRight_ = eng::locale().info().rtl;
  const double left = panelLeft();
  outside_->x = fromRight_ ? 0 : kWidth;
  // The panel's picture has no words: mirrored, its lit edge faces the screen as at the left.
  panel_->xScale = fromRight_ ? -1 : 1;
  // A scale of -1 flips the picture about its left anchor, so it extends to the left of x; x
  // therefore has to be the panel's right edge.
  panel_->x = fromRight_ ? left + kWidth : 0;
  for (Entry& e : entries_) {
    e.row->x = left;
    if (e.title) {
      e.title->setAnchor(fromRight_ ? 1 : 0, 0.5);
      e.title->x = fromRight_ ? kWidth - 116 : 116;
    }
    if (e.icon) {
      e.icon->setAnchor(fromRight_ ? 1 : 0, 0.5);
      e.icon->x = fromRight_ ? kWidth - 33 : 33;
    }
  }
  if (soundRadio_ && soundRadio_->first.row && soundRadio_->second.row) {
    // The first option ("on") is read first: at the left, or at the right from the right.
    double gap = soundRadio_->first.touchArea ? soundRadio_->first.touchArea->width() : soundOptions_.secondButtonOffset;
    double secondW = soundRadio_->second.touchArea ? soundRadio_->second.touchArea->width() : gap;
    // Mirrors the 240-unit margin. With both options 100 wide the switch starts at left + kWidth -
    // 440; "off" takes its first 100 units and "on" the next 100, ending 240 short of the panel's
    // right edge.
    soundRadio_->x = fromRight_ ? left + kWidth - 240 - gap - secondW : 240;
    soundRadio_->first.row->x = fromRight_ ? secondW : 0;
    soundRadio_->second.row->x = fromRight_ ? 0 : gap;
    for (auto* opt : {&soundRadio_->first, &soundRadio_->second}) {
      double rowW = opt->touchArea ? opt->touchArea->width() : gap;
      for (auto& img : {opt->imageOn, opt->imageOff})
        if (img) {
          img->setAnchor(fromRight_ ? 1 : 0, 0.5);
          img->x = fromRight_ ? rowW : 0;
        }
      if (opt->label) {
        opt->label->setAnchor(fromRight_ ? 1 : 0, 0.5);
        double in = soundOptions_.radioButtonWidth + soundOptions_.textOffset;
        opt->label->x = fromRight_ ? rowW - in : in;
      }
    }
  }
  if (keyHighlight_) keyHighlight_->x = fromRight_ ? left + 20 : 0;
  // An open menu stays where it is; a hidden one moves to the side it will next slide in from.
  if (!group_->isVisible) group_->x = closedX();
}

void SlideoutMenu::relabel() {
  std::vector<MenuItem> items = menuItems();
  for (size_t i = 0; i < entries_.size() && i < items.size(); ++i) {
    // The stored title changes along with the visible one, because entry() searches by it.
    entries_[i].item.title = items[i].title;
    if (entries_[i].title) entries_[i].title->setText(items[i].title);
  }
  if (soundRadio_ && soundRadio_->first.label && soundRadio_->second.label) {
    soundRadio_->first.label->setText(eng::tr("menu.on"));
    soundRadio_->second.label->setText(eng::tr("menu.off"));
    // A longer word for "on" moves "off" along, and each row's touch follows its words.
    double gap = radioGap(eng::tr("menu.on"), soundOptions_);
    soundRadio_->second.row->x = gap;
    // These widths have to be set before placeForDirection() runs, which reads them back as the
    // distance between the options.
    for (auto* opt : {&soundRadio_->first, &soundRadio_->second})
      if (opt->touchArea) opt->touchArea->setSize(gap, opt->touchArea->height());
  }
  // A language read the other way turns the menu round.
  placeForDirection();
}

// Finds the first entry with this title in the language now shown, or null. The pointer is good
// only until initialize() rebuilds entries_.
const SlideoutMenu::Entry* SlideoutMenu::entry(const std::string& title) const {
  for (const Entry& e : entries_)
    if (e.item.title == title) return &e;
  return nullptr;
}

bool SlideoutMenu::onItemTouch(size_t index, const eng::TouchEvent& e) {
  if (index >= entries_.size()) return false;
  auto& input = eng::engine().input();
  switch (e.phase) {
    case eng::TouchPhase::Began:
      entryTouchOpen_ = true;
      // The rest of this touch comes back here wherever the finger goes, so the open
      // entry touch is always closed again.
      input.setFocus(entries_[index].touchArea, e.id);
      return true;
    case eng::TouchPhase::Moved:
      return true;
    case eng::TouchPhase::Cancelled:
      entryTouchOpen_ = false;
      input.setFocus(nullptr, e.id);
      return true;
    case eng::TouchPhase::Ended: {
      entryTouchOpen_ = false;
      input.setFocus(nullptr, e.id);
      double dx = e.x - e.xStart, dy = e.y - e.yStart;
      // Only a release close to where the touch began chooses the entry; sliding off it is the way
      // to change one's mind.
      if (std::abs(dx) <= kTapTolerance && std::abs(dy) <= kTapTolerance) {
        sound().playSound("soundButtonClick");
        MenuItem item = entries_[index].item;  // the action may rebuild the menu
        handleMenuItemAction(item);
      }
      // The distance counts towards the menu's own edge: on the left, a drag from 300 to 180 gives
      // 120, while a drag to the right is negative and never closes.
      if ((fromRight_ ? e.x - e.xStart : e.xStart - e.x) > kCloseDragDistance) toggle();
      return true;
    }
  }
  return true;
}

void SlideoutMenu::handleMenuItemAction(const MenuItem& item) {
  // Chosen while the menu still slides in: it closes all the same, so it never stays open
  // over what the entry opens (the parental gate, the scores).
  closeEvenMidSlide();
  json data = item.eventData;
  // The more-games page follows the device the game runs as.
  if (item.eventName == events::OPEN_URL) data = settings().urlMoreGames;
  eventManager().dispatchEvent(item.eventName, data);
}

bool SlideoutMenu::onOutsideTouch(const eng::TouchEvent& e) {
  auto& input = eng::engine().input();
  switch (e.phase) {
    case eng::TouchPhase::Began:
      // A second finger while an entry is held passes through to what lies beneath.
      if (entryTouchOpen_) return false;
      input.setFocus(outside_, e.id);
      return true;
    case eng::TouchPhase::Moved:
      // The panel follows a drag back towards its own edge.
      if (group_ && !fromRight_ && e.x < e.xStart) group_->x = -(e.xStart - e.x);
      if (group_ && fromRight_ && e.x > e.xStart) group_->x = e.x - e.xStart;
      return true;
    case eng::TouchPhase::Ended:
    case eng::TouchPhase::Cancelled:
      // A cancelled drag closes too, so the panel is never left half pulled away.
      input.setFocus(nullptr, e.id);
      hide();
      return true;
  }
  return true;
}

bool SlideoutMenu::onKey(const eng::KeyEvent& k) {
  // Acts on the release of a key, so holding one down does not run through the entries.
  if (!isShown() || k.phase != "up") return false;
  std::vector<size_t> usable;
  for (size_t i = 0; i < entries_.size(); ++i)
    if (!entries_[i].item.eventName.empty()) usable.push_back(i);
  if (usable.empty()) return false;
  if (k.keyName == "down" || k.keyName == "up" || k.keyName == "tab") {
    // With nothing chosen yet, each of these keys picks the first usable entry.
    size_t at = 0;
    if (keyIndex_) {
      for (size_t i = 0; i < usable.size(); ++i)
        if (usable[i] == *keyIndex_) at = i;
      // Steps through the usable entries and wraps round. With seven of them, "up" from position 0
      // gives (0 + 7 - 1) % 7 = 6, the last; adding the size first keeps the unsigned value from
      // going below zero.
      at = k.keyName == "up" ? (at + usable.size() - 1) % usable.size() : (at + 1) % usable.size();
    }
    keyIndex_ = usable[at];
    showKeyHighlight();
    return true;
  }
  if ((k.keyName == "return" || k.keyName == "space") && keyIndex_ && *keyIndex_ < entries_.size()) {
    sound().playSound("soundButtonClick");
    MenuItem item = entries_[*keyIndex_].item;
    handleMenuItemAction(item);
    return true;
  }
  if (k.keyName == "back" || k.keyName == "m") {
    hide();
    return true;
  }
  return false;
}

void SlideoutMenu::showKeyHighlight() {
  if (!keyHighlight_) {
    keyHighlight_ = eng::newRect(group_, 0, 0, kWidth - 20, 10);
    keyHighlight_->setAnchor(0, 0);
    keyHighlight_->setFillColor(1, 1, 1, 0.18f);
    // The bar covers a row, so it must let touches through to the entry.
    keyHighlight_->isHitTestable = false;
  }
  if (!keyIndex_ || *keyIndex_ >= entries_.size()) {
    keyHighlight_->isVisible = false;
    return;
  }
  const Entry& e = entries_[*keyIndex_];
  const MenuItemStyle* style = styleOf(e.item.type);
  keyHighlight_->isVisible = true;
  // Either way the bar leaves 20 units free at the panel edge that faces the screen.
  keyHighlight_->x = fromRight_ ? panelLeft() + 20 : 0;
  keyHighlight_->y = e.row->y;
  keyHighlight_->setSize(kWidth - 20, style ? rowPitch(*style) : 80);
}

void SlideoutMenu::closeEvenMidSlide() {
  if (!group_ || !group_->isVisible) return;
  // Already on its way out: stopping this slide and calling toggle() would only start it again.
  if (busy_ && closing_) return;
  if (busy_) {
    // Stop the opening slide where it is; the closing one starts from there.
    eng::engine().scheduler().cancelTag("slideoutMenu");
    // Cleared by hand, because toggle() returns at once while busy_ is set.
    busy_ = false;
  }
  toggle();
}

// Requests during a slide are dropped, not queued. The group turns visible before it slides in and
// is hidden only in onSlideEnd(), so visibility at this point tells which way to go.
void SlideoutMenu::toggle() {
  if (!group_ || busy_) return;
  busy_ = true;
  closing_ = group_->isVisible;
  auto& sched = eng::engine().scheduler();
  eng::TweenParams p;
  p.time = kSlideMs;
  p.easing = eng::Easing::OutExpo;
  p.tag = "slideoutMenu";
  p.onComplete = [this] { onSlideEnd(); };
  if (!group_->isVisible) {
    showStoredSound();
    group_->isVisible = true;
    p.to = {{eng::Prop::X, 0.0}};
    sched.tweenTo(group_, std::move(p));
    eventManager().dispatchEvent(events::SLIDEOUT_MENU_SHOW_START);
  } else {
    p.to = {{eng::Prop::X, closedX()}};
    sched.tweenTo(group_, std::move(p));
    eventManager().dispatchEvent(events::SLIDEOUT_MENU_HIDE_START);
  }
}

void SlideoutMenu::onSlideEnd() {
  busy_ = false;
  if (!group_) return;
  // An opening slide ends at x 0, so an offset towards the menu's own edge means that the closing
  // slide has ended.
  if (fromRight_ ? group_->x > 0 : group_->x < 0) {
    group_->isVisible = false;
    group_->y = device().isTall ? -device().tallOffset : 0;
    eventManager().dispatchEvent(events::SLIDEOUT_MENU_HIDE_END);
  } else {
    eventManager().dispatchEvent(events::SLIDEOUT_MENU_SHOW_END);
  }
}

void SlideoutMenu::show() {
  if (!isShown()) toggle();
}

// During the opening slide this has no effect, since toggle() is still busy; closeEvenMidSlide()
// is the call that interrupts it.
void SlideoutMenu::hide() {
  if (isShown()) toggle();
}

bool SlideoutMenu::isShown() const { return group_ && group_->isVisible; }

void SlideoutMenu::showRequest() { show(); }

void SlideoutMenu::onSoundOption(const std::string& name) {
  if (soundRadio_) soundRadio_->toggleButton(name);
  // Only the buttons are switched here; the choice itself goes out with the event, true for
  // "first" and false for "second".
  eventManager().dispatchEvent(events::SOUND_OPTION_CHANGE, name == "first");
}

void SlideoutMenu::showStoredSound() {
  // The setting can change outside the menu (the command line's override); open on it.
  if (soundRadio_) soundRadio_->toggleButton(sound().isSoundOn() ? "first" : "second");
}

}  // namespace tf
