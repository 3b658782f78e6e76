/*
 * Turns the arguments after the program's name into an Options value, or into one message that
 * says what is wrong. The parser walks the list once, takes an option's value from the argument
 * after it, converts it with the two number helpers and stops at the first mistake. It opens no
 * file and checks only form and range; whether a device, language or file exists is left to the
 * caller. An option given twice keeps its last value, except --screenshot, which adds to a list.
 */
#include "commandLine.hpp"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "data/levelsData.hpp"
#include "libs/facts.hpp"

namespace tf {

namespace {

// Accepts the text only if strtod uses it up to its end: "1e3" gives 1000, while "12ms" stops at
// the m and is refused. On failure out keeps its old value.
bool parseNumber(const std::string& s, double& out, bool allowNegative = false) {
  if (s.empty()) return false;
  char* end = nullptr;
  // strtod sets errno on a range error but never clears it, so a leftover value would refuse a
  // good number. "1e999" is refused this way.
  errno = 0;
  double v = std::strtod(s.c_str(), &end);
  if (errno != 0 || end == s.c_str() || *end != '\0') return false;
  if (!allowNegative && v < 0) return false;
  out = v;
  return true;
}

// The digit check comes first because strtoull takes a sign and would turn "-1" into
// 18446744073709551615. After it, only overflow can fail, from 18446744073709551616 up.
bool parseUnsigned(const std::string& s, std::uint64_t& out) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(s.c_str(), &end, 10);
  if (errno != 0) return false;
  out = v;
  return true;
}

}  // namespace

// The defaults and ranges in this text are written by hand, such as iPad, 900 and 1 to 8, so a
// change to the real ones must be made here too.
std::string usageText() {
  return R"(Usage: tallyfruit [options]

  (no options)            open the window and play
  --device NAME           device profile (list them with --device list); default iPad
  --data-dir DIR          folder of the saved record (default: the per-user data folder)
  --assets DIR            folder of the game's pictures, sounds and fonts
  --headless              no window, virtual clock, runs as fast as possible
  --seed N                fixed random seed (reproducible runs)
  --run-ms N              stop after N ms of game time
  --trace FILE            write each bus event and each sound started as a JSON line
  --screenshot MS:FILE    save the screen at game time MS as a PNG (repeatable)
  --level N               start at level N's instructions (1 to 8)
  --player N              play as player N (1 to 4); each has a saved record of their own
  --lang CODE             speak and write in this language for this run (--lang list lists them)
  --autoplay POLICY       a bot plays: correct, wrong or random (seeded)
  --autoplay-end WHAT     at the end-of-level bar: next (default), replay or quit
  --autoplay-wait MS      the bot taps MS after a question is asked at the earliest (900)
  --sound on|off          override the saved sound setting for this run
  --today YYYY-MM-DD      the date the game goes by for this run (the facts' days)
  --input FILE            scripted input, one JSON line each, e.g. {"t": 1200, "tap": [x, y]}
  --stats FILE            at exit, write frame and start-up figures as JSON
  --demo                  show the engine's demo scene instead of the game
  --help                  this text
  --version               the program's version
)";
}

