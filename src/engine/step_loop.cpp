/*
 * Keeps a balance of owed game time: elapse adds to it and pass spends it in fixed engine steps.
 */
#include "step_loop.hpp"

#include <algorithm>

#include "engine.hpp"

namespace eng {

void StepLoop::elapse(double ms) { owedMs_ += std::min(kMaxGapMs, ms); }

// The 1e-9 slack keeps a clock whose summed steps land a rounding error short from running another
// tiny step.
bool StepLoop::endReached() const { return endMs_ >= 0 && engine_.now() + 1e-9 >= endMs_; }

bool StepLoop::ended() const { return engine_.quitRequested() || endReached(); }

int StepLoop::pass(bool drawEach) {
  bool waits = engine_.sceneWaits();
  int steps = 0;
  while (!waits && owedMs_ >= kStepMs && steps < kMaxSteps && !ended()) {
    engine_.step(endMs_ < 0 ? kStepMs : std::min(kStepMs, endMs_ - engine_.now()), drawEach);
    owedMs_ -= kStepMs;
    ++steps;
    waits = engine_.scenes().waiting();
  }
  if (steps == kMaxSteps || waits) owedMs_ = 0;
  waiting_ = waits;
  return steps;
}

}  // namespace eng
