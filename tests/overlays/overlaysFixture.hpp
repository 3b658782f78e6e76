/*
 * Base class for the overlay tests. A test calls boot, drives the game by events, taps or typing,
 * then checks what it left behind: the event trace, the sound keys played, the native journal or
 * the saved JSON file. Dispatching, tapping and submitting advance the engine's clock themselves,
 * so results can be checked right after the call. SetUp only prepares the folder; the game does
 * not run until boot.
 */
#pragma once
// The whole game started headless on a fresh engine; the saved file can be carried over to
// the next start. Helpers tap like a finger, type like the keyboard and read the event trace.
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

namespace tfoverlays {

using nlohmann::json;

class OverlaysTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = tftest::freshTestFolder("tf-overlays"); }
  void TearDown() override { tftest::releaseGameState(dir); }

  // A start of the game on `device`; the saved file of the last start (or `record`) stays.
  void boot(const std::string& device = "iPad", const json& record = nullptr) {
    // Written before the game starts, so that start-up reads this record. With null the file is
    // left alone, which lets a second boot continue from the first.
    if (!record.is_null()) eng::writeJsonFile(dir + "/databox_custom.json", record);
    tftest::freshGameState(device, dir);
    trace.str("");
    plays.clear();
    // Trace and observer are attached before startup, so the events and sounds of the start itself
    // are recorded too.
    tf::eventManager().setTrace(&trace);
    tf::sound().setPlayObserver([this](const std::string& key, const std::string&, double) { plays.push_back(key); });
    tf::startup();
    settle();
  }

  eng::Engine& e() { return eng::engine(); }
  eng::SceneManager& sm() { return eng::engine().scenes(); }
  // A cast to a reference throws std::bad_cast if the engine runs on another kind of native layer.
  eng::HeadlessNative& native() { return dynamic_cast<eng::HeadlessNative&>(eng::engine().native()); }
  void settle(double ms = 600) { eng::engine().advance(ms); }
  void dispatch(const std::string& name, const json& data = nullptr) {
    tf::eventManager().dispatchEvent(name, data);
    settle();
  }
  void openOverlay(const std::string& name, const json& params = nullptr) {
    json d = {{"sceneName", name}};
    if (!params.is_null()) d["params"] = params;
    dispatch("show_overlay", d);
  }

  void tap(double x, double y) {
    auto& in = e().input();
    in.touch(eng::TouchPhase::Began, x, y);
    e().advance(50);
    in.touch(eng::TouchPhase::Ended, x, y);
    settle(100);
  }
  static eng::Point centre(const eng::ObjectPtr& o) {
    auto b = o->contentBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
  }
  void tapObject(const eng::ObjectPtr& o) {
    auto c = centre(o);
    tap(c.x, c.y);
  }
  // Text from the keyboard into the focused field, one character at a time.
  void type(const std::string& utf8) {
    auto field = e().native().keyboardFocus();
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_TRUE(field) << "no field has the keyboard";
    for (size_t i = 0; i < utf8.size();) {
      size_t n = 1;
      unsigned char c = static_cast<unsigned char>(utf8[i]);
      // The lead byte gives the length of a UTF-8 character: ë is C3 AB, and C3 is at least C0 but
      // below E0, so two bytes go to the field together.
      if (c >= 0xF0) n = 4;
      else if (c >= 0xE0) n = 3;
      else if (c >= 0xC0) n = 2;
      field->typed(utf8.substr(i, n));
      i += n;
    }
  }
  void submitField() {
    auto field = e().native().keyboardFocus();
    ASSERT_TRUE(field) << "no field has the keyboard";
    field->submit();
    settle(100);
  }

  std::vector<json> events() const {
    std::vector<json> out;
    std::istringstream in(trace.str());
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) out.push_back(json::parse(line));
    return out;
  }
  int count(const std::string& name) const {
    int n = 0;
    // The comparison adds 1 or 0. Each call parses the whole trace again, one JSON object per
    // line.
    for (auto& ev : events()) n += ev["name"] == name;
    return n;
  }
  json lastData(const std::string& name) const {
    json found;
    for (auto& ev : events())
      if (ev["name"] == name) found = ev["data"];
    // Stays null if the event never came; otherwise the latest one wins.
    return found;
  }
  json onDisk() const {
    auto j = eng::readJsonFile(dir + "/databox_custom.json");
    return j ? *j : json();
  }
  bool journalHas(const std::string& entry) {
    for (auto& j : native().journal)
      if (j == entry) return true;
    return false;
  }

  std::string dir;
  std::ostringstream trace;
  std::vector<std::string> plays;
};

}  // namespace tfoverlays