ParseResult parseCommandLine(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  // Returns a copy of the result, with the options read so far still in it, so a caller must look
  // at ok first. Nothing here sets ok to true: success rests on its starting value.
  auto fail = [&](const std::string& msg) {
    r.ok = false;
    r.error = msg;
    return r;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i on, so the loop does not read the value as an option. The next argument is taken
    // whatever it looks like: "--seed --headless" is refused as a bad number, not as a missing
    // one.
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    // Fresh for each argument, so a message about a missing value quotes '' and not the value of
    // an earlier option.
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--demo") {
      o.demo = true;
    } else if (a == "--device") {
      if (!value(v)) return fail("--device needs a profile name (try --device list)");
      if (v == "list") o.listDevices = true; else o.device = v;
    } else if (a == "--data-dir") {
      // An empty folder is refused because main takes an empty dataDir to mean the per-user
      // folder.
      if (!value(v) || v.empty()) return fail("--data-dir needs a folder");
      o.dataDir = v;
    } else if (a == "--assets") {
      if (!value(v) || v.empty()) return fail("--assets needs a folder");
      o.assetsDir = v;
    } else if (a == "--seed") {
      std::uint64_t n = 0;
      if (!value(v) || !parseUnsigned(v, n)) return fail("--seed needs a whole number, got '" + v + "'");
      o.seed = n;
    } else if (a == "--run-ms") {
      double n = 0;
      if (!value(v) || !parseNumber(v, n)) return fail("--run-ms needs a number of milliseconds, got '" + v + "'");
      o.runMs = n;
    } else if (a == "--trace") {
      if (!value(v) || v.empty()) return fail("--trace needs a file");
      o.traceFile = v;
    } else if (a == "--screenshot") {
      if (!value(v)) return fail("--screenshot needs MS:FILE.png");
      auto colon = v.find(':');
      double ms = 0;
      // The split is at the first colon, so the file name may hold more: "1200:a:b.png" gives 1200
      // and "a:b.png". The npos test must come first, as colon + 1 would wrap to 0. "1200:" fails
      // the last test, since 4 + 1 reaches its size of 5.
      if (colon == std::string::npos || !parseNumber(v.substr(0, colon), ms) || colon + 1 >= v.size())
        return fail("--screenshot needs MS:FILE.png, got '" + v + "'");
      o.screenshots.push_back({ms, v.substr(colon + 1)});
    } else if (a == "--player") {
      std::uint64_t n = 0;
      // The range is checked on the 64-bit number, before the cast, so a huge value cannot shrink
      // into a valid player.
      if (!value(v) || !parseUnsigned(v, n) || n < 1 || n > 4) return fail("--player needs a player from 1 to 4, got '" + v + "'");
      o.player = static_cast<int>(n);
    } else if (a == "--lang") {
      // Which codes exist is known once the assets are found; here only the shape is checked.
      bool plain = value(v) && !v.empty() && v.size() <= 16;
      // The cast matters: isalnum is undefined for a negative char, which bytes above 127 can be.
      // "pt-BR" passes, and so does "list"; a slash or a dot does not.
      for (char c : v) plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_');
      if (!plain) return fail("--lang needs a language code such as fr or pt-BR (or list), got '" + v + "'");
      o.lang = v;
    } else if (a == "--level") {
      std::uint64_t n = 0;
      if (!value(v) || !parseUnsigned(v, n) || n < 1 || n > static_cast<std::uint64_t>(LevelsData::kLevelCount))
        return fail("--level needs a level from 1 to " + std::to_string(LevelsData::kLevelCount) + ", got '" + v + "'");
      o.level = static_cast<int>(n);
    } else if (a == "--autoplay") {
      if (!value(v) || (v != "correct" && v != "wrong" && v != "random"))
        return fail("--autoplay needs correct, wrong or random, got '" + v + "'");
      o.autoplay = v;
    } else if (a == "--autoplay-end") {
      if (!value(v) || (v != "next" && v != "replay" && v != "quit"))
        return fail("--autoplay-end needs next, replay or quit, got '" + v + "'");
      o.autoplayEnd = v;
    } else if (a == "--autoplay-wait") {
      std::uint64_t n = 0;
      // Zero is allowed; the upper limit is one hour, 60 * 60 * 1000 ms.
      if (!value(v) || !parseUnsigned(v, n) || n > 3600000)
        return fail("--autoplay-wait needs a time in ms from 0 to 3600000, got '" + v + "'");
      o.autoplayWait = static_cast<double>(n);
    } else if (a == "--sound") {
      if (!value(v) || (v != "on" && v != "off")) return fail("--sound needs on or off, got '" + v + "'");
      o.sound = v == "on";
    } else if (a == "--today") {
      std::optional<facts::Day> day;
      // The date is parsed only if a value was there, and an empty result refuses it, so the
      // dereference below always has a day.
      if (!value(v) || !(day = facts::parseDate(v))) return fail("--today needs a date such as 2026-12-26, got '" + v + "'");
      o.today = *day;
    } else if (a == "--input") {
      if (!value(v) || v.empty()) return fail("--input needs a file");
      o.inputFile = v;
    } else if (a == "--stats") {
      if (!value(v) || v.empty()) return fail("--stats needs a file");
      o.statsFile = v;
    } else {
      // Bare words end here too: there are no positional arguments.
      return fail("unknown option '" + a + "' (see --help)");
    }
  }
  return r;
}

}  // namespace tf
