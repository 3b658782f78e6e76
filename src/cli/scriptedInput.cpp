/*
 * Turns a text with one JSON object per line into timed calls on the engine. The parser checks
 * each line and sorts the accepted ones by time; the expansion makes closures with exact times out
 * of them, such as the touch phases of a drag; the playback hands these to a pre-step hook that
 * runs each one when its time has come. The expansion reads fields without testing their types, so
 * a line has to pass checkLine first.
 */
#include "scriptedInput.hpp"

#include <algorithm>
#include <memory>
#include <sstream>

#include "engine/engine.hpp"
#include "modules/app/eventManager.hpp"

namespace tf {

namespace {

bool isPoint(const nlohmann::json& j) {
  return j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number();
}

// Gives an empty string for a valid line, otherwise the reason it is refused. The first action
// found decides: a line with both "tap" and "drag" is checked, and later played, as a tap.
std::string checkLine(const nlohmann::json& j) {
  if (!j.is_object()) return "not a JSON object";
  if (!j.contains("t") || !j["t"].is_number() || j["t"].get<double>() < 0) return "needs \"t\", a time in ms";
  if (j.contains("tap")) return isPoint(j["tap"]) ? "" : "\"tap\" needs [x, y]";
  if (j.contains("drag")) {
    auto& d = j["drag"];
    if (!d.is_array() || d.size() != 2 || !isPoint(d[0]) || !isPoint(d[1])) return "\"drag\" needs [[x1, y1], [x2, y2]]";
    if (j.contains("ms") && (!j["ms"].is_number() || j["ms"].get<double>() < 0)) return "\"ms\" needs a number";
    return "";
  }
  if (j.contains("key")) return j["key"].is_string() ? "" : "\"key\" needs a name";
  if (j.contains("text")) return j["text"].is_string() ? "" : "\"text\" needs a string";
  if (j.contains("event")) return j["event"].is_string() ? "" : "\"event\" needs an event name";
  // These act by being present; their value is not looked at, so "submit": false still submits.
  if (j.contains("submit") || j.contains("suspend") || j.contains("resume")) return "";
  return "needs one of tap, drag, key, text, submit, suspend, resume, event";
}

}  // namespace

// Adds to what `out` already holds. Blank lines are skipped but counted, so a message gives the
// line's real number in the text. The first bad line ends the parse, and the items accepted before
// it stay in `out`, unsorted.
bool parseScriptedInput(const std::string& text, ScriptedInput& out, std::string* error) {
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    nlohmann::json j;
    try {
      j = nlohmann::json::parse(line);
    } catch (const std::exception&) {
      if (error) *error = "line " + std::to_string(n) + ": not valid JSON";
      return false;
    }
    std::string why = checkLine(j);
    if (!why.empty()) {
      if (error) *error = "line " + std::to_string(n) + ": " + why;
      return false;
    }
    out.items.push_back({j["t"].get<double>(), j});
  }
  std::stable_sort(out.items.begin(), out.items.end(), [](auto& a, auto& b) { return a.t < b.t; });
  return true;
}

bool loadScriptedInput(const std::string& path, ScriptedInput& out, std::string* error) {
  auto text = eng::readTextFile(path);
  if (!text) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  return parseScriptedInput(*text, out, error);
}

