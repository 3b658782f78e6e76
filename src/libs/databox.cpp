#include "libs/databox.hpp"

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include "engine/files.hpp"
#include "engine/log.hpp"

namespace tf {

using nlohmann::json;

namespace {

const char kFileName[] = "databox_custom.json";

bool isWhole(const json& v) {
  if (v.is_number_integer() || v.is_number_unsigned()) return true;
  if (v.is_number_float()) {
    double d = v.get<double>();
    return std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9e15;
  }
  return false;
}

// A whole number stored as 3.0 is read back as 3 so later arithmetic stays integral.
void normaliseWhole(json& v) {
  if (v.is_number_float()) v = static_cast<long long>(v.get<double>());
}

bool wholeInRange(json& v, long long lo, long long hi) {
  if (!isWhole(v)) return false;
  normaliseWhole(v);
  long long n = v.get<long long>();
  return n >= lo && n <= hi;
}

constexpr long long kMax = 9000000000000000LL;

int repairs = 0;  // repairs made while checking the loaded record

void repaired(const std::string& line) {
  ++repairs;
  eng::logError(line);
}

bool validTopScores(json& v) {
  if (!v.is_array() || v.size() != 5) return false;
  for (auto& row : v) {
    if (!row.is_object()) return false;
    auto n = row.find("name");
    auto val = row.find("value");
    if (n == row.end() || !n->is_string() || val == row.end() || !isWhole(*val)) return false;
    normaliseWhole(*val);
  }
  return true;
}

// Fields of one level's subrecord that have the wrong type are dropped, so the level is
// rebuilt from what is left when it is next played.
void repairLevel(const std::string& id, json& level) {
  struct Field {
    const char* name;
    long long lo, hi;
  };
  static const Field fields[] = {{"currentScreenId", 1, 3},
                                 {"score", 0, kMax},
                                 {"scorePrevious", 0, kMax},
                                 {"countCorrect", 0, kMax},
                                 {"countWrong", 0, kMax}};
  for (const Field& f : fields) {
    auto it = level.find(f.name);
    if (it != level.end() && !wholeInRange(*it, f.lo, f.hi)) {
      repaired(std::string("databox::init level ") + id + " field " + f.name +
                    " has a wrong value, dropped");
      level.erase(it);
    }
  }
  auto screens = level.find("screens");
  if (screens == level.end()) return;
  if (!screens->is_object()) {
    repaired("databox::init level " + id + " field screens is not a record, dropped");
    level.erase(screens);
    return;
  }
  for (auto s = screens->begin(); s != screens->end();) {
    bool ok = s.value().is_object();
    if (ok) {
      auto q = s.value().find("currentQuestionId");
      if (q != s.value().end() && !wholeInRange(*q, 1, kMax)) {
        repaired("databox::init level " + id + " screen " + s.key() +
                      " currentQuestionId has a wrong value, dropped");
        s.value().erase(q);
      }
    }
    if (!ok) {
      repaired("databox::init level " + id + " screen " + s.key() + " is not a record, dropped");
      s = screens->erase(s);
    } else {
      ++s;
    }
  }
}

bool validLevels(json& v) {
  if (!v.is_object()) return false;
  for (auto it = v.begin(); it != v.end();) {
    if (!it.value().is_object()) {
      repaired("databox::init level " + it.key() + " is not a record, dropped");
      it = v.erase(it);
      continue;
    }
    repairLevel(it.key(), it.value());
    ++it;
  }
  return true;
}

// The known keys of the saved record and what a sound value looks like.
const std::map<std::string, std::function<bool(json&)>>& knownKeys() {
  static const std::map<std::string, std::function<bool(json&)>> keys = {
      {"currentLevelId", [](json& v) { return wholeInRange(v, 1, 8); }},
      {"scoreTotal", [](json& v) { return wholeInRange(v, 0, kMax); }},
      {"scoreTotalPrevious", [](json& v) { return wholeInRange(v, 0, kMax); }},
      {"rating_gameStarts", [](json& v) { return wholeInRange(v, 0, kMax); }},
      {"rating_nextCheck", [](json& v) { return wholeInRange(v, 0, kMax); }},
      {"rating_ratingStatus",
       [](json& v) { return v.is_string() && (v == "notrated" || v == "rated"); }},
      {"isSound", [](json& v) { return v.is_boolean(); }},
      {"topScores", validTopScores},
      {"levels", validLevels},
  };
  return keys;
}

// The next free backup name: .bad, then .bad.2, .bad.3 ... (older backups are kept).
std::string backupName(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string target = path + ".bad";
  for (int n = 2; fs::exists(target, ec) && n < 1000; ++n) target = path + ".bad." + std::to_string(n);
  return target;
}

// Keep a broken file aside without overwriting an earlier backup.
void keepAside(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string target = backupName(path);
  fs::rename(path, target, ec);
  if (ec) {
    eng::logError("databox::init cannot keep the broken save aside: " + ec.message());
  } else {
    eng::logError("databox::init the save file is broken, kept as " + target +
                  "; starting from the defaults");
  }
}

}  // namespace

std::string Databox::filePath() const {
  if (folder_.empty()) return "";
  return (std::filesystem::path(folder_) / kFileName).string();
}

void Databox::init(const json& defaults, const std::string& folder) {
  defaults_ = defaults.is_object() ? defaults : json::object();
  folder_ = folder;
  const std::string path = filePath();

  bool mustSave = false;
  auto text = path.empty() ? std::nullopt : eng::readTextFile(path);
  if (!text) {
    record_ = defaults_;
    saveData();
    return;
  }
  json loaded;
  try {
    loaded = json::parse(*text);
  } catch (const std::exception&) {
    loaded = nullptr;
  }
  if (!loaded.is_object()) {
    keepAside(path);
    record_ = defaults_;
    saveData();
    return;
  }
  record_ = std::move(loaded);

  // Known keys of the wrong type take their default; every other key is kept as it is.
  repairs = 0;
  for (auto& [key, valid] : knownKeys()) {
    auto it = record_.find(key);
    if (it == record_.end() || !defaults_.contains(key)) continue;
    json before = *it;
    if (!valid(*it)) {
      repaired("databox::init key " + key + " has a wrong value (" + before.dump() +
               "), reset to its default");
      *it = defaults_[key];
      mustSave = true;
    } else if (*it != before) {
      mustSave = true;
    }
  }
  for (auto& [key, value] : defaults_.items()) {
    if (!record_.contains(key) || record_[key].is_null()) {
      record_[key] = value;
      mustSave = true;
    }
  }
  if (repairs > 0) {
    // The file as it was stays beside the repaired one.
    std::string target = backupName(path);
    if (eng::writeFileAtomic(target, *text)) eng::logError("databox::init the save as it was is kept as " + target);
  }
  if (mustSave) saveData();
}

json& Databox::get(const std::string& key) {
  auto it = record_.find(key);
  if (it != record_.end()) return *it;
  nullValue_ = nullptr;  // a caller may have written into it; absent stays absent
  return nullValue_;
}

bool Databox::has(const std::string& key) const { return record_.contains(key); }

void Databox::set(const std::string& key, const json& value) {
  record_[key] = value;
  saveData();
}

bool Databox::saveData() {
  const std::string path = filePath();
  if (path.empty()) return false;
  // A save that cannot be written is skipped; the record stays and the next save retries.
  return eng::writeFileAtomic(path, record_.dump());
}

void Databox::clear() {
  record_ = json::object();
  defaults_ = json::object();
  folder_.clear();
}

Databox& databox() {
  static Databox box;
  return box;
}

}  // namespace tf
