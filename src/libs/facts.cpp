/*
 * Keeps a practice history inside a JSON stats object and draws review lists, advice and a CSV
 * table from it. keyOf turns a question's payload into a text key, record stores a showing under
 * that key, and the reading functions get entries back through readFact, which derives the kind
 * from the key and skips what it cannot use. A loaded record goes through mend before record is
 * called on it, because foldOldest takes the last entry of a list as the latest showing. The only
 * mutable state held here is the day override that today consults first.
 */
#include "libs/facts.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <map>

#include "engine/engine.hpp"
#include "libs/playStats.hpp"

namespace tf::facts {

using nlohmann::json;

namespace {

std::optional<Day> todaySet;

// Days from civil dates and back (proleptic Gregorian calendar).
Day daysFromCivil(int y, int m, int d) {
  // Years are counted from March, so the leap day falls at the end and January and February belong
  // to the year before. For 1970-01-01, y becomes 1969, era 4, yoe 369 and doy 306; doe is then
  // 135080, and 4 * 146097 + 135080 - 719468 gives day 0.
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civilFromDays(Day z, int& y, int& m, int& d) {
  // Exact inverse of daysFromCivil, which parseDate relies on. Day 0 becomes 719468, so era is 4,
  // doe 135080, yoe 369 and doy 306; mp 10 then gives day 1, month 1 and, with the January
  // correction, year 1970.
  z += 719468;
  // Integer division cuts toward zero, so a negative value is shifted first to make the era round
  // down.
  const int era = (z >= 0 ? z : z - 146096) / 146097;
  const int doe = z - era * 146097;
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp + (mp < 10 ? 3 : -9);
  y = yoe + era * 400 + (m <= 2);
}

long long wholeIn(const json& v, long long lo, long long hi, long long fallback) {
  if (!v.is_number()) return fallback;
  // Compared as unsigned, so a value beyond the signed 64-bit range becomes hi instead of wrapping
  // to a negative number.
  if (v.is_number_unsigned()) return std::min<unsigned long long>(v.get<unsigned long long>(), static_cast<unsigned long long>(hi));
  if (v.is_number_integer()) return std::clamp<long long>(v.get<long long>(), lo, hi);
  double d = v.get<double>();
  // Positive infinity counts as the largest value; NaN and negative infinity carry no usable
  // number and give the fallback.
  if (!std::isfinite(d)) return d > 0 ? hi : fallback;
  // The inner clamp comes before llround because rounding a double outside the long long range has
  // no defined result. 2.5 rounds to 3.
  return std::clamp<long long>(static_cast<long long>(std::llround(std::clamp(d, -1e18, 1e18))), lo, hi);
}

std::optional<Day> dayOf(const json& v) {
  if (!v.is_string()) return std::nullopt;
  return parseDate(v.get<std::string>());
}

// Numbers separated by single operators, as the clouds write them: "7+5", "3+4-2".
bool parseSum(const std::string& s, std::vector<int>& operands, std::vector<char>& ops) {
  // On success there is one operand more than there are operators: "3+4-2" gives 3, 4, 2 and +, -.
  // A lone number, a trailing operator, a sign in front or a space makes it fail, and the outputs
  // may then be partly filled.
  operands.clear();
  ops.clear();
  size_t i = 0;
  while (true) {
    if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
    int n = 0;
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      n = n * 10 + (s[i] - '0');
      ++i;
      // Four digits at most, so n stays at or below 9999 and cannot overflow.
      if (++digits > 4) return false;
    }
    operands.push_back(n);
    if (i == s.size()) return operands.size() >= 2;
    if (s[i] != '+' && s[i] != '-') return false;
    ops.push_back(s[i]);
    ++i;
  }
}

// "before 13", "after 12", "count 7": the word and a number from 0 to 999.
std::optional<int> numberAfter(const std::string& key, const std::string& word) {
  if (key.rfind(word + " ", 0) != 0) return std::nullopt;
  std::string rest = key.substr(word.size() + 1);
  // The length limit, with the digit check below, means stoi can neither throw nor overflow.
  if (rest.empty() || rest.size() > 3) return std::nullopt;
  for (char c : rest)
    if (c < '0' || c > '9') return std::nullopt;
  return std::stoi(rest);
}

// Tells a number row from an equation, as both contain a question mark: "5, ?, 9, 11, 13" and "?,
// 7, 9" are rows, "12 + ? = 30" is not.
bool isRow(const std::string& key) { return key.find(", ?") != std::string::npos || key.rfind("?, ", 0) == 0; }

json tryJson(const Try& t) { return json::array({dateText(t.day), t.right}); }

// The kind is not stored, since readFact works it out from the key. "older" is written only when
// something has been folded; mend compares against this exact form, so a change here makes it
// rewrite stored facts.
json factJson(const Fact& f) {
  json tries = json::array();
  for (const auto& t : f.tries) tries.push_back(tryJson(t));
  json j = {{"level", f.level}, {"box", f.box}, {"due", dateText(f.due)}, {"tries", tries}};
  if (f.olderShown > 0) j["older"] = json::array({f.olderShown, f.olderRight});
  return j;
}

// A fact as stored, every field read within range.
std::optional<Fact> readFact(const std::string& key, const json& j) {
  if (!j.is_object() || key.empty() || key.size() > kMaxKeyLength) return std::nullopt;
  Fact f;
  f.key = key;
  f.kind = kindOf(key);
  if (f.kind.empty()) return std::nullopt;
  if (auto it = j.find("level"); it != j.end()) f.level = static_cast<int>(wholeIn(*it, 1, kLevelCount, kLevelCount));
  if (auto it = j.find("box"); it != j.end()) f.box = static_cast<int>(wholeIn(*it, 1, kMaxBox, 1));
  if (auto it = j.find("tries"); it != j.end() && it->is_array()) {
    for (const auto& t : *it) {
      // A malformed showing is skipped alone; the rest of the fact is still used.
      if (!t.is_array() || t.size() != 2 || !t[1].is_boolean()) continue;
      auto d = dayOf(t[0]);
      if (d) f.tries.push_back({*d, t[1].get<bool>()});
    }
  }
  // Showings in the order they happened, whatever order an edit left.
  std::stable_sort(f.tries.begin(), f.tries.end(), [](const Try& a, const Try& b) { return a.day < b.day; });
  // Right answers are capped at the showings, so a share can never exceed one.
  if (auto it = j.find("older"); it != j.end() && it->is_array() && it->size() == 2) {
    f.olderShown = wholeIn((*it)[0], 0, stats::kMaxCount, 0);
    f.olderRight = std::min(wholeIn((*it)[1], 0, stats::kMaxCount, 0), f.olderShown);
  }
  // Showings beyond the limit move from the front, the oldest, into the undated totals. With seven
  // tries, the first two are folded and five remain.
  while (f.tries.size() > kMaxTries) {
    f.olderShown = std::min(f.olderShown + 1, stats::kMaxCount);
    if (f.tries.front().right) f.olderRight = std::min(f.olderRight + 1, f.olderShown);
    f.tries.erase(f.tries.begin());
  }
  // Without a readable due day, one is derived from the latest showing: last shown 2026-12-27 in
  // box 2 gives 2026-12-29. With no dated showing left, the count starts from today.
  auto due = j.find("due");
  std::optional<Day> d = due != j.end() ? dayOf(*due) : std::nullopt;
  if (d) f.due = *d;
  else f.due = (f.tries.empty() ? today() : f.tries.back().day) + intervalDays(f.box);
  if (f.tries.empty() && f.olderShown == 0) return std::nullopt;  // never shown: no evidence
  return f;
}

// Creates the facts object when it is absent and replaces a value of another type, so callers can
// index the result without checks.
json& factsOf(json& stats) {
  if (!stats.is_object()) stats = json::object();
  json& f = stats["facts"];
  if (!f.is_object()) f = json::object();
  return f;
}

// The `n` facts shown longest ago go, their showings kept in their kinds' totals. `keep` is
// never folded (the fact just shown).
void foldOldest(json& stats, size_t n, const std::string& keep = "") {
  json& facts = factsOf(stats);
  std::vector<std::pair<Day, std::string>> order;
  order.reserve(facts.size());
  for (auto& [key, value] : facts.items()) {
    if (key == keep) continue;
    // The latest showing is the last one of its list as the game writes it (a record as
    // loaded is mended into that order first); reading only it keeps this quick.
    Day last = std::numeric_limits<Day>::min();
    if (value.is_object())
      if (auto t = value.find("tries"); t != value.end() && t->is_array() && !t->empty() && t->back().is_array() &&
                                       !t->back().empty())
        if (auto d = dayOf(t->back()[0])) last = *d;
    order.emplace_back(last, key);
  }
  n = std::min(n, order.size());
  // Only the n oldest need to be in order. Facts last shown on the same day go in key order, which
  // makes the choice repeatable.
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n), order.end());
  // Adding this key leaves the facts reference valid, because the default json object is a
  // std::map.
  json& folded = stats["foldedFacts"];
  if (!folded.is_object()) folded = json::object();
  for (size_t i = 0; i < n; ++i) {
    const std::string& key = order[i].second;
    // An entry readFact rejects is erased below without adding to the totals. Otherwise its
    // figures are added to its kind: [40, 31] and a fact shown 9 times, 7 of them right, become
    // [49, 38].
    if (auto f = readFact(key, facts[key])) {
      json& kind = folded[f->kind];
      bool ok = kind.is_array() && kind.size() == 2;
      long long shown = ok ? wholeIn(kind[0], 0, stats::kMaxCount, 0) : 0;
      long long right = ok ? wholeIn(kind[1], 0, stats::kMaxCount, 0) : 0;
      kind = json::array({std::min(shown + f->shown(), stats::kMaxCount), std::min(right + f->right(), stats::kMaxCount)});
    }
    facts.erase(key);
  }
  // The lookup above creates the object even when nothing was folded, so an empty one is taken out
  // again.
  if (folded.empty()) stats.erase("foldedFacts");
}

}  // namespace

