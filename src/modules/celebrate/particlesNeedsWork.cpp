/*
 * Builds the needs-work effect: three flower pictures become three particle types on one launcher,
 * and the caller plays the returned effect. They share all motion settings and differ only in
 * name, picture and size.
 */
#include "modules/celebrate/particlesNeedsWork.hpp"

#include <string>

namespace tf {

ParticleEffectPtr ParticlesNeedsWork::getAnimation(const eng::GroupPtr& layer) {
  auto& ps = eng::particles();
  auto effect = std::make_shared<ParticleEffect>(layer, kBurstWindowMs);
  effect->createLauncher();
  struct Flower {
    const char* name;
    const char* path;
    double w, h;
  };
  const Flower flowers[] = {{"Flower1", "images/levels/common/flower1.png", 46, 44},
                            {"Flower2", "images/levels/common/flower2.png", 26, 26},
                            {"Flower3", "images/levels/common/flower3.png", 28, 27}};
  for (const auto& f : flowers) {
    auto s = baseParticleType();
    s.imagePath = f.path;
    s.imageWidth = f.w;
    s.imageHeight = f.h;
    s.startSpeed = 260;
    s.speedVariation = 150;
    s.speedChange = -0.5;
    s.directionVariation = 200;
    s.fadeOutDelay = 3500;
    s.fadeOutSpeed = -0.75;
    s.lifetime = 7000;
    s.scaleVariation = 0.2;
    // The small positive weight pulls the tossed flowers gently back down. Fading is set to begin
    // at 3500 ms, well inside the 7000 ms lifetime.
    s.weight = 0.05;
    s.rotationVariation = 50;
    s.rotationChange = 0;
    ps.createParticleType(f.name, s);
    ps.attachParticleType(ParticleEffect::kEmitter, f.name, 1, 0, 0);
  }
  return effect;
}

ParticlesNeedsWork& particlesNeedsWork() {
  static ParticlesNeedsWork m;
  return m;
}

}  // namespace tf
