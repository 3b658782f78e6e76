#pragma once
// Touch routing: front-to-back over the display list, a consuming listener stops the touch;
// touches nobody consumed go to the app-level stream. Mouse drives touches on desktop.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "display.hpp"
#include "types.hpp"

namespace eng {

using ListenerHandle = std::uint64_t;

class Input {
 public:
  // Feed one touch point (content coordinates). Began starts a touch with that id.
  void touch(TouchPhase phase, double x, double y, int id = 0);
  // Route later phases of touch `id` to obj only (nullptr releases).
  void setFocus(const ObjectPtr& obj, int id = 0);

  ListenerHandle addRuntimeTouchListener(std::function<void(const TouchEvent&)> fn);
  void removeRuntimeTouchListener(ListenerHandle h);

  // Key listeners run newest first until one reports the key as handled.
  ListenerHandle addKeyListener(std::function<bool(const KeyEvent&)> fn);
  void removeKeyListener(ListenerHandle h);
  bool key(const std::string& keyName, const std::string& phase);

  // System notices: "applicationStart", "applicationSuspend", "applicationResume", "applicationExit".
  ListenerHandle addSystemListener(std::function<void(const std::string&)> fn);
  void removeSystemListener(ListenerHandle h);
  void systemEvent(const std::string& type);

  void attach(const GroupPtr& stage) { stage_ = stage; }
  // Objects that touches can reach at a point, in the order they are offered the touch (for
  // tests and the bot): front to back, except that among small targets (buttons, fruits) the
  // one nearest to the finger comes first.
  std::vector<ObjectPtr> hitTest(double x, double y) const;
  // Smallest touch area in content units (a finger's 44 points on the device); a target drawn
  // smaller takes touches in a box of this size around its picture. 0: exact pictures only.
  double minHitSize = 0;
  static constexpr double kMinTouchPoints = 44;
  // A touchable object this large (a quarter of the screen) is a backdrop, not a target.
  double backdropArea = 768.0 * 1024.0 / 4;
  // The box in which `o` takes touches: its bounds, grown to minHitSize where smaller.
  DisplayObject::Box hitArea(const DisplayObject& o) const;
  bool withinHitArea(const DisplayObject& o, double x, double y) const;
  size_t runtimeListenerCount() const { return runtime_.size(); }
  // Touches and keys fed so far: a frame that took input is drawn at once.
  std::uint64_t eventCount() const { return events_; }
  void clear();

 private:
  struct Active {
    double xStart, yStart;
    std::weak_ptr<DisplayObject> focus;
    bool hasFocus = false;
  };
  bool deliver(const TouchEvent& e);
  GroupPtr stage_;
  std::map<int, Active> active_;
  std::uint64_t next_ = 1;
  std::uint64_t events_ = 0;
  std::vector<std::pair<ListenerHandle, std::function<void(const TouchEvent&)>>> runtime_;
  std::vector<std::pair<ListenerHandle, std::function<bool(const KeyEvent&)>>> keys_;
  std::vector<std::pair<ListenerHandle, std::function<void(const std::string&)>>> system_;
};

}  // namespace eng
