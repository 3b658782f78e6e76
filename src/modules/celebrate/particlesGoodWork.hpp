#pragma once
// Good work: butterflies rising and confetti fluttering down, a new butterfly colour and
// confetti colour on every burst.
#include <array>
#include <string>

#include "engine/types.hpp"
#include "modules/celebrate/particleEffects.hpp"

namespace tf {

class ParticlesGoodWork {
 public:
  static constexpr double kBurstWindowMs = 1000;
  static const std::array<std::string, 4> kButterflies;  // "pink", "purple", "White", "Yellow"
  static const std::array<eng::Color, 4> kConfettiColors;

  ParticleEffectPtr getAnimation(const eng::GroupPtr& layer);

  // The picks of the latest burst (indexes into the tables above).
  int lastButterfly = 0, lastColor = 0;
};

ParticlesGoodWork& particlesGoodWork();

}  // namespace tf
