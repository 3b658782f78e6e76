/*
 * Runs tweens, timers and per-frame callbacks off one millisecond clock that moves only in
 * advance(). A step fires the due timers in time order, moving the clock to each, then updates the
 * tweens and the frame callbacks at the step's end. Cancelling only marks an entry dead; the lists
 * are swept after their loops, so a callback may cancel or add entries while a list is being
 * walked. A timer can cut a step short through stopStep(), and finishStep() later runs what was
 * left. Objects are held weakly, so scheduled work never keeps one alive.
 */
#include "scheduler.hpp"

#include <algorithm>

namespace eng {

namespace {
// An object counts as gone once it is destroyed or taken out of the display list, or
// when any group above it was taken out.
bool isGone(const std::shared_ptr<DisplayObject>& o) {
  if (!o) return true;
  if (o->isRemoved()) return true;
  // Removing a group is enough to stop the work of everything inside it, however deep.
  for (auto p = o->parent(); p; p = p->parent())
    if (p->isRemoved()) return true;
  return false;
}
}  // namespace

double getProp(const DisplayObject& o, Prop p) {
  switch (p) {
    case Prop::X: return o.x;
    case Prop::Y: return o.y;
    case Prop::Alpha: return o.alpha;
    case Prop::XScale: return o.xScale;
    case Prop::YScale: return o.yScale;
    case Prop::Rotation: return o.rotation;
    case Prop::MaskX: return o.maskX;
    case Prop::MaskY: return o.maskY;
  }
  return 0;
}

void setProp(DisplayObject& o, Prop p, double v) {
  switch (p) {
    case Prop::X: o.x = v; break;
    case Prop::Y: o.y = v; break;
    // Only alpha is limited: 1.2 is stored as 1, while the other properties take values outside
    // their end points.
    case Prop::Alpha: o.alpha = std::clamp(v, 0.0, 1.0); break;
    case Prop::XScale: o.xScale = v; break;
    case Prop::YScale: o.yScale = v; break;
    case Prop::Rotation: o.rotation = v; break;
    case Prop::MaskX: o.maskX = v; break;
    case Prop::MaskY: o.maskY = v; break;
  }
}

TweenId Scheduler::tweenTo(const ObjectPtr& obj, TweenParams p) {
  auto t = std::make_shared<Tween>();
  t->id = nextId_++;
  t->obj = obj;
  t->to = std::move(p.to);
  t->startAt = now_ + std::max(0.0, p.delay);
  t->time = std::max(0.0, p.time);
  t->easing = p.easing;
  t->tag = std::move(p.tag);
  t->onComplete = std::move(p.onComplete);
  t->onStart = std::move(p.onStart);
  tweens_.push_back(t);
  return t->id;
}

// Swaps the ends: with x at 100 and a target of 20, x becomes 20 at once and the tween runs back
// to 100. During a delay the object already shows the 20. Ids start at 1, so the 0 returned for a
// null object matches no tween.
TweenId Scheduler::tweenFrom(const ObjectPtr& obj, TweenParams p) {
  if (!obj) return 0;
  std::vector<TweenTarget> back;
  for (auto& tt : p.to) {
    back.push_back({tt.prop, getProp(*obj, tt.prop)});
    setProp(*obj, tt.prop, tt.to);
  }
  p.to = back;
  return tweenTo(obj, std::move(p));
}

void Scheduler::cancelTween(TweenId id) {
  for (auto& t : tweens_)
    if (t->id == id) t->dead = true;
}

void Scheduler::cancelTag(const std::string& tag) {
  for (auto& t : tweens_)
    if (t->tag == tag) t->dead = true;
}

void Scheduler::cancelObject(const DisplayObject* obj) {
  for (auto& t : tweens_) {
    auto o = t->obj.lock();
    // A null obj matches the tweens whose object has already been destroyed.
    if (o.get() == obj) t->dead = true;
  }
}

void Scheduler::pauseTag(const std::string& tag) {
  for (auto& t : tweens_)
    if (t->tag == tag && !t->paused) {
      t->paused = true;
      t->pausedAt = now_;
    }
}

void Scheduler::resumeTag(const std::string& tag) {
  for (auto& t : tweens_)
    if (t->tag == tag && t->paused) {
      t->paused = false;
      // Shifting the start by the pause keeps the progress. Started at 1000 for 500 ms, paused at
      // 1200 and resumed at 1700, it now starts at 1500 and is still 200 ms in.
      t->startAt += now_ - t->pausedAt;
    }
}

void Scheduler::cancelAllTweens() {
  for (auto& t : tweens_) t->dead = true;
}

size_t Scheduler::liveTweens() const {
  size_t n = 0;
  for (auto& t : tweens_)
    if (!t->dead && !isGone(t->obj.lock())) ++n;
  return n;
}

TimerId Scheduler::timer(double delayMs, std::function<void()> fn, int iterations, const ObjectPtr& owner) {
  auto t = std::make_shared<Timer>();
  t->id = nextId_++;
  t->delay = std::max(0.0, delayMs);
  t->due = now_ + t->delay;
  t->remaining = std::max(0, iterations);
  t->fn = std::move(fn);
  if (owner) {
    t->owner = owner;
    // An empty weak pointer looks the same as an expired one, so this flag tells a timer without
    // an owner from one whose owner is gone.
    t->hasOwner = true;
  }
  timers_.push_back(t);
  return t->id;
}

void Scheduler::cancelTimer(TimerId id) {
  for (auto& t : timers_)
    if (t->id == id) t->dead = true;
}

void Scheduler::pauseTimer(TimerId id) {
  for (auto& t : timers_)
    if (t->id == id && !t->paused && !t->dead) {
      t->paused = true;
      t->leftWhenPaused = std::max(0.0, t->due - now_);
    }
}

void Scheduler::resumeTimer(TimerId id) {
  for (auto& t : timers_)
    if (t->id == id && t->paused && !t->dead) {
      t->paused = false;
      t->due = now_ + t->leftWhenPaused;
    }
}

bool Scheduler::timerActive(TimerId id) const {
  // A paused timer still counts as active.
  for (auto& t : timers_)
    if (t->id == id) return !t->dead;
  return false;
}

size_t Scheduler::liveTimers() const {
  size_t n = 0;
  for (auto& t : timers_)
    if (!t->dead && !(t->hasOwner && isGone(t->owner.lock()))) ++n;
  return n;
}

FrameId Scheduler::onFrame(std::function<void(double)> fn, const ObjectPtr& owner) {
  auto f = std::make_shared<Frame>();
  f->id = nextId_++;
  f->fn = std::move(fn);
  if (owner) {
    f->owner = owner;
    f->hasOwner = true;
  }
  frames_.push_back(f);
  return f->id;
}

void Scheduler::removeFrame(FrameId id) {
  for (auto& f : frames_)
    if (f->id == id) f->dead = true;
}

size_t Scheduler::liveFrameCallbacks() const {
  size_t n = 0;
  for (auto& f : frames_)
    if (!f->dead && !(f->hasOwner && isGone(f->owner.lock()))) ++n;
  return n;
}

void Scheduler::stepTweens() {
  // Iterate by index: completions may add tweens (they start on the next step).
  size_t count = tweens_.size();
  for (size_t i = 0; i < count; ++i) {
    // The shared copy keeps the tween alive if a callback's new tween makes the vector reallocate.
    auto t = tweens_[i];
    if (t->dead || t->paused) continue;
    auto obj = t->obj.lock();
    if (isGone(obj)) {
      // A tween that loses its object ends without its onComplete.
      t->dead = true;
      continue;
    }
    if (now_ < t->startAt) continue;
    if (!t->started) {
      t->started = true;
      t->from.clear();
      for (auto& tt : t->to) t->from.push_back(getProp(*obj, tt.prop));
      if (t->onStart) t->onStart();
      // onStart may have cancelled this very tween.
      if (t->dead) continue;
    }
    // A zero time jumps straight to the end and avoids dividing by zero.
    double frac = t->time <= 0 ? 1.0 : std::min(1.0, (now_ - t->startAt) / t->time);
    double e = applyEasing(t->easing, frac);
    for (size_t k = 0; k < t->to.size(); ++k)
      setProp(*obj, t->to[k].prop, t->from[k] + (t->to[k].to - t->from[k]) * e);
    if (frac >= 1.0) {
      t->dead = true;
      if (t->onComplete) {
        auto fn = std::move(t->onComplete);
        fn();
      }
    }
  }
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](auto& t) { return t->dead; }),
                tweens_.end());
}

