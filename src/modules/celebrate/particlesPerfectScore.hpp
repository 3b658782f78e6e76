#pragma once
// Perfect score: balloons floating up, streamers and confetti raining down.
#include "modules/celebrate/particleEffects.hpp"

namespace tf {

class ParticlesPerfectScore {
 public:
  static constexpr double kBurstWindowMs = 300;
  ParticleEffectPtr getAnimation(const eng::GroupPtr& layer);
};

ParticlesPerfectScore& particlesPerfectScore();

}  // namespace tf
