/*
 * Keeps per-level answer counts inside a JSON value the caller owns and turns them into figures
 * and CSV text. Writing goes through levelEntry, which mends the value first, so questionShown,
 * answered and recordStars can index it freely; reading goes through whole and timeOf, which bound
 * whatever is stored. For one question the calls run questionShown, then answered until a right
 * answer, and levelCompleted closes the level. The "open" entry links them: its wrong count
 * decides a first try and its right flag stops a second count.
 */
#include "libs/playStats.hpp"

#include "libs/levelCount.hpp"
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tf::stats {

using nlohmann::json;

namespace {

// A count as stored, within 0..kMaxCount: anything else (a hand-edited or damaged file)
// reads as 0, or as kMaxCount when it is larger.
long long whole(const json& rec, const char* field) {
  if (!rec.is_object()) return 0;
  auto it = rec.find(field);
  if (it == rec.end() || !it->is_number()) return 0;
  // Unsigned is tested first because is_number_integer is true for it too, and a value above the
  // signed maximum would turn negative if read as long long.
  if (it->is_number_unsigned()) return static_cast<long long>(std::min<unsigned long long>(it->get<unsigned long long>(), kMaxCount));
  if (it->is_number_integer()) return std::clamp<long long>(it->get<long long>(), 0, kMaxCount);
  double v = it->get<double>();
  if (!(v > 0)) return 0;  // also NaN
  // Compared before the cast, since converting a double outside the range of long long is
  // undefined; 2.9 reads as 2.
  return v >= static_cast<double>(kMaxCount) ? kMaxCount : static_cast<long long>(v);
}

// A time as stored, in ms within 0..kMaxTimeMs; nothing when it is not a time.
std::optional<double> timeOf(const json& t) {
  if (!t.is_number()) return std::nullopt;
  double v = t.get<double>();
  if (!std::isfinite(v) || v < 0) return std::nullopt;
  return std::min(v, kMaxTimeMs);
}

// Only the latest kMaxTimes times are kept; a longer list (an older version, a hand-edited
// file) is cut in one step.
bool trimTimes(json& lv) {
  auto it = lv.find("times");
  if (it == lv.end() || !it->is_array() || it->size() <= kMaxTimes) return false;
  auto& list = it->get_ref<json::array_t&>();
  // The oldest entries stand in front: with 203 times the first 3 go.
  list.erase(list.begin(), list.end() - static_cast<std::ptrdiff_t>(kMaxTimes));
  return true;
}

json& levelEntry(json& stats, int level) {
  // After repair both layers are objects, so indexing cannot throw; a new level starts as null and
  // becomes an object below.
  repair(stats);
  json& lv = stats["levels"][std::to_string(level)];
  if (!lv.is_object()) lv = json::object();
  return lv;
}

bool samePlace(const json& open, const Place& p) {
  // The level is not compared, as the open entry already sits under its own level.
  return open.is_object() && whole(open, "screen") == p.screen && whole(open, "question") == p.question;
}

void add(json& rec, const char* field, long long by) {
  rec[field] = std::clamp<long long>(whole(rec, field) + by, 0, kMaxCount);
}

std::string fixed(double v, int decimals) {
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  if (n < 0 || static_cast<size_t>(n) >= sizeof buf) return "";  // far beyond any figure kept
  return buf;
}

}  // namespace

const std::vector<std::string>& kinds() {
  static const std::vector<std::string> k = {"counting", "number before", "number after", "missing number",
                                             "addition", "subtraction",   "mixed"};
  return k;
}

bool repair(json& stats) {
  bool replaced = false;
  if (!stats.is_object()) {
    stats = json::object();
    replaced = !stats.is_null();
  }
  if (!stats.contains("levels") || !stats["levels"].is_object()) {
    replaced = replaced || stats.contains("levels");
    stats["levels"] = json::object();
  }
  for (auto it = stats["levels"].begin(); it != stats["levels"].end();) {
    if (!it.value().is_object()) {
      it = stats["levels"].erase(it);
      replaced = true;
    } else {
      trimTimes(it.value());
      ++it;
    }
  }
  return replaced;
}

bool capTimes(json& stats) {
  if (!stats.is_object()) return false;
  auto levels = stats.find("levels");
  if (levels == stats.end() || !levels->is_object()) return false;
  bool cut = false;
  // trimTimes stands before the ||, so later levels are still cut once one has been.
  for (auto& [id, lv] : levels->items())
    if (lv.is_object()) cut = trimTimes(lv) || cut;
  return cut;
}

void questionShown(json& stats, const Place& place) {
  json& lv = levelEntry(stats, place.level);
  // The same place keeps its entry, so wrong taps made before a resume still rule out a first try.
  if (samePlace(lv["open"], place)) return;
  lv["open"] = {{"screen", place.screen}, {"question", place.question}, {"wrong", 0}, {"right", false}};
}

bool answered(json& stats, const Place& place, const std::string& kind, bool right, std::optional<double> ms) {
  // Opens the place if the caller has not done so; an entry already open for it stays unchanged.
  questionShown(stats, place);
  json& lv = levelEntry(stats, place.level);
  json& open = lv["open"];
  if (open.is_object() && open.contains("right") && open["right"] == true) return false;  // already counted before a restart
  if (!right) {
    add(lv, "wrong", 1);
    add(open, "wrong", 1);
    if (!lv.contains("missed") || !lv["missed"].is_object()) lv["missed"] = json::object();
    add(lv["missed"], kind.c_str(), 1);
    return true;
  }
  add(lv, "right", 1);
  // One wrong tap and then the right one gives wrong 1, right 1 and no first try.
  if (whole(open, "wrong") == 0) add(lv, "firstTry", 1);
  open["right"] = true;
  // A missing, negative or infinite time is left out, yet the answer still counts; a long one is
  // capped before rounding.
  if (ms && std::isfinite(*ms) && *ms >= 0) {
    if (!lv.contains("times") || !lv["times"].is_array()) lv["times"] = json::array();
    json& times = lv["times"];
    times.push_back(static_cast<long long>(std::llround(std::min(*ms, kMaxTimeMs))));
    trimTimes(lv);
  }
  return true;
}

void levelCompleted(json& stats, int level) {
  json& lv = levelEntry(stats, level);
  // A place left open and right would make answered ignore that same place in the next play.
  lv.erase("open");
}

int starsFor(long long wrong) { return wrong <= 0 ? 3 : wrong <= 3 ? 2 : 1; }

void recordStars(json& stats, int level, int stars) {
  json& lv = levelEntry(stats, level);
  // Both sides are held to 0..3 before comparing: a stored 2 survives a new 1.
  lv["stars"] = std::max<long long>(std::clamp(stars, 0, 3), std::min<long long>(whole(lv, "stars"), 3));
}

int bestStars(const json& record, int level) {
  if (!record.is_object()) return 0;
  const std::string id = std::to_string(level);
  long long stars = 0;
  if (auto st = record.find("stats"); st != record.end() && st->is_object())
    if (auto lvs = st->find("levels"); lvs != st->end() && lvs->is_object())
      if (auto lv = lvs->find(id); lv != lvs->end()) stars = std::min<long long>(whole(*lv, "stars"), 3);
  if (stars == 0)
    if (auto lvs = record.find("levels"); lvs != record.end() && lvs->is_object())
      if (auto lv = lvs->find(id); lv != lvs->end() && whole(*lv, "scorePrevious") > 0) stars = 1;
  return static_cast<int>(stars);
}

LevelFigures figures(const json& stats, int level) {
  LevelFigures f;
  if (!stats.is_object() || !stats.contains("levels") || !stats["levels"].is_object()) return f;
  auto it = stats["levels"].find(std::to_string(level));
  if (it == stats["levels"].end() || !it->is_object()) return f;
  const json& lv = *it;
  f.right = whole(lv, "right");
  f.wrong = whole(lv, "wrong");
  // Held to the right answers so a damaged count cannot push the share above 1; 10 of 12 gives
  // 0.83.
  f.firstTry = std::min(whole(lv, "firstTry"), f.right);
  if (f.right > 0) f.firstTryShare = static_cast<double>(f.firstTry) / static_cast<double>(f.right);
  std::vector<double> times;
  if (lv.contains("times") && lv["times"].is_array()) {
    // The latest kMaxTimes only, as a save keeps them: a list longer than that costs no more.
    const auto& list = lv["times"].get_ref<const json::array_t&>();
    size_t from = list.size() > kMaxTimes ? list.size() - kMaxTimes : 0;
    for (size_t i = from; i < list.size(); ++i)
      if (auto t = timeOf(list[i])) times.push_back(*t);
  }
  if (!times.empty()) {
    std::sort(times.begin(), times.end());
    size_t n = times.size();
    // An even count averages the middle two: 900 and 2100 ms give 1500, so 1.5 s.
    double median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    f.medianSeconds = median / 1000.0;
  }
  if (lv.contains("missed") && lv["missed"].is_object()) {
    // Only listed kinds are read; another name stored under "missed" is passed over.
    for (const auto& k : kinds()) {
      long long n = whole(lv["missed"], k.c_str());
      if (n > 0) f.missed.emplace_back(k, n);
    }
    // Stable, so kinds missed equally often stay in kinds() order.
    std::stable_sort(f.missed.begin(), f.missed.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
  }
  return f;
}

std::string csvField(const std::string& text) {
  std::string t = text;
  if (!t.empty() && (t[0] == '=' || t[0] == '+' || t[0] == '-' || t[0] == '@' || t[0] == '\t' || t[0] == '\r'))
    t = "'" + t;
  // The apostrophe is added before this test, so it lands inside the quotes: =1,2 becomes "'=1,2".
  if (t.find_first_of(",\"\r\n") == std::string::npos) return t;
  std::string q = "\"";
  for (char c : t) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

std::string csv(const std::vector<PlayerFigures>& players) {
  std::string out = "player,name,level,right,wrong,first_try,first_try_percent,median_seconds";
  for (const auto& k : kinds()) {
    std::string col = k;
    std::replace(col.begin(), col.end(), ' ', '_');
    out += ",missed_" + col;
  }
  out += "\n";
  for (const auto& p : players) {
    for (int level = 1; level <= kLevelCount; ++level) {
      LevelFigures f = figures(p.stats, level);
      if (f.right == 0 && f.wrong == 0) continue;
      // An absent share or median leaves its column empty but keeps the comma; a share of 0.833
      // prints as 83.
      out += std::to_string(p.number) + "," + csvField(p.name) + "," + std::to_string(level) + "," +
             std::to_string(f.right) + "," + std::to_string(f.wrong) + "," + std::to_string(f.firstTry) + "," +
             (f.firstTryShare ? fixed(*f.firstTryShare * 100, 0) : "") + "," +
             (f.medianSeconds ? fixed(*f.medianSeconds, 1) : "");
      // A kind never missed still writes 0, so the columns match the header.
      for (const auto& k : kinds()) {
        long long n = 0;
        for (const auto& [kind, count] : f.missed)
          if (kind == k) n = count;
        out += ',';
        out += std::to_string(n);
      }
      out += "\n";
    }
  }
  return out;
}

}  // namespace tf::stats
