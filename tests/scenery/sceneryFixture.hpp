/*
 * Gives each scenery test the same starting state and short ways to set the level, move the clock
 * and tap. A test may call start again to change device, which throws away the record and
 * listeners it had set.
 */
#pragma once
// A fresh headless engine with an empty bus and a small saved record.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/engine.hpp"
#include "libs/databox.hpp"
#include "libs/tableUtils.hpp"
#include "modules/app/eventManager.hpp"

namespace tfscenery {

class SceneryTest : public ::testing::Test {
 protected:
  void SetUp() override { start("iPad"); }
  void start(const std::string& deviceName) {
    eng::Engine::initForTests(deviceName);
    eng::setQuiet(true);
    tf::eventManager().clear();
    tf::databox().clear();
    tf::databox().record() = nlohmann::json{{"currentLevelId", 1}, {"isSound", true}};
    tf::tableUtils().seed(7);
  }
  // Takes JSON so that a test can also store a string or null. Set it before building a
  // background.
  void setLevel(const nlohmann::json& id) { tf::databox().record()["currentLevelId"] = id; }
  eng::GroupPtr stage() { return eng::engine().stage(); }
  // Advance the clock by whole frames.
  void frames(int n) {
    // At 60 frames a second, 30 frames are 500 ms.
    for (int i = 0; i < n; ++i) eng::engine().scheduler().advance(1000.0 / 60.0);
  }
  void tap(double x, double y) {
    eng::engine().input().touch(eng::TouchPhase::Began, x, y);
    eng::engine().input().touch(eng::TouchPhase::Ended, x, y);
  }
};

}  // namespace tfscenery
