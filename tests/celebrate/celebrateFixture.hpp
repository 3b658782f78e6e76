#pragma once
// A fresh headless engine with an empty bus, sound on, a seeded generator and a log of the
// events the animations send, each with the clock time it was sent at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.hpp"
#include "engine/particles.hpp"
#include "libs/databox.hpp"
#include "libs/tableUtils.hpp"
#include "modules/app/eventManager.hpp"
#include "modules/app/events.hpp"
#include "modules/app/sound.hpp"

namespace tfcelebrate {

struct Timed {
  std::string name;
  double t;
};

class CelebrateTest : public ::testing::Test {
 protected:
  void SetUp() override { start("iPad"); }
  void TearDown() override {
    eng::particles().clearAll();
    tf::sound().setPlayObserver(nullptr);
  }
  void start(const std::string& device) {
    eng::Engine::initForTests(device);
    eng::setQuiet(true);
    eng::particles().clearAll();
    tf::eventManager().clear();
    tf::databox().clear();
    tf::databox().record()["isSound"] = true;
    tf::tableUtils().seed(7);
    for (const char* n : {tf::events::ANIMATION_CORRECT_BEGIN, tf::events::ANIMATION_CORRECT_END,
                          tf::events::SHOW_FRUITS, tf::events::LEVELENDANIMATION_COMPLETED})
      tf::eventManager().addEventListener(n, [this](const tf::Event& e) {
        log.push_back({e.name, now()});
      });
    baseListeners = tf::eventManager().listenerCount();
    tf::sound().setPlayObserver([this](const std::string& key, const std::string&, double t) { plays.push_back({key, t}); });
  }
  static double now() { return eng::engine().scheduler().now(); }
  static void advance(double ms) { eng::engine().advance(ms); }
  std::vector<double> times(const std::string& name) const {
    std::vector<double> out;
    for (auto& e : log)
      if (e.name == name) out.push_back(e.t);
    return out;
  }
  bool played(const std::string& key) const {
    for (auto& p : plays)
      if (p.name == key) return true;
    return false;
  }
  // Nothing of an animation may be left running once it is cleaned.
  // Sounds still playing keep their own completion timers; they are not the animation's.
  void expectNothingLeft() const {
    eng::engine().audio().stopAll();
    auto& sch = eng::engine().scheduler();
    EXPECT_EQ(sch.liveTweens(), 0u);
    EXPECT_EQ(sch.liveTimers(), 0u);
    EXPECT_EQ(sch.liveFrameCallbacks(), 0u);
    EXPECT_EQ(tf::eventManager().listenerCount(), baseListeners);
    EXPECT_EQ(eng::particles().particleCount(), 0u);
    EXPECT_EQ(eng::particles().emitterCount(), 0u);
  }
  std::vector<Timed> log, plays;
  size_t baseListeners = 0;
};

}  // namespace tfcelebrate
