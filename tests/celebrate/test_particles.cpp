// The particle service: bursts, where particles start, how weight, fade, lifetime and the
// screen edge act on them, and clearing everything.
#include "celebrateFixture.hpp"

#include <cmath>

namespace {

// ps refers to the one shared service, so emitters and types made in a test stay there until
// clearAll(), which the base fixture calls before and after each test.
class Particles : public tfcelebrate::CelebrateTest {
 protected:
  // The base goes first because it sets up the engine again; the layer has to hang on the stage of
  // that engine.
  void SetUp() override {
    CelebrateTest::SetUp();
    layer = eng::newGroup(eng::engine().stage());
  }
  // Common settings that each test adjusts. The variation is the full width of the spread, so 150
  // with 100 gives speeds from 100 to 200.
  eng::ParticleTypeSettings dot() const {
    eng::ParticleTypeSettings s;
    s.imagePath = "images/levels/common/flower2.png";
    s.imageWidth = s.imageHeight = 26;
    s.startSpeed = 150;
    s.speedVariation = 100;
    s.speedChange = -0.2;
    s.directionVariation = 300;
    s.lifetime = 9000;
    return s;
  }
  // Steps the service directly at 60 updates a second, so frames(180) is three seconds. The
  // engine's clock, timers and tweens stand still meanwhile.
  void frames(int n) {
    for (int i = 0; i < n; ++i) ps.update();
  }
  eng::ParticleSystem& ps = eng::particles();
  eng::GroupPtr layer;
  static constexpr double kX = 384, kY = 600;
};

TEST_F(Particles, BurstEmitsEveryAttachedAmountOnTheCircle) {
  ps.createEmitter("Launcher", layer, kX, kY);
  ps.createParticleType("A", dot());
  auto b = dot();
  b.startColor = eng::Color{0, 0.5f, 1, 1};
  ps.createParticleType("B", b);
  ASSERT_TRUE(ps.attachParticleType("Launcher", "A", 3));
  ASSERT_TRUE(ps.attachParticleType("Launcher", "B", 10));
  // An unknown type is refused and adds nothing, so the burst is 3 + 10 = 13.
  EXPECT_FALSE(ps.attachParticleType("Launcher", "missing", 1));
  EXPECT_EQ(ps.fireEmitter("Launcher"), 13);
  EXPECT_EQ(ps.fireEmitter("nobody"), 0);
  ASSERT_EQ(layer->numChildren(), 13u);
  for (auto& p : ps.particles()) {
    // Particles start on a circle of radius 50 around the emitter, not at its centre.
    EXPECT_NEAR(std::hypot(p.object->x - kX, p.object->y - kY), 50, 1e-9);
    // Moving outwards from the emitter.
    double out = (p.object->x - kX) * p.vx + (p.object->y - kY) * p.vy;
    // The dot product of offset and velocity is positive only when the particle moves away from
    // the centre.
    EXPECT_GT(out, 0);
    double speed = std::hypot(p.vx, p.vy);
    EXPECT_GE(speed, 100 - 1e-9);
    EXPECT_LE(speed, 200 + 1e-9);
    if (p.type == "B") {
      EXPECT_FLOAT_EQ(p.object->tint.g, 0.5f);
    }
  }
}

TEST_F(Particles, WeightPullsDownAndNegativeWeightLifts) {
  for (double weight : {0.1, -0.07}) {
    SCOPED_TRACE(weight);
    // The second pass reuses the same names, and the count of 40 would be wrong with particles
    // left from the first.
    ps.clearAll();
    ps.createEmitter("Launcher", layer, kX, kY);
    auto s = dot();
    s.weight = weight;
    // Otherwise particles drifting off the screen would be removed and the count would fall below
    // 40.
    s.killOutsideScreen = false;
    ps.createParticleType("W", s);
    ps.attachParticleType("Launcher", "W", 40);
    ps.fireEmitter("Launcher");
    frames(180);  // three seconds: the launch has died away, the drift remains
    ASSERT_EQ(ps.particleCount(), 40u);
    for (auto& p : ps.particles()) {
      // y grows downwards, so after the launch speed has faded the sign of vy has to follow the
      // sign of the weight.
      EXPECT_EQ(p.vy > 0, weight > 0);
      EXPECT_LT(std::abs(p.vx), 100);  // sideways motion slowed by the drag
    }
  }
}

TEST_F(Particles, FadeStartsAfterItsDelayAndLifetimeEnds) {
  ps.createEmitter("Launcher", layer, kX, kY);
  auto s = dot();
  s.speedVariation = 0;
  s.startSpeed = 10;
  // The delay and lifetime are in milliseconds and the fade in alpha per second: by 1500 ms the
  // fade has run for 500 ms, giving 1 - 0.5 * 0.5 = 0.75.
  s.fadeOutDelay = 1000;
  s.fadeOutSpeed = -0.5;
  s.lifetime = 1500;
  ps.createParticleType("F", s);
  ps.attachParticleType("Launcher", "F", 5);
  ps.fireEmitter("Launcher");
  // 59 frames are about 983 ms, just short of the fade delay.
  frames(59);
  for (auto& p : ps.particles()) EXPECT_DOUBLE_EQ(p.object->alpha, 1);
  frames(30);  // 1.5 s minus a frame: half a second of fading
  ASSERT_EQ(ps.particleCount(), 5u);
  for (auto& p : ps.particles()) EXPECT_NEAR(p.object->alpha, 0.75, 0.02);
  // 91 frames in all are about 1517 ms, just past the lifetime.
  frames(2);
  EXPECT_EQ(ps.particleCount(), 0u);
  EXPECT_EQ(layer->numChildren(), 0u);
}

TEST_F(Particles, ParticlesLeavingTheScreenAreRemoved) {
  ps.createEmitter("Launcher", layer, 20, kY);
  auto s = dot();
  // At 2000 units a second ten frames cover about 333 units, still on screen from y 600; forty
  // cover about 1333, well above the top.
  s.startSpeed = 2000;
  s.speedVariation = 0;
  s.speedChange = 0;
  s.directionVariation = 0;  // straight up, fast
  ps.createParticleType("Up", s);
  ps.attachParticleType("Launcher", "Up", 4);
  ps.fireEmitter("Launcher");
  frames(10);
  EXPECT_EQ(ps.particleCount(), 4u);
  frames(30);
  EXPECT_EQ(ps.particleCount(), 0u);
  EXPECT_EQ(layer->numChildren(), 0u);
}

TEST_F(Particles, FacesItsTravelAndSpritesAnimate) {
  ps.createEmitter("Launcher", layer, kX, kY);
  auto s = dot();
  s.imagePath.clear();
  s.sheet = eng::loadSpriteSheet("images/levels/spriteButterfly/sprite.json");
  // Start frame and count follow the order of the butterfly sheet: pink is frames 1 and 2, white
  // is 5 and 6.
  s.sequences = {{"pink", 1, 2, 200, 0, "forward"}, {"White", 5, 2, 200, 0, "forward"}};
  s.sequence = "White";
  // A random turn would break the exact comparison with the heading below.
  s.rotationVariation = 0;
  s.weight = 0.2;
  ps.createParticleType("B", s);
  ps.attachParticleType("Launcher", "B", 6);
  ps.fireEmitter("Launcher");
  for (auto& p : ps.particles()) {
    auto sprite = std::dynamic_pointer_cast<eng::Sprite>(p.object);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->sequence(), "White");
    EXPECT_TRUE(sprite->isPlaying());
  }
  frames(120);
  for (auto& p : ps.particles()) {
    // 0 degrees points straight up and angles grow clockwise, hence atan2(vx, -vy): a particle
    // moving right gives 90.
    double heading = std::atan2(p.vx, -p.vy) * 180 / 3.14159265358979;
    EXPECT_NEAR(p.object->rotation, heading, 1e-6);
  }
}

