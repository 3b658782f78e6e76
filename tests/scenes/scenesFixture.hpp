#pragma once
// The whole game started headless on a fresh engine and record, with helpers that touch
// the screen the way a finger does and record every event and sound.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.hpp"
#include "libs/databox.hpp"
#include "modules/app/app.hpp"
#include "scenes/startup.hpp"
#include "modules/app/eventManager.hpp"
#include "modules/app/sound.hpp"
#include "support/gameTestSupport.hpp"

namespace tfscenes {

using nlohmann::json;

class ScenesTest : public ::testing::Test {
 protected:
  void SetUp() override { boot("iPad"); }
  void TearDown() override { tftest::releaseGameState(dir); }

  // A fresh game on a device; `record` (if given) is the saved file it finds.
  void boot(const std::string& device, const json& record = nullptr) {
    dir = tftest::freshTestFolder("tf-scenes");
    if (!record.is_null()) eng::writeJsonFile(dir + "/databox_custom.json", record);
    tftest::freshGameState(device, dir);
    trace.str("");
    plays.clear();
    playTimes.clear();
    tf::eventManager().setTrace(&trace);
    tf::sound().setPlayObserver([this](const std::string& key, const std::string&, double t) {
      plays.push_back(key);
      playTimes.emplace_back(key, t);
    });
    tf::startup();
    settle();
  }

  eng::Engine& e() { return eng::engine(); }
  eng::SceneManager& sm() { return eng::engine().scenes(); }
  void settle(double ms = 600) { eng::engine().advance(ms); }
  void go(const std::string& scene, const json& extra = json::object()) {
    json d = extra;
    d["sceneName"] = scene;
    tf::eventManager().dispatchEvent("scene_change", d);
    settle();
  }

  // A finger down at `from`, moved in even steps over `ms`, lifted at `to`.
  void drag(double x1, double y1, double x2, double y2, double ms = 200, int steps = 8) {
    auto& in = e().input();
    in.touch(eng::TouchPhase::Began, x1, y1);
    for (int i = 1; i <= steps; ++i) {
      e().advance(ms / steps);
      double f = static_cast<double>(i) / steps;
      in.touch(eng::TouchPhase::Moved, x1 + (x2 - x1) * f, y1 + (y2 - y1) * f);
    }
    in.touch(eng::TouchPhase::Ended, x2, y2);
  }
  void tap(double x, double y) { drag(x, y, x, y, 50, 1); }
  static eng::Point centre(const eng::ObjectPtr& o) {
    auto b = o->contentBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
  }
  void tapObject(const eng::ObjectPtr& o) {
    auto c = centre(o);
    tap(c.x, c.y);
  }

  // Every event so far, in order.
  std::vector<json> events() const {
    std::vector<json> out;
    std::istringstream in(trace.str());
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) out.push_back(json::parse(line));
    return out;
  }
  std::vector<std::string> eventNames() const {
    std::vector<std::string> out;
    for (auto& ev : events()) out.push_back(ev["name"]);
    return out;
  }
  int count(const std::string& name) const {
    int n = 0;
    for (auto& ev : events()) n += ev["name"] == name;
    return n;
  }
  const json lastData(const std::string& name) const {
    json found;
    for (auto& ev : events())
      if (ev["name"] == name) found = ev["data"];
    return found;
  }
  void clearLogs() {
    trace.str("");
    plays.clear();
  }
  json onDisk() const {
    auto j = eng::readJsonFile(dir + "/databox_custom.json");
    return j ? *j : json();
  }

  std::string dir;
  std::ostringstream trace;
  std::vector<std::string> plays;
  std::vector<std::pair<std::string, double>> playTimes;  // never cleared by clearLogs
};

}  // namespace tfscenes
