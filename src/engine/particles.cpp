/*
 * Throws out bursts of sprites or images from named emitters and moves them until they die.
 * Emitters hold type names, and a type must exist before it can be attached. fireEmitter looks up
 * each attached type and emit() rolls one particle's random values from it; update() then reads
 * the type's settings again every frame, so changes made through particleType() also reach
 * particles already in flight. Emitters refer to their layer weakly, so a layer that is gone makes
 * a burst yield nothing.
 */
#include "particles.hpp"

#include <algorithm>
#include <cmath>

#include "engine.hpp"
#include "log.hpp"

namespace eng {

namespace {
constexpr double kPi = 3.14159265358979323846;
double rad(double deg) { return deg * kPi / 180.0; }
}  // namespace

double ParticleSystem::uniform(double lo, double hi) {
  // A zero variation returns here without drawing from gen_, so it leaves the random sequence
  // where it was.
  if (hi <= lo) return lo;
  return std::uniform_real_distribution<double>(lo, hi)(gen_);
}

void ParticleSystem::createEmitter(const std::string& name, const GroupPtr& layer, double x,
                                   double y, double direction) {
  if (!layer) {
    logError("particles::createEmitter no layer for " + name);
    return;
  }
  Emitter em;
  em.layer = layer;
  em.x = x;
  em.y = y;
  em.direction = direction;
  // Replacing an emitter also drops its attachments and running state; particles already thrown
  // live on, since they refer to their type and not to the emitter.
  emitters_[name] = std::move(em);
}

void ParticleSystem::createParticleType(const std::string& name, const ParticleTypeSettings& s) {
  types_[name] = s;
}

ParticleTypeSettings* ParticleSystem::particleType(const std::string& name) {
  // The pointer outlives later additions, because std::map never moves its entries; clearAll()
  // ends it.
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : &it->second;
}

bool ParticleSystem::attachParticleType(const std::string& emitter, const std::string& type,
                                        int amount, double emissionDuration, double emissionDelay) {
  auto it = emitters_.find(emitter);
  if (it == emitters_.end() || !types_.count(type)) {
    logError("particles::attachParticleType unknown emitter or type " + emitter + " / " + type);
    return false;
  }
  // Attaching the same type twice adds a second entry, and both emit at each burst.
  it->second.attached.push_back({type, std::max(0, amount), emissionDuration, emissionDelay});
  return true;
}

void ParticleSystem::startEmitter(const std::string& name) {
  auto it = emitters_.find(name);
  if (it != emitters_.end()) it->second.running = true;
}

void ParticleSystem::stopEmitter(const std::string& name) {
  auto it = emitters_.find(name);
  if (it != emitters_.end()) it->second.running = false;
}

bool ParticleSystem::emitterRunning(const std::string& name) const {
  auto it = emitters_.find(name);
  return it != emitters_.end() && it->second.running;
}

int ParticleSystem::fireEmitter(const std::string& name) {
  auto it = emitters_.find(name);
  if (it == emitters_.end()) return 0;
  const Emitter& em = it->second;
  if (em.layer.expired()) return 0;
  size_t before = particles_.size();
  for (auto& a : em.attached) {
    auto t = types_.find(a.type);
    if (t == types_.end()) continue;
    for (int i = 0; i < a.amount; ++i) emit(em, a.type, t->second);
  }
  return static_cast<int>(particles_.size() - before);
}

void ParticleSystem::emit(const Emitter& em, const std::string& typeName,
                          const ParticleTypeSettings& s) {
  auto layer = em.layer.lock();
  if (!layer) return;
  ObjectPtr obj;
  if (s.sheet) {
    auto sprite = newSprite(layer, s.sheet, s.sequences);
    if (!s.sequence.empty()) sprite->setSequence(s.sequence);
    sprite->play();
    obj = sprite;
  } else {
    obj = newImage(layer, s.imagePath, s.imageWidth, s.imageHeight);
  }
  obj->setAnchor(0.5, 0.5);
  if (s.startColor) obj->tint = *s.startColor;

  Particle p;
  p.object = obj;
  p.type = typeName;
  p.bornAt = clock_;
  // The emitter's own direction is not applied: bursts open about straight up.
  double dir = uniform(-s.directionVariation / 2, s.directionVariation / 2);
  // With startSpeed 100 and speedVariation 60 the speed lies between 70 and 130; the floor at 0
  // keeps a wide variation from reversing the launch.
  double speed = std::max(0.0, s.startSpeed + uniform(-s.speedVariation / 2, s.speedVariation / 2));
  p.vx = std::sin(rad(dir)) * speed;
  p.vy = -std::cos(rad(dir)) * speed;
  p.heading = dir;
  obj->x = em.x + std::sin(rad(dir)) * s.emissionRadius;
  obj->y = em.y - std::cos(rad(dir)) * s.emissionRadius;
  obj->alpha = std::clamp(s.startAlpha + uniform(-s.alphaVariation / 2, s.alphaVariation / 2), 0.0, 1.0);
  p.scale = std::max(0.01, s.startScale + uniform(-s.scaleVariation / 2, s.scaleVariation / 2));
  // A particle that starts larger than largestScale keeps its size instead of shrinking to it.
  p.maxScale = std::max(s.largestScale, p.scale);
  p.tumble = uniform(-s.rotationVariation / 2, s.rotationVariation / 2);
  // A random phase keeps the particles of one burst from swinging in step.
  p.tumblePhase = uniform(0, 2 * kPi);
  p.spin = s.rotationChange.value_or(0);
  obj->xScale = obj->yScale = p.scale;
  obj->rotation = (s.faceDirection ? p.heading : 0) + p.tumble * std::sin(p.tumblePhase);
  particles_.push_back(std::move(p));
}

void ParticleSystem::update(double dtMs) {
  if (dtMs <= 0) return;
  clock_ += dtMs;
  const double dt = dtMs / 1000.0;
  const double w = engine().contentWidth(), h = engine().contentHeight();
  std::vector<Particle> kept;
  kept.reserve(particles_.size());
  for (auto& p : particles_) {
    auto obj = p.object;
    auto t = types_.find(p.type);
    // The object may have been taken off the scene elsewhere; its particle is then dropped too.
    if (!obj || obj->isRemoved() || !obj->parent() || t == types_.end()) {
      if (obj) obj->removeSelf();
      continue;
    }
    const ParticleTypeSettings& s = t->second;
    p.age += dtMs;
    if (p.age >= s.lifetime) {
      obj->removeSelf();
      continue;
    }
    double drag = std::max(0.0, -s.speedChange * kDragScale);
    // The exponential makes the loss independent of frame length: speedChange -0.2 gives drag 0.5,
    // which keeps exp(-0.5), about 61 %, after a second.
    double keep = std::exp(-drag * dt);
    // A positive speed change speeds particles up instead.
    if (s.speedChange > 0) keep = 1 + s.speedChange * kDragScale * dt;
    // Weight 0.1 adds 120 units/s each second; against a drag of 0.5 the fall settles near 240
    // units/s.
    p.vy += s.weight * kWeightScale * dt;
    p.vx *= keep;
    p.vy *= keep;
    obj->x += p.vx * dt;
    obj->y += p.vy * dt;

    // A particle almost at rest has no useful direction, so it keeps its last heading.
    if (std::hypot(p.vx, p.vy) > 1e-3) p.heading = std::atan2(p.vx, -p.vy) * 180.0 / kPi;
    p.spinAngle += p.spin * dt;
    double ageS = p.age / 1000.0;
    // The tumble of the launch dies away with the drag; a light flutter of at most
    // kFlutterDeg stays so falling confetti never hang stiffly.
    double flutter = std::clamp(p.tumble, -kFlutterDeg, kFlutterDeg);
    // A tumble of 90 splits into a lasting 12 and 78 that decays; without drag nothing decays.
    double swing = (p.tumble - flutter) * std::exp(-drag * ageS) + flutter;
    swing *= std::sin(2 * kPi * kTumbleHz * ageS + p.tumblePhase);
    obj->rotation = (s.faceDirection ? p.heading : 0) + swing + p.spinAngle;

    if (p.scale < p.maxScale && s.scaleInSpeed > 0)
      p.scale = std::min(p.maxScale, p.scale + s.scaleInSpeed * dt);
    obj->xScale = obj->yScale = p.scale;

    if (p.age >= s.fadeOutDelay && s.fadeOutSpeed != 0)
      obj->alpha = std::clamp(obj->alpha + s.fadeOutSpeed * dt, 0.0, 1.0);
    // A particle born with alpha 0 goes at its first update unless a positive fadeOutSpeed has
    // already raised it.
    if (obj->alpha <= 0) {
      obj->removeSelf();
      continue;
    }
    if (s.killOutsideScreen) {
      auto b = obj->contentBounds();
      if (b.xMax < 0 || b.yMax < 0 || b.xMin > w || b.yMin > h) {
        obj->removeSelf();
        continue;
      }
    }
    kept.push_back(std::move(p));
  }
  particles_.swap(kept);
}

// The clock and the random sequence carry on across a clear.
void ParticleSystem::clearAll() {
  for (auto& p : particles_)
    if (p.object) p.object->removeSelf();
  particles_.clear();
  emitters_.clear();
  types_.clear();
}

ParticleSystem& particles() {
  // Never destroyed: display objects torn down at exit may still ask it to clear.
  static ParticleSystem* ps = new ParticleSystem;
  return *ps;
}

}  // namespace eng
