#pragma once
// A result screen's particle effect: one emitter "Launcher" in the middle of the screen that
// bursts once a frame during a short window, then lets the particles drift and fade.
#include <functional>
#include <memory>

#include "engine/display.hpp"
#include "engine/particles.hpp"
#include "engine/scheduler.hpp"

namespace tf {

class ParticleEffect {
 public:
  static constexpr const char* kEmitter = "Launcher";
  static constexpr double kDesignY = 800;
  static constexpr double kStopMs = 10000;

  ParticleEffect(eng::GroupPtr layer, double burstWindowMs);
  ~ParticleEffect();

  // Starts the emitter, the per-frame bursts and the 10000 ms stop.
  void play();
  // Stops at once; harmless twice and before play.
  void clean();

  // Runs before each burst (good work changes its pictures and colours here).
  std::function<void()> beforeBurst;

  double burstWindowMs() const { return burstWindowMs_; }
  int burstCount() const { return bursts_; }
  bool running() const { return frame_ != 0; }
  const eng::GroupPtr& layer() const { return layer_; }

  // Makes the emitter at the centre of the content area, design y 800.
  void createLauncher();

 private:
  void onFrame(double nowMs);
  void stop();
  eng::GroupPtr layer_;
  double burstWindowMs_;
  double startedAt_ = 0;
  int bursts_ = 0;
  eng::FrameId frame_ = 0;
  eng::TimerId stopTimer_ = 0;
  bool cleaned_ = false;
};

using ParticleEffectPtr = std::shared_ptr<ParticleEffect>;

// Settings shared by every type of the effects: full alpha, scale 1, normal facing.
eng::ParticleTypeSettings baseParticleType();

}  // namespace tf
