#pragma once
// One game clock in ms, tweens, timers and per-frame callbacks. Everything is driven by
// advance(); real runs call it with wall time in fixed steps, headless runs virtually.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display.hpp"
#include "types.hpp"

namespace eng {

enum class Prop { X, Y, Alpha, XScale, YScale, Rotation, MaskX, MaskY };

struct TweenTarget {
  Prop prop;
  double to;
};

struct TweenParams {
  std::vector<TweenTarget> to;
  double time = 500;   // ms
  double delay = 0;    // ms
  Easing easing = Easing::Linear;
  std::string tag;
  std::function<void()> onComplete;
  std::function<void()> onStart;
};

using TweenId = std::uint64_t;
using TimerId = std::uint64_t;
using FrameId = std::uint64_t;

class Scheduler {
 public:
  double now() const { return now_; }

  // Tween properties of obj from their values at the tween's start (after the delay).
  TweenId tweenTo(const ObjectPtr& obj, TweenParams p);
  // Tween from the given values to the object's current values (they are set at once).
  TweenId tweenFrom(const ObjectPtr& obj, TweenParams p);
  void cancelTween(TweenId id);
  void cancelTag(const std::string& tag);
  void cancelObject(const DisplayObject* obj);
  void pauseTag(const std::string& tag);
  void resumeTag(const std::string& tag);
  void cancelAllTweens();
  size_t liveTweens() const;

  // One-shot (iterations 1) or repeating (iterations > 1, or 0 = forever) timer.
  // With an owner, the timer dies when the owner is destroyed or removed.
  TimerId timer(double delayMs, std::function<void()> fn, int iterations = 1,
                const ObjectPtr& owner = nullptr);
  void cancelTimer(TimerId id);
  void pauseTimer(TimerId id);
  void resumeTimer(TimerId id);
  bool timerActive(TimerId id) const;
  size_t liveTimers() const;

  // Called once per frame with the frame's time.
  FrameId onFrame(std::function<void(double nowMs)> fn, const ObjectPtr& owner = nullptr);
  void removeFrame(FrameId id);
  size_t liveFrameCallbacks() const;

  // Advance the clock to now + dt, running due timers in time order, then tweens, then
  // per-frame callbacks.
  void advance(double dtMs);
  void reset();  // drop everything, clock to 0 (tests)

  // A step cut short: the clock stays where something asked it to stop (a scene change that
  // waits for its files), and the rest of the step runs once finishStep() is called.
  // stopStep() inside advance() stops it after the timer that is running (tweens and frame
  // callbacks finish their step); holdStep(dt) cuts a step that has not begun.
  void stopStep() {
    if (advancing_) stopAsked_ = true;
  }
  void holdStep(double dtMs);
  bool stepCut() const { return cut_; }
  void finishStep();

 private:
  struct Tween {
    TweenId id;
    std::weak_ptr<DisplayObject> obj;
    std::vector<TweenTarget> to;
    std::vector<double> from;
    double startAt, time;
    Easing easing;
    std::string tag;
    std::function<void()> onComplete, onStart;
    bool started = false, paused = false, dead = false;
    double pausedAt = 0;
  };
  struct Timer {
    TimerId id;
    double due, delay;
    int remaining;  // 0 = forever
    std::function<void()> fn;
    std::weak_ptr<DisplayObject> owner;
    bool hasOwner = false, paused = false, dead = false;
    double leftWhenPaused = 0;
  };
  struct Frame {
    FrameId id;
    std::function<void(double)> fn;
    std::weak_ptr<DisplayObject> owner;
    bool hasOwner = false, dead = false;
  };
  void stepTweens();
  double now_ = 0;
  bool advancing_ = false, stopAsked_ = false, cut_ = false;
  double cutTarget_ = 0;  // where the cut step ends
  std::uint64_t nextId_ = 1;
  std::vector<std::shared_ptr<Tween>> tweens_;
  std::vector<std::shared_ptr<Timer>> timers_;
  std::vector<std::shared_ptr<Frame>> frames_;
};

double getProp(const DisplayObject& o, Prop p);
void setProp(DisplayObject& o, Prop p, double v);

}  // namespace eng