std::optional<Day> parseDate(const std::string& text) {
  // The fixed shape and the digit check guarantee that the stoi calls below get digits only.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  int y = std::stoi(text.substr(0, 4)), m = std::stoi(text.substr(5, 2)), d = std::stoi(text.substr(8, 2));
  if (y < 1970 || m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
  // Going to a day number and back catches days the month does not have: 2026-02-30 comes back as
  // 2026-03-02 and no longer matches.
  Day day = daysFromCivil(y, m, d);
  int yy, mm, dd;
  civilFromDays(day, yy, mm, dd);
  if (yy != y || mm != m || dd != d) return std::nullopt;  // 2026-02-30
  return day;
}

std::string dateText(Day day) {
  int y, m, d;
  civilFromDays(day, y, m, d);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

// Passing no value removes the override and returns to the clock.
void setToday(std::optional<Day> day) { todaySet = day; }

Day today() {
  // The override wins over both clocks. The system clock at the end serves calls made before the
  // engine is initialized.
  if (todaySet) return *todaySet;
  // The game's own clock: the calendar's, or with a fixed seed the run's fixed clock, so a
  // seeded run repeats exactly whatever the day it runs on.
  if (eng::engine().initialized()) {
    eng::LocalTime t = eng::engine().system().localTime();
    return daysFromCivil(t.year, t.month, t.day);
  }
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return daysFromCivil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

int intervalDays(int box) {
  static const int days[] = {1, 2, 4, 8};
  // A box outside 1 to 4 uses the nearest end, so the index stays inside the table: 0 gives 1 day,
  // 9 gives 8.
  return days[std::clamp(box, 1, kMaxBox) - 1];
}

long long Fact::right() const {
  long long n = olderRight;
  for (const auto& t : tries) n += t.right ? 1 : 0;
  return n;
}

std::string kindOf(const std::string& key) {
  if (key.empty() || key.size() > kMaxKeyLength) return "";
  // The test is for a parsed number being present, not for its value, so "count 0" is counting
  // too. The question mark is looked for before parseSum, which would refuse "12 + ? = 30" for its
  // spaces and sign.
  if (numberAfter(key, "count")) return "counting";
  if (numberAfter(key, "before")) return "number before";
  if (numberAfter(key, "after")) return "number after";
  if (key.find('?') != std::string::npos) return "missing number";
  std::vector<int> operands;
  std::vector<char> ops;
  if (!parseSum(key, operands, ops)) return "";
  bool plus = std::find(ops.begin(), ops.end(), '+') != ops.end();
  bool minus = std::find(ops.begin(), ops.end(), '-') != ops.end();
  // A parsed sum has at least one operator, so without a plus it must be a subtraction.
  return plus && minus ? "mixed" : plus ? "addition" : "subtraction";
}

std::string keyOf(const json& values) {
  if (!values.is_object()) return "";
  // A "fact" entry settles the matter: if it is no valid key the answer is empty, and "practice"
  // is not tried.
  if (auto f = values.find("fact"); f != values.end()) return f->is_string() && !kindOf(f->get<std::string>()).empty() ? f->get<std::string>() : "";
  auto p = values.find("practice");
  if (p == values.end() || !p->is_object()) return "";
  std::string key;
  // The order of these branches matters. A voiceOver question also has a cloud, so it must be
  // tested before the plain cloud, or "before 13" would be read as a bare "13" and rejected.
  if (auto c = p->find("count"); c != p->end() && c->is_number_integer()) {
    key = "count " + std::to_string(c->get<long long>());
  } else if (auto v = p->find("voiceOver"); v != p->end() && v->is_string() && p->contains("cloud") &&
                                            (*p)["cloud"].is_string()) {
    std::string word = v->get<std::string>() == "level1_whatnumberafter" ? "after" : "before";
    key = word + " " + (*p)["cloud"].get<std::string>();
  } else if (auto cl = p->find("cloud"); cl != p->end() && cl->is_string()) {
    key = cl->get<std::string>();
  } else if (auto t = p->find("text"); t != p->end() && t->is_string()) {
    key = t->get<std::string>();
  }
  // Whatever was put together is checked once here, so a negative count such as "count -3" gives
  // an empty key.
  return kindOf(key).empty() ? "" : key;
}

bool record(json& stats, const std::string& key, int level, bool rightFirst, Day day) {
  // Checked before factsOf, so a key that is no fact leaves the record untouched.
  if (kindOf(key).empty()) return false;
  json& facts = factsOf(stats);
  std::optional<Fact> known;
  if (auto it = facts.find(key); it != facts.end()) known = readFact(key, *it);
  // A day before the latest showing (a clock set back, or a seeded run that starts its clock
  // again) counts as that day, so a fact's showings stay in date order as they are stored.
  if (known && !known->tries.empty()) day = std::max(day, known->tries.back().day);
  Fact f;
  if (known) {
    f = *known;
    // Take a fact in box 2, due 2026-12-28. A miss on the 27th puts it in box 1, due on the 28th.
    // A right tap on the 27th changes neither box nor due day. A right tap on the 28th puts it in
    // box 3, due four days later, on 2027-01-01.
    if (!rightFirst) f.box = std::max(1, f.box - 1);
    else if (day >= f.due) f.box = std::min(kMaxBox, f.box + 1);
    if (!rightFirst || day >= known->due) f.due = day + intervalDays(f.box);
  } else {
    f.key = key;
    f.kind = kindOf(key);
    f.box = rightFirst ? 2 : 1;
    f.due = day + intervalDays(f.box);
  }
  f.level = std::clamp(level, 1, kLevelCount);
  f.tries.push_back({day, rightFirst});
  // readFact has already trimmed the known fact, so at most one showing is folded here.
  while (f.tries.size() > kMaxTries) {
    f.olderShown = std::min(f.olderShown + 1, stats::kMaxCount);
    if (f.tries.front().right) f.olderRight = std::min(f.olderRight + 1, f.olderShown);
    f.tries.erase(f.tries.begin());
  }
  facts[key] = factJson(f);
  // Folding waits until the new fact is stored, and its key is passed as the one to keep; with an
  // early date it could otherwise be dropped at once.
  if (facts.size() > kMaxFacts) foldOldest(stats, facts.size() - kMaxFacts, key);
  return true;
}

std::vector<Fact> all(const json& stats) {
  std::vector<Fact> out;
  if (!stats.is_object()) return out;
  auto facts = stats.find("facts");
  if (facts == stats.end() || !facts->is_object()) return out;
  // Entries that cannot be read are passed over but stay in the record; only mend removes them.
  for (const auto& [key, value] : facts->items())
    if (auto f = readFact(key, value)) out.push_back(std::move(*f));
  return out;
}

std::optional<Fact> find(const json& stats, const std::string& key) {
  if (!stats.is_object()) return std::nullopt;
  auto facts = stats.find("facts");
  if (facts == stats.end() || !facts->is_object()) return std::nullopt;
  auto it = facts->find(key);
  if (it == facts->end()) return std::nullopt;
  return readFact(key, *it);
}

bool weaker(const Fact& a, const Fact& b) {
  if (a.box != b.box) return a.box < b.box;
  // Shares compared without division: right_a / shown_a < right_b / shown_b.
  long long lhs = a.right() * std::max(1LL, b.shown()), rhs = b.right() * std::max(1LL, a.shown());
  if (lhs != rhs) return lhs < rhs;
  if (a.due != b.due) return a.due < b.due;
  // Keys are unique within a record, so this last step leaves no ties and sorting gives the same
  // order each time.
  return a.key < b.key;
}

std::vector<Fact> due(const json& stats, const std::vector<std::string>& kinds, int maxLevel, Day day) {
  std::vector<Fact> out;
  // Both limits are inclusive: a fact due on the day itself and one on maxLevel are taken. An
  // empty list of kinds gives an empty result.
  for (auto& f : all(stats))
    if (f.due <= day && f.level <= maxLevel && std::find(kinds.begin(), kinds.end(), f.kind) != kinds.end())
      out.push_back(std::move(f));
  std::sort(out.begin(), out.end(), weaker);
  return out;
}

std::string mend(json& stats) {
  if (!stats.is_object()) return "";
  std::vector<std::string> what;
  auto facts = stats.find("facts");
  if (facts != stats.end() && !facts->is_object()) {
    stats.erase(facts);
    what.push_back("facts that were not a record, started afresh");
  } else if (facts != stats.end()) {
    size_t dropped = 0, mended = 0;
    for (auto it = facts->begin(); it != facts->end();) {
      auto f = readFact(it.key(), it.value());
      if (!f) {
        it = facts->erase(it);
        ++dropped;
        continue;
      }
      // Comparing with the saved form reveals a changed order, extra fields or skipped showings in
      // one test. Json numbers compare by value, so signed and unsigned forms of the same number
      // do not count as a difference.
      json canonical = factJson(*f);
      if (canonical != it.value()) {
        it.value() = std::move(canonical);
        ++mended;
      }
      ++it;
    }
    if (dropped) what.push_back(std::to_string(dropped) + " entries that were no facts, dropped");
    if (mended) what.push_back(std::to_string(mended) + " facts out of range, mended");
    // Counted after the bad entries are gone, so they do not push out good facts. Folding must
    // also follow the mending loop, which puts each list in date order.
    size_t over = facts->size() > kMaxFacts ? facts->size() - kMaxFacts : 0;
    if (over) foldOldest(stats, over);
    if (over) what.push_back(std::to_string(over) + " facts beyond " + std::to_string(kMaxFacts) + ", folded away");
  }
  // Runs after folding, so totals just written are checked as well.
  if (auto folded = stats.find("foldedFacts"); folded != stats.end()) {
    bool bad = !folded->is_object();
    if (!bad)
      for (auto it = folded->begin(); it != folded->end();) {
        const json& v = it.value();
        // A pair is kept only if its kind is known and both are whole numbers with right no
        // greater than shown. [40, 31] stays; [3, 5] and [40.5, 31] are dropped rather than
        // adjusted.
        bool ok = std::find(stats::kinds().begin(), stats::kinds().end(), it.key()) != stats::kinds().end() &&
                  v.is_array() && v.size() == 2 && v[0].is_number_integer() && v[1].is_number_integer() &&
                  v[0].get<long long>() >= 0 && v[0].get<long long>() <= stats::kMaxCount &&
                  v[1].get<long long>() >= 0 && v[1].get<long long>() <= v[0].get<long long>();
        if (ok) {
          ++it;
        } else {
          it = folded->erase(it);
          bad = true;
        }
      }
    else
      stats.erase(folded);
    if (bad) what.push_back("folded facts out of range, dropped");
  }
  std::string out;
  for (const auto& w : what) out += (out.empty() ? "" : "; ") + w;
  return out;
}

// ---- the next step ----

const std::vector<std::string>& topics() {
  // The order matters: nextStep settles its last ties by position in this list. A name topicOf can
  // return should be here too, or it sorts behind all the others.
  static const std::vector<std::string> t = {"counting",    "before",      "after",  "steps",
                                             "addWithin10", "addAcross10", "addBig", "subWithin10",
                                             "subAcross10", "subBig",      "threeNumbers", "missing"};
  return t;
}

std::string topicOf(const std::string& key) {
  std::string kind = kindOf(key);
  if (kind == "counting") return "counting";
  if (kind == "number before") return "before";
  if (kind == "number after") return "after";
  if (kind == "missing number") return isRow(key) ? "steps" : "missing";
  std::vector<int> n;
  std::vector<char> ops;
  if (!parseSum(key, n, ops)) return "";
  // Decided by length before the signs are looked at, so "3+4-2" and "2+3+4" share one topic.
  if (n.size() > 2) return "threeNumbers";
  if (ops[0] == '+') {
    // A number of two digits makes it big even when the sum is small: "12+3" is addBig, "4+6"
    // addWithin10 and "7+5" addAcross10.
    if (n[0] > 9 || n[1] > 9) return "addBig";
    return n[0] + n[1] <= 10 ? "addWithin10" : "addAcross10";
  }
  if (n[0] <= 10) return "subWithin10";
  // Crossing ten means starting in the teens, taking away one digit and ending below ten: "13-4"
  // gives 9 and qualifies. "18-3" stays at 15 and "23-5" starts too high, so both are subBig.
  if (n[0] < 20 && n[1] <= 9 && n[0] - n[1] < 10) return "subAcross10";
  return "subBig";
}

NextStep nextStep(const json& stats, Day day) {
  NextStep step;
  std::map<std::string, TopicFigures> byTopic;
  std::map<std::string, std::vector<Fact>> factsOfTopic;
  std::map<std::string, long long> boxSum, factCount;
  for (auto& f : all(stats)) {
    long long shown = 0, right = 0;
    Day last = 0;
    for (const auto& t : f.tries)
      if (t.day > day - kRecentDays && t.day <= day) {
        ++shown;
        right += t.right ? 1 : 0;
        last = std::max(last, t.day);
      }
    if (shown == 0) continue;
    std::string topic = topicOf(f.key);
    if (topic.empty()) continue;
    TopicFigures& tf = byTopic[topic];
    tf.topic = topic;
    tf.shown += shown;
    tf.right += right;
    tf.last = std::max(tf.last, last);
    // Each fact adds its present box once, however often it was shown, so strength is a mean over
    // facts and not over showings.
    boxSum[topic] += f.box;
    factCount[topic] += 1;
    factsOfTopic[topic].push_back(std::move(f));
  }
  step.anyFacts = !byTopic.empty();
  auto order = [](const std::string& topic) {
    return std::find(topics().begin(), topics().end(), topic) - topics().begin();
  };
  for (auto& [topic, tf] : byTopic) {
    tf.strength = static_cast<double>(boxSum[topic]) / static_cast<double>(factCount[topic]);
    double share = static_cast<double>(tf.right) / static_cast<double>(tf.shown);
    // good and weak exclude each other. Four right of five with a mean box of 2.5 goes well; three
    // right of three with a mean box of 1.5 needs practice. A topic with three or four showings, a
    // good share and a good box is neither.
    bool good = tf.shown >= kMinShown && share >= kGoodShare && tf.strength >= 2;
    bool weak = tf.shown >= kMinPractise && (share < kGoodShare || tf.strength < 2);
    if (good) {
      const auto& best = step.goesWell;
      double bestShare = best ? static_cast<double>(best->right) / static_cast<double>(best->shown) : -1;
      // The explicit ties, more showings and then the topics order, keep the choice independent of
      // the map's alphabetical order.
      if (!best || share > bestShare || (share == bestShare && (tf.shown > best->shown ||
                                                                (tf.shown == best->shown && order(topic) < order(best->topic)))))
        step.goesWell = tf;
    }
    if (weak) {
      const auto& w = step.practise;
      bool better = !w;
      if (w) {
        // Lower share first: right/shown compared without division.
        long long lhs = tf.right * w->shown, rhs = w->right * tf.shown;
        if (lhs != rhs) better = lhs < rhs;
        else if (tf.strength != w->strength) better = tf.strength < w->strength;
        else if (tf.last != w->last) better = tf.last > w->last;
        else better = order(topic) < order(w->topic);
      }
      if (better) step.practise = tf;
    }
  }
  for (auto* chosen : {&step.goesWell, &step.practise}) {
    if (!*chosen) continue;
    auto list = factsOfTopic[(*chosen)->topic];
    std::sort(list.begin(), list.end(), weaker);
    // Sorting puts the weakest first, which suits practise; for goesWell the list is turned round
    // so that its examples are the strongest facts.
    if (chosen == &step.goesWell) std::reverse(list.begin(), list.end());
    for (size_t i = 0; i < list.size() && i < kExamples; ++i) (*chosen)->examples.push_back(list[i].key);
  }
  return step;
}

// ---- CSV ----

std::string csv(const std::vector<PlayerFacts>& players) {
  std::string out = "player,name,fact,kind,level,box,due,shown,right_first_time,last_shown\n";
  for (const auto& p : players)
    for (const auto& f : all(p.stats)) {
      // The fields must keep the order of the heading line. A row fact such as "5, ?, 9, 11, 13"
      // has commas of its own, so the key goes through csvField. When no dated showing is left,
      // last() works the day out from the due day and the box.
      out += std::to_string(p.number) + "," + stats::csvField(p.name) + "," + stats::csvField(f.key) + "," +
             stats::csvField(f.kind) + "," + std::to_string(f.level) + "," + std::to_string(f.box) + "," +
             dateText(f.due) + "," + std::to_string(f.shown()) + "," + std::to_string(f.right()) + "," +
             dateText(f.last()) + "\n";
    }
  return out;
}

}  // namespace tf::facts