// The closures copy the values they need, so the script may be gone by the time they run; the
// engine is held by reference.
std::vector<ScriptStep> expandScriptedInput(const ScriptedInput& script) {
  // Every line becomes touch steps at exact times.
  std::vector<ScriptStep> steps;
  constexpr double kFrame = 1000.0 / 60.0;
  for (auto& it : script.items) {
    const auto& j = it.line;
    double t = it.t;
    auto& e = eng::engine();
    if (j.contains("tap")) {
      double x = j["tap"][0], y = j["tap"][1];
      steps.push_back({t, [&e, x, y] { e.input().touch(eng::TouchPhase::Began, x, y); }});
      // The finger lifts three frames after it lands: a tap at 1000 ms ends at 1050.
      steps.push_back({t + 3 * kFrame, [&e, x, y] { e.input().touch(eng::TouchPhase::Ended, x, y); }});
    } else if (j.contains("drag")) {
      double x1 = j["drag"][0][0], y1 = j["drag"][0][1], x2 = j["drag"][1][0], y2 = j["drag"][1][1];
      double ms = j.value("ms", 200.0);
      steps.push_back({t, [&e, x1, y1] { e.input().touch(eng::TouchPhase::Began, x1, y1); }});
      // One move a frame; a drag of hours still moves a bounded number of times.
      int moves = static_cast<int>(std::clamp(ms / kFrame, 1.0, static_cast<double>(kMaxStepsPerLine - 2)));
      // With "ms": 90 there are 5 moves (90 / 16.67 = 5.4, cut down), at 18, 36, 54, 72 and 90 ms,
      // each less 0.001, so the last comes just before the lift at 90.
      for (int k = 1; k <= moves; ++k) {
        double f = static_cast<double>(k) / moves;
        double x = x1 + (x2 - x1) * f, y = y1 + (y2 - y1) * f;
        steps.push_back({t + ms * f - 0.001, [&e, x, y] { e.input().touch(eng::TouchPhase::Moved, x, y); }});
      }
      steps.push_back({t + ms, [&e, x2, y2] { e.input().touch(eng::TouchPhase::Ended, x2, y2); }});
    } else if (j.contains("key")) {
      std::string k = j["key"];
      steps.push_back({t, [&e, k] {
                         e.input().key(k, "down");
                         e.input().key(k, "up");
                       }});
    } else if (j.contains("text")) {
      std::string s = j["text"];
      // The focus is looked up when the step runs, not here, because an earlier step may be what
      // gives a field the focus.
      steps.push_back({t, [&e, s] {
                         if (auto f = e.native().keyboardFocus()) f->typed(s);
                         else eng::logError("input::text no text field has the focus");
                       }});
    } else if (j.contains("submit")) {
      steps.push_back({t, [&e] {
                         if (auto f = e.native().keyboardFocus()) f->submit();
                         else eng::logError("input::submit no text field has the focus");
                       }});
    } else if (j.contains("event")) {
      // A bus event as a module would send it (for checking outbound actions and the gate).
      std::string name = j["event"];
      // Without "data" the event carries a JSON null.
      nlohmann::json data = j.contains("data") ? j["data"] : nlohmann::json();
      steps.push_back({t, [name, data] { tf::eventManager().dispatchEvent(name, data); }});
    } else if (j.contains("suspend")) {
      steps.push_back({t, [&e] { e.input().systemEvent("applicationSuspend"); }});
    } else if (j.contains("resume")) {
      steps.push_back({t, [&e] { e.input().systemEvent("applicationResume"); }});
    }
  }
  // Lines can overlap: a key at 500 falls among the moves of a drag from 0 to 1000. The playback
  // walks the list once, front to back, so it needs one order by time.
  std::stable_sort(steps.begin(), steps.end(), [](auto& a, auto& b) { return a.t < b.t; });
  return steps;
}

void playScriptedInput(const ScriptedInput& script) {
  auto steps = std::make_shared<std::vector<ScriptStep>>(expandScriptedInput(script));
  auto next = std::make_shared<size_t>(0);
  // List and position sit behind shared pointers, so copies of the hook would still advance the
  // same position.
  eng::engine().addPreStepHook([steps, next](double now) {
    // Runs everything that is due, also several steps in one call. The small tolerance lets a step
    // at 50 run when rounding makes `now` 49.9999999.
    while (*next < steps->size() && (*steps)[*next].t <= now + 1e-6) {
      // The position moves on before the call, so a step that led back into this hook would not be
      // run a second time.
      auto fn = (*steps)[*next].fn;
      ++*next;
      fn();
    }
  });
}

}  // namespace tf
