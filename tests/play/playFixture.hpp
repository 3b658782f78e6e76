#pragma once
// A fresh headless engine, an empty bus and a saved record with one level in play.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.hpp"
#include "libs/databox.hpp"
#include "modules/app/eventManager.hpp"

namespace tfplay {

using nlohmann::json;

inline json freshRecord() {
  return json{{"currentLevelId", 1},
              {"levels", json::object()},
              {"topScores", json::array({{{"name", ""}, {"value", 0}},
                                         {{"name", ""}, {"value", 0}},
                                         {{"name", ""}, {"value", 0}},
                                         {{"name", ""}, {"value", 0}},
                                         {{"name", ""}, {"value", 0}}})},
              {"scoreTotal", 0},
              {"scoreTotalPrevious", 0},
              {"isSound", true}};
}

// A level subrecord as the level object creates it.
inline json levelRecord(int score = 0, int scorePrevious = 0) {
  return json{{"screens", json::object()}, {"score", score}, {"scorePrevious", scorePrevious},
              {"countCorrect", 0}, {"countWrong", 0}, {"currentScreenId", 1}};
}

// Every event of some names, in order, with its payload.
struct EventLog {
  std::vector<tf::Event> events;
  void listen(const std::vector<std::string>& names) {
    for (auto& n : names)
      tf::eventManager().addEventListener(n, [this](const tf::Event& e) { events.push_back(e); });
  }
  int count(const std::string& name) const {
    int n = 0;
    for (auto& e : events) n += e.name == name;
    return n;
  }
  const tf::Event* last(const std::string& name) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->name == name) return &*it;
    return nullptr;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (auto& e : events) out.push_back(e.name);
    return out;
  }
};

class PlayTest : public ::testing::Test {
 protected:
  void SetUp() override { freshGame(); }
  // A new engine on `device`, an empty bus and the fresh record (sound on).
  void freshGame(const std::string& device = "iPad") {
    eng::Engine::initForTests(device);
    eng::setQuiet(true);
    tf::eventManager().clear();
    tf::databox().clear();
    tf::databox().record() = freshRecord();
  }
  void setSound(bool on) { tf::databox().record()["isSound"] = on; }
  json& level(int id) {
    json& levels = tf::databox().record()["levels"];
    std::string key = std::to_string(id);
    if (!levels.contains(key)) levels[key] = levelRecord();
    return levels[key];
  }
};

}  // namespace tfplay
