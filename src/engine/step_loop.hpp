#pragma once
// The one main loop of every platform. Time comes in (the wall clock's in a window or a page,
// one whole step per pass headless) and the game moves in fixed steps of 1000/60 ms, so its
// motion is the same at any display rate and a seeded run is the same on every platform.
namespace eng {

class Engine;

class StepLoop {
 public:
  static constexpr double kStepMs = 1000.0 / 60.0;
  // Steps in one pass at most: a longer backlog is dropped rather than raced through.
  static constexpr int kMaxSteps = 8;
  // Time passed between two passes that counts at most: a stall (a debugger, a drag of the
  // window, a hidden tab) does not fast-forward the game.
  static constexpr double kMaxGapMs = 250;

  // endMs < 0: no end; else the loop ends when the game clock reaches it.
  StepLoop(Engine& engine, double endMs) : engine_(engine), endMs_(endMs < 0 ? -1 : endMs) {}

  // Time passed since the last pass.
  void elapse(double ms);
  // Forget the time owed (the game was away).
  void drop() { owedMs_ = 0; }
  // One pass: the scene changes whose files came in are made, then the steps the time owed
  // makes due (each drawn when drawEach), until the game quits, a scene change waits for its
  // files (the game clock stands still then) or the end is reached; the last step before the
  // end is cut to land on it. Returns how many steps ran.
  int pass(bool drawEach = false);
  // The game quit, or the clock reached the end.
  bool ended() const;
  bool endReached() const;
  // A scene change waited for its files at the end of the latest pass.
  bool waiting() const { return waiting_; }
  // Until the next step is due.
  double msToNextStep() const { return kStepMs - owedMs_; }

 private:
  Engine& engine_;
  double endMs_;
  double owedMs_ = 0;
  bool waiting_ = false;
};

}  // namespace eng