void Scheduler::holdStep(double dtMs) {
  if (cut_) return;
  cut_ = true;
  cutTarget_ = now_ + std::max(0.0, dtMs);
}

void Scheduler::finishStep() {
  if (!cut_) return;
  // Cleared first, so that a timer in the rest of the step can cut it again.
  cut_ = false;
  advance(cutTarget_ - now_);
}

void Scheduler::advance(double dtMs) {
  double target = now_ + std::max(0.0, dtMs);
  advancing_ = true;
  stopAsked_ = false;
  // Timers fire in due order, each with the clock at its due time, so chained timers
  // keep exact millisecond timelines.
  for (;;) {
    // Checked before the next timer is picked, so timers due at the same moment wait too, as do
    // tweens and frame callbacks.
    if (stopAsked_) {
      // The clock waits at the time of the timer that asked; the rest of the step later.
      advancing_ = stopAsked_ = false;
      cut_ = true;
      cutTarget_ = target;
      timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](auto& t) { return t->dead; }),
                    timers_.end());
      return;
    }
    std::shared_ptr<Timer> next;
    for (auto& t : timers_) {
      if (t->dead || t->paused) continue;
      if (t->hasOwner && isGone(t->owner.lock())) {
        t->dead = true;
        continue;
      }
      // The strict comparison lets timers with equal due times fire in the order they were
      // created.
      if (t->due <= target + 1e-9 && (!next || t->due < next->due)) next = t;
    }
    if (!next) break;
    now_ = std::max(now_, next->due);
    if (next->remaining == 1) {
      // Marked before the call, so timerActive() is already false inside the last callback.
      next->dead = true;
    } else {
      if (next->remaining > 1) --next->remaining;
      // Counted from the due time, not the step's end: a 100 ms timer in a 250 ms step fires at
      // 100 and 200, then waits for 300. The minimum lets a repeating timer with no delay get past
      // the target and end the loop.
      next->due += std::max(next->delay, 1e-3);
    }
    auto fn = next->fn;
    fn();
  }
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](auto& t) { return t->dead; }),
                timers_.end());
  advancing_ = stopAsked_ = false;
  now_ = target;
  stepTweens();
  size_t count = frames_.size();
  for (size_t i = 0; i < count; ++i) {
    auto f = frames_[i];
    if (f->dead) continue;
    if (f->hasOwner && isGone(f->owner.lock())) {
      f->dead = true;
      continue;
    }
    f->fn(now_);
  }
  frames_.erase(std::remove_if(frames_.begin(), frames_.end(), [](auto& f) { return f->dead; }),
                frames_.end());
}

void Scheduler::reset() {
  // nextId_ runs on, so an id kept from before the reset cannot match a new entry.
  tweens_.clear();
  timers_.clear();
  frames_.clear();
  now_ = 0;
  advancing_ = stopAsked_ = cut_ = false;
}

}  // namespace eng
