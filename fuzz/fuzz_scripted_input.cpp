// Any bytes as a --input script: reading it never crashes; a script that is accepted
// expands into a bounded number of steps that all play without a crash.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cli/scriptedInput.hpp"
#include "engine/engine.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = [] {
    eng::Engine::initForTests();
    return true;
  }();
  (void)started;
  std::string text(reinterpret_cast<const char*>(data), size);
  tf::ScriptedInput script;
  std::string error;
  if (!tf::parseScriptedInput(text, script, &error)) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  auto steps = tf::expandScriptedInput(script);
  if (steps.size() > script.items.size() * tf::kMaxStepsPerLine) std::abort();
  for (size_t i = 1; i < steps.size(); ++i)
    if (steps[i].t < steps[i - 1].t) std::abort();  // played in time order
  for (auto& s : steps) s.fn();
  eng::engine().input().clear();
  return 0;
}
