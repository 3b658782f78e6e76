/*
 * Translates between typed values and the one JSON document that databox holds; getters read that
 * document afresh on each call. Most setters end in store or storeLevel, which compare first and
 * mark the record only on a difference, while changeStats marks it at once. A level's progress
 * makes a round trip: fromJson moves the known fields out of the JSON and leaves the rest in
 * extra, the caller edits the fields, and toJson lays them back over extra.
 */
#include "libs/record.hpp"

#include <limits>

#include "engine/log.hpp"
#include "libs/databox.hpp"

namespace tf {

using nlohmann::json;

namespace {

// A number of the record as the game reads it: a fraction (a hand-edited file) by its whole part.
std::optional<long long> wholeOf(const json& v) {
  if (v.is_number_integer()) return v.get<long long>();
  if (v.is_number_float()) {
    double d = v.get<double>();
    // Written as a negated test so that NaN is refused as well, since casting NaN or a value
    // outside long long is undefined. 2.9 gives 2 and -2.9 gives -2.
    if (!(d > -9e18 && d < 9e18)) return std::nullopt;
    return static_cast<long long>(d);
  }
  return std::nullopt;
}

// Takes `key` out of `rest` when it holds a number; anything else stays there untouched.
std::optional<long long> takeWhole(json& rest, const char* key) {
  auto it = rest.find(key);
  if (it == rest.end()) return std::nullopt;
  auto v = wholeOf(*it);
  // Erased only after a successful read, so a value lives either in the typed field or in `rest`,
  // not in both.
  if (v) rest.erase(it);
  return v;
}

// An absent value writes nothing, so a key missing from the file stays missing, and a non-number
// left in extra survives until the field is set.
void put(json& out, const char* key, const std::optional<long long>& v) {
  if (v) out[key] = *v;
}

const json& entry(const char* key) {
  // A shared null stands in for a missing entry, so callers can test the type without a separate
  // check for presence. Otherwise the reference points into the live document and shows later
  // changes.
  static const json none;
  const json& doc = databox().document();
  if (!doc.is_object()) return none;
  auto it = doc.find(key);
  return it == doc.end() ? none : *it;
}

// Stores a top-level entry; the record is marked only when the value really changes.
void store(const char* key, json value) {
  json& doc = databox().document();
  auto it = doc.find(key);
  if (it != doc.end() && *it == value) return;
  doc[key] = std::move(value);
  databox().markChanged();
}

// Clamps instead of wrapping: 3000000000 becomes 2147483647.
int toInt(long long v) {
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

}  // namespace

// ---- a level's progress ----

ScreenProgress& LevelProgress::screen(int number) {
  if (!screens) screens.emplace();
  return (*screens)[std::to_string(number)];
}

const ScreenProgress* LevelProgress::findScreen(int number) const {
  if (!screens) return nullptr;
  auto it = screens->find(std::to_string(number));
  return it == screens->end() ? nullptr : &it->second;
}

LevelProgress LevelProgress::fromJson(const json& j) {
  LevelProgress p;
  if (!j.is_object()) return p;
  p.extra = j;
  p.currentScreenId = takeWhole(p.extra, "currentScreenId");
  p.score = takeWhole(p.extra, "score");
  p.scorePrevious = takeWhole(p.extra, "scorePrevious");
  p.countCorrect = takeWhole(p.extra, "countCorrect");
  p.countWrong = takeWhole(p.extra, "countWrong");
  if (auto it = p.extra.find("screens"); it != p.extra.end() && it->is_object()) {
    // Engaged even when the object is empty, so toJson writes an empty "screens" back and the
    // entry does not vanish.
    auto& screens = p.screens.emplace();
    for (auto& [key, value] : it->items()) {
      // A screen's entry that is no record stays as it is, where it is.
      if (!value.is_object()) continue;
      ScreenProgress s;
      s.extra = value;
      s.currentQuestionId = takeWhole(s.extra, "currentQuestionId");
      screens.emplace(key, std::move(s));
    }
    // Only the entries that are no records stay behind in extra. With {"1": {}, "2": 5}, screen 1
    // moves to the map and {"2": 5} remains; toJson merges both under "screens" again.
    json others = json::object();
    for (auto& [key, value] : it->items())
      if (!value.is_object()) others[key] = value;
    if (others.empty()) p.extra.erase(it);
    else *it = std::move(others);
  }
  return p;
}

json LevelProgress::toJson() const {
  json out = extra.is_object() ? extra : json::object();
  put(out, "currentScreenId", currentScreenId);
  put(out, "score", score);
  put(out, "scorePrevious", scorePrevious);
  put(out, "countCorrect", countCorrect);
  put(out, "countWrong", countWrong);
  if (screens) {
    json& s = out["screens"];
    if (!s.is_object()) s = json::object();
    for (const auto& [key, screen] : *screens) {
      json one = screen.extra.is_object() ? screen.extra : json::object();
      put(one, "currentQuestionId", screen.currentQuestionId);
      s[key] = std::move(one);
    }
  }
  return out;
}

// ---- rows of the file ----

std::vector<TopScore> topScoresFromJson(const json& j) {
  // All kTopScores rows exist from the start. An entry that is no object leaves its own row empty
  // without moving the later ones, and entries past the last row are dropped.
  std::vector<TopScore> rows(Record::kTopScores);
  if (!j.is_array()) return rows;
  for (size_t i = 0; i < rows.size() && i < j.size(); ++i) {
    if (!j[i].is_object()) continue;
    TopScore& r = rows[i];
    r.extra = j[i];
    if (auto it = r.extra.find("name"); it != r.extra.end() && it->is_string()) {
      r.name = it->get<std::string>();
      r.extra.erase(it);
    }
    auto it = r.extra.find("value");
    if (it != r.extra.end() && it->is_number()) {
      r.value = wholeOf(*it).value_or(0);
      r.extra.erase(it);
    }
  }
  return rows;
}

json topScoresToJson(const std::vector<TopScore>& rows) {
  json out = json::array();
  for (const auto& r : rows) {
    json one = r.extra.is_object() ? r.extra : json::object();
    one["name"] = r.name;
    one["value"] = r.value;
    out.push_back(std::move(one));
  }
  return out;
}

PlayerInfo playerFromJson(const json& j) {
  PlayerInfo p;
  if (!j.is_object()) return p;
  p.extra = j;
  for (auto [key, field] : {std::pair{"name", &p.name}, std::pair{"fruit", &p.fruit}}) {
    auto it = p.extra.find(key);
    // An entry that is not text stays in extra and its field stays absent, so playerToJson writes
    // it back unchanged unless the field is set.
    if (it == p.extra.end() || !it->is_string()) continue;
    *field = it->get<std::string>();
    p.extra.erase(it);
  }
  return p;
}

json playerToJson(const PlayerInfo& p) {
  json out = p.extra.is_object() ? p.extra : json::object();
  if (p.name) out["name"] = *p.name;
  if (p.fruit) out["fruit"] = *p.fruit;
  return out;
}

// ---- the record ----

int Record::currentLevelId() const {
  const json& v = entry("currentLevelId");
  return v.is_number_integer() ? toInt(v.get<long long>()) : 1;
}

void Record::setCurrentLevelId(int id) { store("currentLevelId", id); }

bool Record::isSound() const {
  const json& v = entry("isSound");
  // Only a boolean false turns the sound off; 0 or the text "false" still reads as on.
  return !(v.is_boolean() && v.get<bool>() == false);
}

void Record::setSound(bool on) { store("isSound", on); }

RatingState Record::rating(long long startsFallback, long long nextCheckFallback) const {
  auto whole = [](const char* key, long long fallback) {
    const json& v = entry(key);
    if (auto n = wholeOf(v)) return *n;
    // A missing or null entry takes the fallback without a log line; a value of another type, or a
    // number beyond the range of wholeOf, is logged first.
    if (!v.is_null()) eng::logError(std::string("rating::init ") + key + " is not a number: " + v.dump());
    return fallback;
  };
  RatingState r;
  r.gameStarts = whole("rating_gameStarts", startsFallback);
  r.nextCheck = whole("rating_nextCheck", nextCheckFallback);
  const json& status = entry("rating_ratingStatus");
  r.status = status.is_string() ? status.get<std::string>() : "";
  return r;
}

void Record::setRatingStarts(long long n) { store("rating_gameStarts", n); }
void Record::setRatingNextCheck(long long n) { store("rating_nextCheck", n); }
void Record::setRatingStatus(const std::string& status) { store("rating_ratingStatus", status); }

void Record::setScoreTotals(long long total, long long previous) {
  store("scoreTotal", total);
  store("scoreTotalPrevious", previous);
}

std::vector<TopScore> Record::topScores() const { return topScoresFromJson(entry("topScores")); }
void Record::setTopScores(const std::vector<TopScore>& rows) { store("topScores", topScoresToJson(rows)); }
json Record::topScoresJson() const { return entry("topScores"); }

const json& Record::levelsJson() const { return entry("levels"); }

std::optional<LevelProgress> Record::level(int id) const {
  const json& levels = entry("levels");
  if (!levels.is_object()) return std::nullopt;
  auto it = levels.find(std::to_string(id));
  if (it == levels.end() || !it->is_object()) return std::nullopt;
  return LevelProgress::fromJson(*it);
}

LevelProgress Record::levelOrEmpty(int id) const {
  auto p = level(id);
  return p ? std::move(*p) : LevelProgress{};
}

void Record::storeLevel(int id, const LevelProgress& p) {
  json& doc = databox().document();
  json& levels = doc["levels"];
  // A hand-edited `levels` that is no record must not stop the level.
  if (!levels.is_object()) {
    levels = json::object();
    databox().markChanged();
  }
  json value = p.toJson();
  json& slot = levels[std::to_string(id)];
  // toJson returns an object in every case, so a slot just made here, still null, never equals it:
  // even an edit that sets nothing gives a new level its entry.
  if (slot == value) return;
  slot = std::move(value);
  databox().markChanged();
}

void Record::clearLevels() { store("levels", json::object()); }

std::optional<PlayerInfo> Record::player() const {
  const json& p = entry("player");
  if (!p.is_object()) return std::nullopt;
  return playerFromJson(p);
}

// Replaces the whole entry, so the extra of the PlayerInfo from player() must be carried over for
// entries without a field to last.
void Record::setPlayer(const PlayerInfo& p) { store("player", playerToJson(p)); }

const json& Record::stats() const { return entry("stats"); }

json& Record::changeStats() {
  // Marked before the caller has edited anything, because edits made through the returned
  // reference are not seen here. A missing "stats" is created as null.
  databox().markChanged();
  return databox().document()["stats"];
}

const json& Record::grownups() const { return entry("grownups"); }
void Record::setGrownups(const json& g) { store("grownups", g); }

const json& Record::document() const { return databox().document(); }

void Record::markChanged() { databox().markChanged(); }

Record& record() {
  static Record r;
  return r;
}

}  // namespace tf
