#include "input.hpp"

#include <algorithm>

#include "engine.hpp"

namespace eng {

namespace {

bool inside(const DisplayObject& o, double cx, double cy) {
  auto p = o.contentToLocal(cx, cy);
  if (!p) return false;
  return p->x >= 0 && p->y >= 0 && p->x <= o.width() && p->y <= o.height();
}

// Collect, front to back, the objects with a touch listener that the point reaches.
// Returns whether anything in the subtree was hit (for groups with listeners).
bool collect(const ObjectPtr& o, double x, double y, std::vector<ObjectPtr>& out) {
  if (!o->isVisible && !o->isHitTestable) return false;
  if (o->kind() == ObjectKind::Group) {
    auto& g = static_cast<Group&>(*o);
    bool any = false;
    auto kids = g.children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) any = collect(*it, x, y, out) || any;
    if (any && o->hasTouchListener()) out.push_back(o);
    return any;
  }
  if (o->alpha <= 0 && !o->isHitTestable) return false;
  if (!inside(*o, x, y)) return false;
  if (o->hasTouchListener()) out.push_back(o);
  return true;
}

}  // namespace

std::vector<ObjectPtr> Input::hitTest(double x, double y) const {
  std::vector<ObjectPtr> out;
  if (stage_) collect(stage_, x, y, out);
  return out;
}

bool Input::deliver(const TouchEvent& e) {
  auto& a = active_[e.id];
  if (a.hasFocus) {
    if (auto f = a.focus.lock(); f && !f->isRemoved()) return f->dispatchTouch(e);
    a.hasFocus = false;
  }
  // While scenes change, objects take no touches.
  if (engine().initialized() && engine().scenes().isTransitioning()) return false;
  for (auto& o : hitTest(e.x, e.y)) {
    if (o->isRemoved() && !o->parent()) continue;
    if (o->dispatchTouch(e)) return true;
    // A listener may have taken the focus for this touch.
    if (active_[e.id].hasFocus) return true;
  }
  return false;
}

void Input::touch(TouchPhase phase, double x, double y, int id) {
  if (phase == TouchPhase::Began) active_[id] = Active{x, y, {}, false};
  auto it = active_.find(id);
  if (it == active_.end()) return;  // moves of a touch that never began
  TouchEvent e;
  e.id = id;
  e.phase = phase;
  e.x = x;
  e.y = y;
  e.xStart = it->second.xStart;
  e.yStart = it->second.yStart;
  e.time = engine().initialized() ? engine().now() : 0;
  bool consumed = deliver(e);
  if (!consumed) {
    auto listeners = runtime_;
    for (auto& [h, fn] : listeners) fn(e);
  }
  if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) active_.erase(id);
}

void Input::setFocus(const ObjectPtr& obj, int id) {
  auto it = active_.find(id);
  if (it == active_.end()) return;
  it->second.focus = obj;
  it->second.hasFocus = static_cast<bool>(obj);
}

ListenerHandle Input::addRuntimeTouchListener(std::function<void(const TouchEvent&)> fn) {
  runtime_.emplace_back(next_, std::move(fn));
  return next_++;
}

void Input::removeRuntimeTouchListener(ListenerHandle h) {
  runtime_.erase(std::remove_if(runtime_.begin(), runtime_.end(), [h](auto& p) { return p.first == h; }),
                 runtime_.end());
}

ListenerHandle Input::addKeyListener(std::function<bool(const KeyEvent&)> fn) {
  keys_.emplace_back(next_, std::move(fn));
  return next_++;
}

void Input::removeKeyListener(ListenerHandle h) {
  keys_.erase(std::remove_if(keys_.begin(), keys_.end(), [h](auto& p) { return p.first == h; }), keys_.end());
}

bool Input::key(const std::string& keyName, const std::string& phase) {
  KeyEvent e{keyName, phase};
  auto listeners = keys_;
  for (auto& [h, fn] : listeners)
    if (fn(e)) return true;
  return false;
}

ListenerHandle Input::addSystemListener(std::function<void(const std::string&)> fn) {
  system_.emplace_back(next_, std::move(fn));
  return next_++;
}

void Input::removeSystemListener(ListenerHandle h) {
  system_.erase(std::remove_if(system_.begin(), system_.end(), [h](auto& p) { return p.first == h; }),
                system_.end());
}

void Input::systemEvent(const std::string& type) {
  auto listeners = system_;
  for (auto& [h, fn] : listeners) fn(type);
}

void Input::clear() {
  active_.clear();
  runtime_.clear();
  keys_.clear();
  system_.clear();
  stage_.reset();
}

}  // namespace eng
