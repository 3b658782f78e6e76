/*
 * Builds the perfect-score effect from a single sprite sheet: balloons, streamers and seven kinds
 * of confetti share their motion settings and differ in frames, weight and amount. The caller
 * plays the returned effect.
 */
#include "modules/celebrate/particlesPerfectScore.hpp"

#include <string>

namespace tf {

ParticleEffectPtr ParticlesPerfectScore::getAnimation(const eng::GroupPtr& layer) {
  auto& ps = eng::particles();
  auto effect = std::make_shared<ParticleEffect>(layer, kBurstWindowMs);
  effect->createLauncher();
  auto sheet = eng::loadSpriteSheet("images/levels/spritePerfectScore/sprite.json");

  auto common = baseParticleType();
  common.sheet = sheet;
  common.startSpeed = 150;
  common.speedVariation = 100;
  common.speedChange = -0.2;
  common.directionVariation = 300;
  common.fadeOutDelay = 7500;
  common.fadeOutSpeed = -0.55;
  common.lifetime = 9000;
  common.scaleVariation = 0.1;
  common.rotationVariation = 360;

  // Each type starts from its own copy of `common`, so nothing carries over to the next. A
  // negative weight floats up, a positive one sinks.
  auto add = [&](const std::string& name, eng::SpriteSequence seq, double weight, int amount) {
    auto s = common;
    s.sequences = {std::move(seq)};
    s.weight = weight;
    ps.createParticleType(name, s);
    ps.attachParticleType(ParticleEffect::kEmitter, name, amount, 0, 0);
  };
  add("BaloonBlue", {"b_blue", 1, 2, 200, 0, "forward"}, -0.07, 1);
  add("BaloonRed", {"b_red", 3, 2, 200, 0, "forward"}, -0.07, 1);
  add("BaloonYellow", {"b_Orange", 5, 2, 200, 0, "forward"}, -0.07, 1);
  add("StreamerBlue", {"s_Blue", 14, 2, 200, 0, "forward"}, 0.05, 1);
  add("StreamerOrange", {"s_Orange", 16, 2, 200, 0, "forward"}, 0.05, 1);
  add("StreamerRed", {"s_Red", 18, 2, 200, 0, "forward"}, 0.05, 1);
  // Confetti uses the single frames 7 to 13, between the balloons' last frame, 6, and the
  // streamers' first, 14.
  for (int i = 1; i <= 7; ++i)
    add("Confetti" + std::to_string(i), {"c_" + std::to_string(i), 6 + i, 1, 200, 1, "forward"}, 0.05, 10);
  return effect;
}

ParticlesPerfectScore& particlesPerfectScore() {
  static ParticlesPerfectScore m;
  return m;
}

}  // namespace tf
