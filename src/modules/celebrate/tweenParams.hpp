#pragma once
// Short form of a one-property tween for the animation modules.
#include <functional>
#include <string>

#include "engine/scheduler.hpp"

namespace tf {

inline eng::TweenParams tweenParams(eng::Prop prop, double to, double time, double delay,
                                    const std::string& tag,
                                    std::function<void()> onComplete = nullptr,
                                    std::function<void()> onStart = nullptr) {
  eng::TweenParams p;
  p.to = {{prop, to}};
  p.time = time;
  p.delay = delay;
  p.tag = tag;
  p.onComplete = std::move(onComplete);
  p.onStart = std::move(onStart);
  return p;
}

}  // namespace tf
