#include "libs/databox.hpp"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include "engine/files.hpp"
#include "engine/log.hpp"
#include "libs/facts.hpp"
#include "libs/playStats.hpp"

namespace tf {

using nlohmann::json;

namespace {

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

// A value as it goes into a log line: a long one is cut.
std::string brief(const json& v) {
  std::string s = v.dump(-1, ' ', false, json::error_handler_t::replace);
  if (s.size() > 60) s = s.substr(0, 57) + "...";
  return s;
}

void repaired(const std::string& line) {
  ++repairs;
  eng::logError(line);
}

// Five rows of name and value. A row that is not sound becomes an empty row and the other
// rows stay; a table of another shape is not ours and takes the default.
bool validTopScores(json& v) {
  if (!v.is_array() || v.size() != 5) return false;
  for (size_t i = 0; i < v.size(); ++i) {
    json& row = v[i];
    bool ok = row.is_object();
    if (ok) {
      auto n = row.find("name");
      auto val = row.find("value");
      bool scored = val != row.end() && wholeInRange(*val, 0, kMax);
      if (scored && n == row.end()) {
        // Points without a name keep their place under the name the table shows for them.
        repaired("databox::init top score row " + std::to_string(i + 1) + " has no name, named anonymous");
        row["name"] = "anonymous";
        continue;
      }
      ok = n != row.end() && n->is_string() && scored;
    }
    if (!ok) {
      repaired("databox::init top score row " + std::to_string(i + 1) + " has a wrong value (" + brief(row) +
               "), emptied");
      row = {{"name", ""}, {"value", 0}};
    }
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

// Keep a broken file (or whatever stands in its place) aside without overwriting an
// earlier backup.
void keepAside(const std::string& path, const std::string& why) {
  std::string error;
  std::string target = eng::keepAside(path, &error);
  if (target.empty()) {
    eng::logError("databox::init the save file is " + why + " and cannot be kept aside (" + error +
                  "); starting from the defaults");
  } else {
    eng::logError("databox::init the save file is " + why + ", kept as " + target +
                  "; starting from the defaults");
  }
}

}  // namespace

std::string Databox::filePath() const {
  if (folder_.empty()) return "";
  return (std::filesystem::path(folder_) / fileName_).string();
}

void Databox::reopen(const std::string& fileName) {
  saveData();
  json defaults = defaults_;
  init(defaults, folder_, fileName);
}

std::string Databox::undoPath() const {
  const std::string path = filePath();
  return path.empty() ? "" : path + ".undo";
}

bool Databox::keepForUndo() {
  const std::string path = undoPath();
  if (path.empty()) return false;
  if (!eng::writeFileAtomic(path, record_.dump(-1, ' ', false, json::error_handler_t::replace))) {
    eng::logError("databox::keepForUndo cannot write " + path);
    return false;
  }
  return true;
}

bool Databox::hasUndo() const {
  const std::string path = undoPath();
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

bool Databox::restoreUndo() {
  const std::string path = undoPath();
  if (path.empty() || !hasUndo()) return false;
  // The kept copy is read and checked as the loader would before the record is touched.
  eng::JsonRead kept = eng::readJsonLimited(path, true);
  if (!kept.value || !kept.value->is_object()) {
    // It will not read any better later: kept aside, so no Undo is offered for it again.
    std::string aside = kept.missing ? "" : eng::keepAside(path);
    eng::logError("databox::restoreUndo the kept record " + path + " cannot be read (" +
                  (kept.value ? std::string("not a record") : kept.why) + ")" +
                  (aside.empty() ? "" : ", kept as " + aside) + "; the record in hand stays");
    return false;
  }
  // Written back as the file and loaded through init, so the kept copy is repaired like any
  // saved record; the record in hand is held until the restored one has been read back.
  json before = record_;
  if (!eng::writeFileAtomic(filePath(), kept.value->dump(-1, ' ', false, json::error_handler_t::replace))) {
    eng::logError("databox::restoreUndo cannot write the restored record; the record in hand stays");
    return false;
  }
  json defaults = defaults_;
  init(defaults, folder_, fileName_);
  if (setAside_) {
    record_ = std::move(before);
    saveData();
    eng::logError("databox::restoreUndo the restored record did not read back; the record in hand stays");
    return false;
  }
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return true;
}

void Databox::init(const json& defaults, const std::string& folder, const std::string& fileName) {
  defaults_ = defaults.is_object() ? defaults : json::object();
  folder_ = folder;
  fileName_ = fileName.empty() ? kDefaultFileName : fileName;
  setAside_ = false;
  const std::string path = filePath();
  if (!folder_.empty() && cleanedFolder_ != folder_) {
    // Temporaries of saves a crash interrupted are of no use now.
    cleanedFolder_ = folder_;
    if (int n = eng::removeStaleTemporaries(folder_))
      eng::logInfo("databox::init removed " + std::to_string(n) + " unfinished save(s) left in " + folder_);
  }

  bool mustSave = false;
  auto startFresh = [&](const std::string& why) {
    keepAside(path, why);
    setAside_ = true;
    record_ = defaults_;
    saveData();
  };
  if (path.empty()) {
    record_ = defaults_;
    return;
  }
  eng::JsonRead read = eng::readJsonLimited(path, true);
  if (!read.text) {
    // Something stands where the file should be (a folder, a FIFO, a huge or unreadable file).
    if (!read.missing) return startFresh(read.why);
    record_ = defaults_;
    saveData();
    return;
  }
  if (!read.value) return startFresh(read.why == "nested too deeply" ? read.why : "not a valid record");
  if (!read.value->is_object()) return startFresh("not a valid record");
  json loaded = std::move(*read.value);
  const std::string& mended = read.mended;
  const std::string* text = &*read.text;
  repairs = 0;
  if (!mended.empty()) {
    repaired("databox::init the save file had " + mended + "; the rest is read");
    mustSave = true;
  }
  record_ = std::move(loaded);

  // Known keys of the wrong type take their default; every other key is kept as it is.
  for (auto& [key, valid] : knownKeys()) {
    auto it = record_.find(key);
    if (it == record_.end() || !defaults_.contains(key)) continue;
    json before = *it;
    if (!valid(*it)) {
      repaired("databox::init key " + key + " has a wrong value (" + brief(before) +
               "), reset to its default");
      *it = defaults_[key];
      mustSave = true;
    } else if (*it != before) {
      mustSave = true;
    }
  }
  // The grown-ups' figures keep the latest times only; a longer list is cut at once.
  if (auto st = record_.find("stats"); st != record_.end() && stats::capTimes(*st)) mustSave = true;
  // Facts that a damaged or hand-edited file spoilt are mended (or dropped) one by one.
  if (auto st = record_.find("stats"); st != record_.end())
    if (std::string what = facts::mend(*st); !what.empty()) {
      repaired("databox::init stats had " + what);
      mustSave = true;
    }
  for (auto& [key, value] : defaults_.items()) {
    if (!record_.contains(key) || record_[key].is_null()) {
      record_[key] = value;
      mustSave = true;
    }
  }
  if (repairs > 0) {
    // The file as it was stays beside the repaired one.
    std::string target = eng::nextBackupName(path);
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
  // A save that cannot be written leaves the last good file; the record stays in memory and
  // the next save tries again. The first failure is said once, and so is the recovery.
  std::string error;
  bool ok = eng::writeFileAtomic(path, record_.dump(-1, ' ', false, json::error_handler_t::replace), &error);
  if (!ok && !saveFailing_) {
    saveFailing_ = true;
    eng::logError("databox::save progress cannot be saved to " + path + ": " + error +
                  "; the last saved file is kept and saving is tried again at each change");
    if (onSaveProblem_) onSaveProblem_(error);
  } else if (ok && saveFailing_) {
    saveFailing_ = false;
    eng::logError("databox::save saving works again");
    if (onSaveProblem_) onSaveProblem_("");
  }
  return ok;
}

void Databox::clear() {
  record_ = json::object();
  defaults_ = json::object();
  folder_.clear();
  cleanedFolder_.clear();
  saveFailing_ = false;
  onSaveProblem_ = nullptr;
  fileName_ = kDefaultFileName;
}

Databox& databox() {
  static Databox box;
  return box;
}

}  // namespace tf
