#pragma once
// The command line of the `tallyfruit` program (the simulator and the game in one).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tf {

struct Screenshot {
  double ms = 0;
  std::string file;
};

struct Options {
  std::string device = "iPad";
  bool listDevices = false;
  std::string dataDir;
  std::string assetsDir;
  bool headless = false;
  std::optional<std::uint64_t> seed;
  double runMs = -1;
  std::string traceFile;
  std::vector<Screenshot> screenshots;
  std::optional<bool> sound;  // --sound on/off overrides the saved setting for this run
  std::string inputFile;
  std::string statsFile;
  std::optional<int> level;
  std::optional<int> player;
  std::string lang;          // --lang CODE for this run ("list": print the languages)
  std::string autoplay;      // "", "correct", "wrong", "random"
  std::string autoplayEnd = "next";
  std::optional<int> today;  // --today YYYY-MM-DD, as a day number
  double autoplayWait = 900;       // ms after a question is asked before the bot taps
  bool demo = false;
  bool help = false;
  bool version = false;
};

struct ParseResult {
  Options options;
  bool ok = true;
  std::string error;  // what was wrong, for the user
};

ParseResult parseCommandLine(const std::vector<std::string>& args);
std::string usageText();

}  // namespace tf