TEST_F(Particles, ClearAllRemovesEverything) {
  ps.createEmitter("Launcher", layer, kX, kY);
  ps.createParticleType("A", dot());
  ps.attachParticleType("Launcher", "A", 7);
  // Started as well as fired, so that clearing is tested on a running emitter too.
  ps.startEmitter("Launcher");
  EXPECT_TRUE(ps.emitterRunning("Launcher"));
  ps.fireEmitter("Launcher");
  ps.clearAll();
  EXPECT_EQ(ps.particleCount(), 0u);
  EXPECT_EQ(ps.emitterCount(), 0u);
  EXPECT_EQ(ps.typeCount(), 0u);
  EXPECT_EQ(layer->numChildren(), 0u);
  EXPECT_EQ(ps.fireEmitter("Launcher"), 0);
  // A layer that went away takes its particles with it.
  ps.createEmitter("Launcher", layer, kX, kY);
  ps.createParticleType("A", dot());
  ps.attachParticleType("Launcher", "A", 3);
  ps.fireEmitter("Launcher");
  layer->removeSelf();
  // The fixture's own handle would keep the group alive, so it is dropped too; the service then
  // gets one frame to let its particles go.
  layer.reset();
  frames(1);
  EXPECT_EQ(ps.particleCount(), 0u);
}

}  // namespace
