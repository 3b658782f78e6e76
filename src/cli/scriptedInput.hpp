#pragma once
// Plays a file of timed input lines into the engine: taps, drags, keys, text, submit,
// suspend and resume.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tf {

struct ScriptedInput {
  struct Item {
    double t = 0;
    nlohmann::json line;
  };
  std::vector<Item> items;
};

// Reads the file; false with a message naming the line when a line is not valid.
bool loadScriptedInput(const std::string& path, ScriptedInput& out, std::string* error);
bool parseScriptedInput(const std::string& text, ScriptedInput& out, std::string* error);
// The steps a script plays, in time order; a line makes at most kMaxStepsPerLine of them.
struct ScriptStep {
  double t = 0;
  std::function<void()> fn;
};
constexpr size_t kMaxStepsPerLine = 3602;  // a drag moves once a frame, for a minute at most
std::vector<ScriptStep> expandScriptedInput(const ScriptedInput& script);
// Registers a pre-step hook on the engine that plays the items at their times.
void playScriptedInput(const ScriptedInput& script);

}  // namespace tf
