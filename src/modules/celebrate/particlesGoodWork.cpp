/*
 * Builds the good-work effect: it registers a butterfly and a confetti type, attaches both to the
 * launcher and returns the effect for the caller to play. A hook run before each burst rewrites
 * the sequence and colour of the registered types, so the next particles differ from the last
 * ones. The latest picks are kept in the shared module object and reset by each getAnimation()
 * call.
 */
#include "modules/celebrate/particlesGoodWork.hpp"

#include "libs/tableUtils.hpp"

namespace tf {

namespace {
eng::Color rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1}; }

// A different entry from `previous`, drawn at random.
int pickOther(int previous, int size) {
  // Starting from `previous` makes the loop draw at least once. The size must be 2 or more, or no
  // different entry could ever be found.
  int n = previous;
  while (n == previous) n = static_cast<int>(tableUtils().randomInt(0, size - 1));
  return n;
}
}  // namespace

const std::array<std::string, 4> ParticlesGoodWork::kButterflies = {"pink", "purple", "White", "Yellow"};
const std::array<eng::Color, 4> ParticlesGoodWork::kConfettiColors = {
    rgb(255, 0, 0), rgb(0, 174, 239), rgb(248, 138, 9), rgb(57, 181, 74)};

ParticleEffectPtr ParticlesGoodWork::getAnimation(const eng::GroupPtr& layer) {
  auto& ps = eng::particles();
  auto effect = std::make_shared<ParticleEffect>(layer, kBurstWindowMs);
  effect->createLauncher();

  auto butterfly = baseParticleType();
  butterfly.sheet = eng::loadSpriteSheet("images/levels/spriteButterfly/sprite.json");
  // Each colour owns two neighbouring frames: i = 2, "White", starts at frame 1 + 2 * 2 = 5.
  for (int i = 0; i < 4; ++i)
    butterfly.sequences.push_back({kButterflies[static_cast<size_t>(i)], 1 + 2 * i, 2, 200, 0, "forward"});
  butterfly.sequence = "pink";
  butterfly.startSpeed = 150;
  butterfly.speedVariation = 100;
  butterfly.speedChange = -0.2;
  butterfly.directionVariation = 300;
  butterfly.fadeOutDelay = 7500;
  butterfly.fadeOutSpeed = -0.55;
  butterfly.lifetime = 9000;
  butterfly.scaleVariation = 0.1;
  // The negative weight lets butterflies rise, while the confetti's positive 0.1 brings it down.
  butterfly.weight = -0.07;
  butterfly.rotationVariation = 360;
  ps.createParticleType("Butterfly", butterfly);

  auto confetti = baseParticleType();
  confetti.sheet = eng::loadSpriteSheet("images/levels/spriteConfetti/sprite.json");
  confetti.sequences = {{"confettiAnim", 1, 5, 300, 0, "forward"}};
  confetti.startSpeed = 250;
  confetti.speedVariation = 220;
  confetti.speedChange = -0.4;
  confetti.directionVariation = 200;
  confetti.fadeOutDelay = 4500;
  confetti.fadeOutSpeed = -0.75;
  confetti.lifetime = 6000;
  confetti.scaleVariation = 0.2;
  confetti.weight = 0.1;
  confetti.rotationVariation = 50;
  confetti.rotationChange = 0;
  confetti.startColor = kConfettiColors[0];
  ps.createParticleType("Confetti", confetti);

  ps.attachParticleType(ParticleEffect::kEmitter, "Butterfly", 1, 0, 0);
  ps.attachParticleType(ParticleEffect::kEmitter, "Confetti", 4, 0, 0);

  // Both picks start at the first entry, so the first burst is never pink nor red.
  lastButterfly = 0;
  lastColor = 0;
  // The hook captures the module, which must outlive the effect; the one from particlesGoodWork()
  // is static.
  effect->beforeBurst = [this] {
    lastButterfly = pickOther(lastButterfly, 4);
    lastColor = pickOther(lastColor, 4);
    if (auto* t = eng::particles().particleType("Butterfly")) t->sequence = kButterflies[static_cast<size_t>(lastButterfly)];
    if (auto* t = eng::particles().particleType("Confetti")) t->startColor = kConfettiColors[static_cast<size_t>(lastColor)];
  };
  return effect;
}

ParticlesGoodWork& particlesGoodWork() {
  static ParticlesGoodWork m;
  return m;
}

}  // namespace tf
