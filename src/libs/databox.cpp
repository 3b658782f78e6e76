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
#include "libs/recordSchema.hpp"

namespace tf {

using nlohmann::json;

namespace {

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
  drain();  // the file is about to be replaced; nothing given before may land after it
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
  drain();  // a save of the record in hand reaches its file before any file is read
  defaults_ = defaults.is_object() ? defaults : json::object();
  folder_ = folder;
  fileName_ = fileName.empty() ? kDefaultFileName : fileName;
  setAside_ = false;
  changed_ = false;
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
  RecordRead read = readRecord(path, defaults_);
  if (!read.file.text) {
    // Something stands where the file should be (a folder, a FIFO, a huge or unreadable file).
    if (!read.file.missing) return startFresh(read.file.why);
    record_ = defaults_;
    saveData();
    return;
  }
  if (!read.file.value) return startFresh(read.file.why == "nested too deeply" ? read.file.why : "not a valid record");
  record_ = std::move(*read.file.value);
  // Each entry that broke the record's schema was mended alone; every other key is kept.
  for (const auto& line : read.mends) eng::logError("databox::init the save file " + line);
  mustSave = read.changed;
  for (auto& [key, value] : defaults_.items()) {
    if (!record_.contains(key) || record_[key].is_null()) {
      record_[key] = value;
      mustSave = true;
    }
  }
  if (!read.mends.empty()) {
    // The file as it was stays beside the repaired one.
    std::string target = eng::nextBackupName(path);
    if (eng::writeFileAtomic(target, *read.file.text)) eng::logError("databox::init the save as it was is kept as " + target);
  }
  if (mustSave) saveData();
}

json& Databox::get(const std::string& key) {
  changed_ = true;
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

void Databox::saveIfChanged() {
  if (!changed_) return;
  changed_ = false;
  const std::string path = filePath();
  if (path.empty()) return;
  ++saves_;
  writer_.write(path, record_.dump(-1, ' ', false, json::error_handler_t::replace));
  if (!eng::backgroundWrites()) pollSaves();  // written already
}

void Databox::flush() {
  drain();
  if (changed_) saveData();
}

void Databox::drain() {
  writer_.drain();
  pollSaves();
}

void Databox::pollSaves() {
  for (auto& done : writer_.takeDone()) reportSave(done.ok, done.path, done.error);
}

bool Databox::saveData() {
  drain();  // saves given earlier land first
  const std::string path = filePath();
  // A failed save is tried again at the next change, not at every step.
  changed_ = false;
  if (path.empty()) return false;
  ++saves_;
  std::string error;
  bool ok = eng::writeFileAtomic(path, record_.dump(-1, ' ', false, json::error_handler_t::replace), &error);
  reportSave(ok, path, error);
  return ok;
}

void Databox::reportSave(bool ok, const std::string& path, const std::string& error) {
  // A save that cannot be written leaves the last good file; the record stays in memory and
  // the next save tries again. The first failure is said once, and so is the recovery.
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
}

void Databox::clear() {
  drain();
  record_ = json::object();
  defaults_ = json::object();
  folder_.clear();
  cleanedFolder_.clear();
  saveFailing_ = false;
  changed_ = false;
  onSaveProblem_ = nullptr;
  fileName_ = kDefaultFileName;
}

Databox& databox() {
  static Databox box;
  return box;
}

}  // namespace tf
