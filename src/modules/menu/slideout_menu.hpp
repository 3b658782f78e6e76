#pragma once
// The side menu that slides in from the left over every scene and overlay: sharing, the
// sound setting, home, the level chooser, the high scores and the maker's other games.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/display.hpp"
#include "engine/input.hpp"
#include "modules/app/eventManager.hpp"
#include "modules/scenery/uiAppControls.hpp"

namespace tf {

struct MenuItemIcon {
  std::string src;
  double width = 0, height = 0;
};

// What addItem takes. An entry without eventName does not react to touches.
struct MenuItem {
  std::string type;  // "top_menu", "main_menu" or "secondary_menu"
  int order = 0;     // place within its kind, from 0
  std::string title;
  MenuItemIcon icon;
  std::string eventName;
  nlohmann::json eventData;
};

// Font, colour and rows of one kind of entry.
struct MenuItemStyle {
  std::string font;
  double fontSize = 30;
  eng::Color color;  // components 0 to 1
  double rowHeight = 0;
  double firstRowTop = 0;
};

class SlideoutMenu {
 public:
  static constexpr double kWidth = 573;
  static constexpr double kHeight = 1366;
  static constexpr double kSlideMs = 700;
  static constexpr double kTapTolerance = 25;
  static constexpr double kCloseDragDistance = 100;

  // Builds the menu into the scenes' top layer and starts listening; a second call (a
  // fresh engine) builds it anew.
  void initialize();
  void toggle();
  // Closes the menu even while it is still sliding in (an entry chosen, a close asked for).
  void closeEvenMidSlide();
  void show();
  void hide();
  bool isShown() const;
  void showRequest();

  // The style of a kind of entry; nullptr for an unknown kind.
  static const MenuItemStyle* styleOf(const std::string& type);
  // The distance from one row to the next: the style's row height, or a finger's 44 points
  // on devices where that is taller, so that every row takes a whole finger.
  static double rowPitch(const MenuItemStyle& style);

  eng::GroupPtr group() const { return group_; }
  bool isBusy() const { return busy_; }
  struct Entry {
    MenuItem item;
    eng::GroupPtr row;
    std::shared_ptr<eng::Rect> touchArea;
    std::shared_ptr<eng::Text> title;
    std::shared_ptr<eng::Image> icon;
  };
  const std::vector<Entry>& entries() const { return entries_; }
  // The entry with that title (tests, bots); nullptr when there is none.
  const Entry* entry(const std::string& title) const;
  // The entries' words again, in the language now chosen.
  void relabel();
  static double radioGap(const std::string& first, const RadioOptions& o);
  RadioPairPtr soundRadio() const { return soundRadio_; }
  std::shared_ptr<eng::Rect> outsideArea() const { return outside_; }

 private:
  void addItem(const MenuItem& item);
  bool onItemTouch(size_t index, const eng::TouchEvent& e);
  bool onOutsideTouch(const eng::TouchEvent& e);
  void handleMenuItemAction(const MenuItem& item);
  void onSlideEnd();
  void onSoundOption(const std::string& name);
  void showStoredSound();
  void removeListeners();
  bool onKey(const eng::KeyEvent& k);
  void showKeyHighlight();

  eng::GroupPtr group_;
  std::shared_ptr<eng::Rect> outside_;
  std::shared_ptr<eng::Image> panel_;
  std::vector<Entry> entries_;
  RadioPairPtr soundRadio_;
  RadioOptions soundOptions_;  // what the sound switch was made with (its words' font and room)
  bool busy_ = false;
  bool closing_ = false;  // the slide under way is the closing one
  // In a language read from the right the menu stands at the right edge, slides in from the
  // right, opens on a swipe to the left, and its rows read from the right.
  bool fromRight_ = false;
  void placeForDirection();
  double closedX() const { return fromRight_ ? kWidth : -kWidth; }
  double panelLeft() const;
  bool entryTouchOpen_ = false;
  std::vector<std::pair<std::string, ListenerId>> listeners_;
  std::optional<eng::ListenerHandle> keyHandle_;
  std::optional<size_t> keyIndex_;
  std::shared_ptr<eng::Rect> keyHighlight_;
};

SlideoutMenu& slideoutMenu();

}  // namespace tf
