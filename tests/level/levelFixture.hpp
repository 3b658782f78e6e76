/*
 * Gives level tests a running game that moves only in simulated time: a test dispatches a scene
 * change, advances the engine and reads what was recorded. The data folder and game state must
 * exist before startup, and the listeners are added after it. The recorded list grows through the
 * whole test unless the test clears it, and both counting and waiting read from it.
 */
#pragma once
// The whole game on a fresh headless engine, with a recorder of bus events.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "libs/databox.hpp"
#include "modules/app/app.hpp"
#include "scenes/startup.hpp"
#include "modules/app/eventManager.hpp"
#include "modules/app/events.hpp"
#include "modules/app/scenes.hpp"
#include "support/gameTestSupport.hpp"

namespace tflevel {

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = tftest::freshTestFolder("tf-level");
    tftest::freshGameState("iPad", dir);
    tf::startup();
    // Only these names are recorded: counting any other gives 0, so a test that waits for a
    // further event needs its name added here.
    for (const char* name : {tf::events::ANSWER_CORRECT, tf::events::ANSWER_WRONG, tf::events::LEVEL_COMPLETED,
                             tf::events::LEVELENDANIMATION_COMPLETED, tf::events::QUESTION_SETVALUES,
                             tf::events::SHOW_FRUITS, tf::events::SHOW_OVERLAY})
      tf::eventManager().addEventListener(name, [this](const tf::Event& e) { events.push_back(e); });
    eng::engine().advance(500);
  }
  void TearDown() override { tftest::releaseGameState(dir); }
  void gotoLevel(int level) {
    tf::databox().set("currentLevelId", level);
    tf::eventManager().dispatchEvent(tf::events::SCENE_CHANGE, {{"sceneName", tf::scenes::SCENE_LEVEL}});
    eng::engine().advance(400);
  }
  void gotoScene(const char* name) {
    tf::eventManager().dispatchEvent(tf::events::SCENE_CHANGE, {{"sceneName", name}});
    eng::engine().advance(400);
  }
  int count(const std::string& name) const {
    int n = 0;
    for (auto& e : events) n += e.name == name;
    return n;
  }
  // Advance until an event has been seen `times` times, or the limit passes.
  bool runUntil(const std::string& name, int times, double limitMs) {
    // The limit is engine time, and `times` counts from the start of the recording, not from this
    // call: to wait for a second completion, pass 2.
    double end = eng::engine().now() + limitMs;
    while (eng::engine().now() < end) {
      if (count(name) >= times) return true;
      eng::engine().advance(100);
    }
    return count(name) >= times;
  }
  // The reference lets a test write into the record as well as read it; looking up a level without
  // an entry adds a null one.
  nlohmann::json& levelRecord(int level) { return tf::databox().get("levels")[std::to_string(level)]; }
  std::string dir;
  std::vector<tf::Event> events;
};

}  // namespace tflevel
