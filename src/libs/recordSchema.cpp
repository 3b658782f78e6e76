/*
 * Builds the table of rules for a saved record and applies it to a file. readRecord works in a
 * fixed order: a limited read that mends the bytes, a test that the result is an object, the table
 * check with the caller's defaults, then facts::mend on the stats that remain. Mends gather as
 * text lines, and `changed` tells the caller that the record in memory differs from the file.
 */
#include "libs/recordSchema.hpp"

#include "libs/facts.hpp"
#include "libs/grownups.hpp"
#include "libs/levelCount.hpp"
#include "libs/playStats.hpp"
#include "libs/players.hpp"

namespace tf {

using eng::JsonRule;
using nlohmann::json;

// kMax lies below 2^53, so whole numbers up to it are exact in a double.
const eng::JsonTable& recordSchema() {
  // The largest count or score a record keeps.
  constexpr double kMax = 9000000000000000.0;
  // Built once, on the first call, and shared afterwards; the setting names and the fruits are
  // read at that moment.
  static const eng::JsonTable table = [] {
    const double counts = static_cast<double>(stats::kMaxCount);
    // A figure for grown-ups: out of range is clamped, so one wrong count does not empty a level.
    auto count = [&](const char* key) { return JsonRule::whole(key, 0, counts).clamped(); };
    JsonRule row = JsonRule::record("", {JsonRule::whole("value", 0, kMax).needed().spoils(),
                                         // Points without a name keep their place under the name the table shows.
                                         JsonRule::text("name").orFill("anonymous").spoils()})
                       .orDefault({{"name", ""}, {"value", 0}});
    // The "*" rules cover keys that are not known ahead, here level ids and screen numbers.
    JsonRule level = JsonRule::record(
        "*", {JsonRule::whole("currentScreenId", 1, 3), JsonRule::whole("score", 0, kMax),
              JsonRule::whole("scorePrevious", 0, kMax), JsonRule::whole("countCorrect", 0, kMax),
              JsonRule::whole("countWrong", 0, kMax),
              JsonRule::record("screens", {JsonRule::record("*", {JsonRule::whole("currentQuestionId", 1, kMax)})})});
    JsonRule figures = JsonRule::record(
        "*", {count("right"), count("wrong"), count("firstTry"),
              JsonRule::list("times", JsonRule::number("", 0, stats::kMaxTimeMs).clamped()).latestItems(stats::kMaxTimes),
              JsonRule::record("missed", {count("*")}), JsonRule::whole("stars", 0, 3).clamped(),
              JsonRule::record("open", {JsonRule::whole("screen", 0, kMax), JsonRule::whole("question", 0, kMax),
                                        count("wrong"), JsonRule::boolean("right")})});
    // One boolean rule per name, so a setting added to grownupSettingNames() is covered without a
    // change here.
    eng::JsonTable settings;
    for (const auto& name : grownupSettingNames()) settings.push_back(JsonRule::boolean(name));
    // The 5 items required of topScores must agree with Record::kTopScores, which is a separate
    // constant.
    return eng::JsonTable{
        JsonRule::whole("currentLevelId", 1, kLevelCount).orGivenDefault(),
        JsonRule::whole("scoreTotal", 0, kMax).orGivenDefault(),
        JsonRule::whole("scoreTotalPrevious", 0, kMax).orGivenDefault(),
        JsonRule::whole("rating_gameStarts", 0, kMax).orGivenDefault(),
        JsonRule::whole("rating_nextCheck", 0, kMax).orGivenDefault(),
        JsonRule::text("rating_ratingStatus", {"notrated", "rated"}).orGivenDefault(),
        JsonRule::boolean("isSound").orGivenDefault(),
        JsonRule::list("topScores", row).exactlyItems(5).orGivenDefault(),
        JsonRule::record("levels", {level}).orGivenDefault(),
        JsonRule::record("stats", {JsonRule::record("levels", {figures})}),
        JsonRule::record("grownups", settings),
        JsonRule::record("player", {JsonRule::text("name"), JsonRule::text("fruit", Players::fruits())}),
    };
  }();
  return table;
}

RecordRead readRecord(const std::string& path, const json& defaults) {
  RecordRead r;
  r.file = eng::readJsonLimited(path, true);
  if (r.file.value && !r.file.value->is_object()) {
    // Valid JSON of another kind, such as a list, ends up like an unreadable file: no value, and a
    // reason in `why`.
    r.file.value.reset();
    r.file.why = "not a record";
  }
  // `changed` is still false here, so an unusable file is not reported as due for saving.
  if (!r.file.value) return r;
  if (!r.file.mended.empty()) r.mends.push_back("had " + r.file.mended + "; the rest is read");
  eng::JsonMends m = eng::checkJson(*r.file.value, recordSchema(), defaults);
  for (auto& line : m.lines) r.mends.push_back("entry " + line);
  // A mend of the bytes counts even when the table finds nothing to change.
  r.changed = m.changed || !r.file.mended.empty();
  // The facts remembered across days have rules of their own (limits, folding): facts::mend.
  if (auto st = r.file.value->find("stats"); st != r.file.value->end())
    if (std::string what = facts::mend(*st); !what.empty()) {
      r.mends.push_back("entry stats had " + what);
      r.changed = true;
    }
  return r;
}

}  // namespace tf
