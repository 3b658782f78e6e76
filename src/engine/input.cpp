#include "input.hpp"

#include <algorithm>
#include <cmath>

#include "engine.hpp"

namespace eng {

namespace {

bool inside(const DisplayObject& o, double cx, double cy) {
  auto p = o.contentToLocal(cx, cy);
  if (!p) return false;
  return p->x >= 0 && p->y >= 0 && p->x <= o.width() && p->y <= o.height();
}

struct Candidate {
  ObjectPtr obj;
  bool backdrop = false;  // a panel or a dimmed screen: stays where the drawing order puts it
  double toBox = 0;       // distance from the point to the picture (0: on it)
  double toCentre = 0;
};

DisplayObject::Box grown(DisplayObject::Box b, double minSize) {
  double w = b.xMax - b.xMin, h = b.yMax - b.yMin;
  if (w < minSize) {
    b.xMin -= (minSize - w) / 2;
    b.xMax += (minSize - w) / 2;
  }
  if (h < minSize) {
    b.yMin -= (minSize - h) / 2;
    b.yMax += (minSize - h) / 2;
  }
  return b;
}

struct Reach {
  double x, y, minSize, backdropArea;
};

// A listener's object hit at the point, exactly or within its grown touch area.
void consider(const ObjectPtr& o, bool exact, const Reach& r, std::vector<Candidate>& out) {
  if (!o->hasTouchListener()) return;
  if (r.minSize <= 0) {
    if (exact) out.push_back({o});
    return;
  }
  auto b = o->contentBounds();
  double w = b.xMax - b.xMin, h = b.yMax - b.yMin;
  double dx = std::max({b.xMin - r.x, 0.0, r.x - b.xMax}), dy = std::max({b.yMin - r.y, 0.0, r.y - b.yMax});
  Candidate c{o, w * h >= r.backdropArea, exact ? 0.0 : std::hypot(dx, dy),
              std::hypot(r.x - (b.xMin + b.xMax) / 2, r.y - (b.yMin + b.yMax) / 2)};
  if (!exact) {
    auto g = grown(b, r.minSize);
    if (r.x < g.xMin || r.x > g.xMax || r.y < g.yMin || r.y > g.yMax) return;
  }
  out.push_back(c);
}

// Collect, front to back, the objects with a touch listener that the point reaches.
// Returns whether anything in the subtree was hit exactly (for groups with listeners).
bool collect(const ObjectPtr& o, const Reach& r, std::vector<Candidate>& out) {
  if (!o->isVisible && !o->isHitTestable) return false;
  if (o->kind() == ObjectKind::Group) {
    auto& g = static_cast<Group&>(*o);
    bool any = false;
    auto kids = g.children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) any = collect(*it, r, out) || any;
    consider(o, any, r, out);
    return any;
  }
  if (o->alpha <= 0 && !o->isHitTestable) return false;
  bool exact = inside(*o, r.x, r.y);
  consider(o, exact, r, out);
  return exact;
}

}  // namespace

std::vector<ObjectPtr> Input::hitTest(double x, double y) const {
  std::vector<Candidate> found;
  if (stage_) collect(stage_, Reach{x, y, minHitSize, backdropArea}, found);
  // Between two backdrops (or before the first) the targets go nearest first: a picture
  // under the finger, then the closest grown touch area, so touch areas never overlap in
  // effect. A backdrop in front (a dimmed screen) still takes the touch before what is behind it.
  auto from = found.begin();
  while (from != found.end()) {
    auto to = std::find_if(from, found.end(), [](const Candidate& c) { return c.backdrop; });
    std::stable_sort(from, to, [](const Candidate& a, const Candidate& b) {
      if (a.toBox != b.toBox) return a.toBox < b.toBox;
      return a.toCentre < b.toCentre;
    });
    from = to == found.end() ? to : to + 1;
  }
  std::vector<ObjectPtr> out;
  for (auto& c : found) out.push_back(c.obj);
  return out;
}

DisplayObject::Box Input::hitArea(const DisplayObject& o) const { return grown(o.contentBounds(), minHitSize); }

bool Input::withinHitArea(const DisplayObject& o, double x, double y) const {
  auto b = hitArea(o);
  return x >= b.xMin && x <= b.xMax && y >= b.yMin && y <= b.yMax;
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
  ++events_;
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
  ++events_;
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
