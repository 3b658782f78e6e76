#pragma once
// Particle effects: named emitters that throw out particles of named types, each particle a
// sprite or image in the emitter's group, moved one frame at a time by update().
//
// Motion (all per second of game time, integrated in frames of 1000/60 ms):
// - launch: a direction spread evenly over +-directionVariation/2 degrees about straight up
//   (0 = up, clockwise), a speed of startSpeed +- speedVariation/2, a start point on the
//   emitter's circle in that direction, so a burst opens out as a ring;
// - drag: speedChange is a fraction of the velocity lost per frame-second scaled by
//   kDragScale (-0.2 -> about 40 % a second), so particles fly out fast and settle;
// - weight: weight x kWeightScale units/s^2 downward (negative rises); with the drag this
//   gives a steady drift, confetti flutter down and balloons float up;
// - facing: a particle turns to its direction of travel, plus a tumble that swings by up
//   to +-rotationVariation/2 degrees, dies away with the drag to a light flutter of at most
//   +-kFlutterDeg; rotationChange, when
//   set, adds a steady spin in degrees per second;
// - fade: after fadeOutDelay ms the alpha changes by fadeOutSpeed per second;
// - scale: startScale +- scaleVariation/2, growing by scaleInSpeed per second up to
//   largestScale;
// - a particle goes when its lifetime is over, its alpha reaches 0, or it has left the
//   content area wholly.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "display.hpp"
#include "types.hpp"

namespace eng {

struct ParticleTypeSettings {
  // Picture: a sprite sheet with sequences (the first one, or `sequence`, plays), or an image.
  SheetPtr sheet;
  std::vector<SpriteSequence> sequences;
  std::string sequence;
  std::string imagePath;
  double imageWidth = 0, imageHeight = 0;

  double startSpeed = 100, speedVariation = 0, speedChange = 0;
  double directionVariation = 0;
  double startAlpha = 1, alphaVariation = 0;
  double fadeOutDelay = 0, fadeOutSpeed = 0;  // ms, alpha per second
  double lifetime = 1000;                     // ms
  double startScale = 1, largestScale = 1, scaleVariation = 0, scaleInSpeed = 0;
  double weight = 0;
  double rotationVariation = 0;
  std::optional<double> rotationChange;  // degrees per second
  std::optional<Color> startColor;       // tint as fractions 0..1; untinted when unset
  bool faceDirection = true;
  bool killOutsideScreen = true;
  double emissionRadius = 50;  // particles start on a circle of this radius
};

struct Particle {
  ObjectPtr object;
  std::string type;
  double vx = 0, vy = 0;          // units per second
  double bornAt = 0, age = 0;     // ms
  double scale = 1, maxScale = 1;
  double tumble = 0, tumblePhase = 0, spin = 0, spinAngle = 0;
  double heading = 0;
};

class ParticleSystem {
 public:
  static constexpr double kFrameMs = 1000.0 / 60.0;
  static constexpr double kDragScale = 2.5;
  static constexpr double kWeightScale = 1200;
  static constexpr double kTumbleHz = 1.2;
  static constexpr double kFlutterDeg = 12;

  // An emitter at (x, y) in `layer`'s coordinates; it draws nothing itself. A second
  // emitter of the same name replaces the first.
  void createEmitter(const std::string& name, const GroupPtr& layer, double x, double y,
                     double direction = 0);
  void createParticleType(const std::string& name, const ParticleTypeSettings& settings);
  // Type settings for changes between bursts (picture sequence, colour); null if unknown.
  ParticleTypeSettings* particleType(const std::string& name);
  // Each burst of the emitter throws out `amount` particles of the type. Emission duration
  // and delay are kept for completeness: bursts ignore them.
  bool attachParticleType(const std::string& emitter, const std::string& type, int amount,
                          double emissionDuration = 0, double emissionDelay = 0);
  void startEmitter(const std::string& name);
  void stopEmitter(const std::string& name);
  // One-shot burst: every attached type emits its amount at once. Returns particles made.
  int fireEmitter(const std::string& name);
  // One frame of motion for every particle.
  void update(double dtMs = kFrameMs);
  // Removes every emitter, type and particle.
  void clearAll();

  size_t particleCount() const { return particles_.size(); }
  size_t emitterCount() const { return emitters_.size(); }
  size_t typeCount() const { return types_.size(); }
  const std::vector<Particle>& particles() const { return particles_; }
  bool hasEmitter(const std::string& name) const { return emitters_.count(name) != 0; }
  bool emitterRunning(const std::string& name) const;

  void seed(std::uint64_t n) { gen_.seed(n); }

 private:
  struct Attachment {
    std::string type;
    int amount = 0;
    double duration = 0, delay = 0;
  };
  struct Emitter {
    std::weak_ptr<Group> layer;
    double x = 0, y = 0, direction = 0;
    bool running = false;
    std::vector<Attachment> attached;
  };
  double uniform(double lo, double hi);
  void emit(const Emitter& em, const std::string& typeName, const ParticleTypeSettings& s);
  std::map<std::string, Emitter> emitters_;
  std::map<std::string, ParticleTypeSettings> types_;
  std::vector<Particle> particles_;
  std::mt19937_64 gen_{20240601};
  double clock_ = 0;  // ms of motion applied so far
};

// The one particle service of the game.
ParticleSystem& particles();

}  // namespace eng
