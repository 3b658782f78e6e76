/*
 * Runs one timed particle effect on the shared particle system, driven by the engine's scheduler.
 * The launcher has to be created and given its particle types before play() starts it. A frame
 * callback then moves the particles and fires bursts until the window closes, and a timer or
 * clean() ends the effect.
 */
#include "modules/celebrate/particleEffects.hpp"

#include "engine/engine.hpp"
#include "libs/gameUtils.hpp"
#include "libs/tableUtils.hpp"

namespace tf {

ParticleEffect::ParticleEffect(eng::GroupPtr layer, double burstWindowMs)
    : layer_(std::move(layer)), burstWindowMs_(burstWindowMs) {
  // Draw the particles' randomness from the game's generator so seeded runs repeat.
  eng::particles().seed(tableUtils().generator()());
}

ParticleEffect::~ParticleEffect() {
  if (!cleaned_) clean();
}

void ParticleEffect::createLauncher() {
  eng::particles().createEmitter(kEmitter, layer_, eng::engine().contentWidth() / 2,
                                 gameUtils().getY(kDesignY), 0);
}

void ParticleEffect::play() {
  // A running or cleaned effect ignores the call; one ended by its timer can be played again.
  if (cleaned_ || frame_) return;
  auto& sch = eng::engine().scheduler();
  startedAt_ = sch.now();
  eng::particles().startEmitter(kEmitter);
  frame_ = sch.onFrame([this](double now) { onFrame(now); });
  stopTimer_ = sch.timer(kStopMs, [this] {
    stopTimer_ = 0;
    stop();
  });
}

void ParticleEffect::onFrame(double now) {
  eng::particles().update();
  // Bursts are counted in frames: a 1000 ms window gives about 60 at 60 frames a second. Updates
  // go on afterwards so the particles finish their flight.
  if (now - startedAt_ < burstWindowMs_) {
    if (beforeBurst) beforeBurst();
    eng::particles().fireEmitter(kEmitter);
    ++bursts_;
  }
}

void ParticleEffect::stop() {
  if (frame_) eng::engine().scheduler().removeFrame(frame_);
  frame_ = 0;
  eng::particles().clearAll();
}

void ParticleEffect::clean() {
  if (cleaned_) return;
  cleaned_ = true;
  if (frame_) eng::engine().scheduler().removeFrame(frame_);
  frame_ = 0;
  if (stopTimer_) eng::engine().scheduler().cancelTimer(stopTimer_);
  stopTimer_ = 0;
  eng::particles().clearAll();
  beforeBurst = nullptr;
}

eng::ParticleTypeSettings baseParticleType() {
  eng::ParticleTypeSettings s;
  s.startAlpha = 1;
  s.alphaVariation = 0;
  s.startScale = 1;
  s.largestScale = 1;
  s.scaleInSpeed = 0.5;
  s.faceDirection = true;
  s.killOutsideScreen = true;
  s.emissionRadius = 50;
  return s;
}

}  // namespace tf
