/*
 * Remembers where and when a touch began and, when it ends, names the gesture from the distance
 * and time between the two.
 */
#include "libs/swipe.hpp"

#include <cmath>

#include "engine/engine.hpp"
#include "libs/appValues.hpp"

namespace tf {

void Swipe::start(Report report) {
  // Drops an earlier listener first, so a second start does not report each touch twice.
  stop();
  report_ = std::move(report);
  threshold_ = appValues().swipeDistanceThreshold;
  start_.reset();
  end_.reset();
  handle_ = eng::engine().input().addRuntimeTouchListener([this](const eng::TouchEvent& e) { handle(e); });
}

void Swipe::stop() {
  if (handle_) eng::engine().input().removeRuntimeTouchListener(*handle_);
  handle_.reset();
}

void Swipe::handle(const eng::TouchEvent& e) {
  if (e.phase == eng::TouchPhase::Began) {
    start_ = Mark{e.x, e.y, e.time};
    return;
  }
  if (e.phase != eng::TouchPhase::Ended) return;
  end_ = Mark{e.x, e.y, e.time};
  if (!start_) return;
  double dx = end_->x - start_->x, dy = end_->y - start_->y;
  double adx = std::fabs(dx), ady = std::fabs(dy);
  const char* name = CLICK;
  // With a threshold of 180, moving by -200, 50 in 300 ms is a left swipe; at 400 ms it is a
  // click.
  if ((adx >= threshold_ || ady >= threshold_) && end_->time - start_->time < kTimeLimitMs) {
    if (adx > ady) name = dx < 0 ? SWIPE_LEFT : SWIPE_RIGHT;
    else name = dy < 0 ? SWIPE_UP : SWIPE_DOWN;
  }
  if (report_) report_(name);
}

Swipe& swipe() {
  static Swipe s;
  return s;
}

}  // namespace tf
