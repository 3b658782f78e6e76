#pragma once
// Turns every finished app-level touch (one no display object consumed) into a swipe in
// one of four directions or a plain tap, reported by name to whoever started it.
#include <functional>
#include <optional>

#include "engine/input.hpp"

namespace tf {

class Swipe {
 public:
  static constexpr char SWIPE_LEFT[] = "swipe left";
  static constexpr char SWIPE_RIGHT[] = "swipe right";
  static constexpr char SWIPE_UP[] = "swipe up";
  static constexpr char SWIPE_DOWN[] = "swipe down";
  static constexpr char CLICK[] = "touch end no swipe";
  static constexpr double kTimeLimitMs = 400;

  using Report = std::function<void(const char* name)>;
  // Takes the threshold of the app-wide values and listens to the engine's touch stream,
  // reporting each gesture by one of the names above. Calling it again (a fresh engine in
  // tests) starts over.
  void start(Report report);
  void stop();
  void handle(const eng::TouchEvent& e);
  double threshold() const { return threshold_; }

 private:
  struct Mark {
    double x, y, time;
  };
  double threshold_ = 180;
  std::optional<Mark> start_, end_;
  std::optional<eng::ListenerHandle> handle_;
  Report report_;
};

Swipe& swipe();

}  // namespace tf
