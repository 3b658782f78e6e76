#pragma once
// What the entries of a JSON file the game reads must be: one table per file, one rule per
// entry. Checking a file's value against its table mends every entry that breaks its rule on
// its own (dropped, put back to a default, clamped into range) and keeps the rest, also the
// entries the table does not name (a newer version's, or another module's).
#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

struct JsonRule {
  enum class Kind { Whole, Number, Boolean, String, Record, List };
  enum class Bad {
    Drop,     // the entry is removed
    Default,  // the entry takes `fallback`
    Clamp,    // a number above the range takes its top, a fraction its whole part; below it or
              // not a number: dropped
    Spoil,    // the record or list holding the entry is bad as a whole (its own rule says what then)
  };

  std::string key;  // "*": every entry of the record (levels keyed by their ids)
  Kind kind = Kind::Record;
  Bad bad = Bad::Drop;
  double lo = -1e300, hi = 1e300;  // Whole, Number: the range
  nlohmann::json fallback;         // Default; a missing entry with `fill` takes it too
  bool fill = false;               // a missing entry takes `fallback` (said)
  bool required = false;           // a missing entry spoils the record holding it
  bool givenDefault = false;       // Default: the fallback is the defaults' entry of this key (top level)
  bool clampLow = false;           // Clamp: a number below the range takes its bottom too
  size_t exactly = 0;              // List: exactly this many items, else the list is bad
  size_t latest = 0;               // List: only the latest this many items are kept (cut quietly)
  std::vector<std::string> oneOf;  // String: the values allowed
  std::vector<JsonRule> fields;    // Record: its entries' rules; List: fields[0] is every item's

  static JsonRule whole(std::string key, double lo, double hi);
  static JsonRule number(std::string key, double lo, double hi);
  static JsonRule boolean(std::string key);
  static JsonRule text(std::string key, std::vector<std::string> oneOf = {});
  static JsonRule record(std::string key, std::vector<JsonRule> fields);
  static JsonRule list(std::string key, JsonRule item);

  JsonRule clamped(bool atBottomToo = false) const;
  JsonRule spoils() const;
  JsonRule orDefault(nlohmann::json value) const;
  JsonRule orGivenDefault() const;
  JsonRule orFill(nlohmann::json value) const;  // missing: takes value; wrong: as `bad` says
  JsonRule needed() const;                      // missing: spoils the holder
  JsonRule exactlyItems(size_t n) const;
  JsonRule latestItems(size_t n) const;
};
using JsonTable = std::vector<JsonRule>;

struct JsonMends {
  std::vector<std::string> lines;  // one per entry mended: "levels/2/score has a wrong value (-1), dropped"
  bool changed = false;            // the value is no longer as read (mended, or quietly cut or normalised)
};

// Check a file's value (a record) against its table, mending it in place. `defaults` gives
// the fallbacks of the rules that take the given default; such a rule applies only when the
// defaults hold its key. A value that is no record is left alone (the file is unusable).
JsonMends checkJson(nlohmann::json& value, const JsonTable& table, const nlohmann::json& defaults = nullptr);

}  // namespace eng
