#pragma once
// Needs work: a few flowers tossed up that drift gently down.
#include "modules/celebrate/particleEffects.hpp"

namespace tf {

class ParticlesNeedsWork {
 public:
  static constexpr double kBurstWindowMs = 900;
  ParticleEffectPtr getAnimation(const eng::GroupPtr& layer);
};

ParticlesNeedsWork& particlesNeedsWork();

}  // namespace tf
