#pragma once
// The saved record: one JSON object in memory mirrored to "databox_custom.json" in the
// documents folder (or to another player's file beside it). The game reads and changes it
// through Record (libs/record.hpp); a change marks it, and the app writes it once at the end
// of the engine's step (saveIfChanged), so however many changes a step makes cost one write.
// That write is handed to a writer thread where the program allows one, so the main thread
// does not wait for the disk; a suspend and the exit write at once and wait (flush).
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/files.hpp"

namespace tf {

class Databox {
 public:
  // Load the file from `folder` (the documents folder), fill missing top-level keys from
  // the defaults, save if anything was filled. A broken file is kept aside and replaced.
  void init(const nlohmann::json& defaults, const std::string& folder,
            const std::string& fileName = kDefaultFileName);
  // Save the record in hand, then load `fileName` from the same folder with the same
  // defaults (another player's record).
  void reopen(const std::string& fileName);
  static constexpr const char* kDefaultFileName = "databox_custom.json";
  const std::string& fileName() const { return fileName_; }
  const std::string& folder() const { return folder_; }
  // The defaults the record was initialised with (another player's record is read with them).
  const nlohmann::json& defaults() const { return defaults_; }
  // Live value of a top-level key; a null json when the key is absent. A live reference may
  // be written through, so the record counts as changed.
  nlohmann::json& get(const std::string& key);
  bool has(const std::string& key) const;
  // Store under a top-level key and save the whole record at once (the game's own changes
  // go through Record and wait for the step's end).
  void set(const std::string& key, const nlohmann::json& value);
  // Save the whole record now and wait for it. Returns false when the file could not be written.
  bool saveData();
  // Save when anything changed since the last save (the end of a step, a scene change),
  // without waiting for the disk. A save that fails is said when its result comes in
  // (pollSaves) and tried again at the next change.
  void saveIfChanged();
  // Save what changed and wait until every save given is on disk (a suspend, the exit).
  void flush();
  // Wait for the saves given (tests, and anything that reads the file itself).
  void drain();
  // Take in the results of finished saves: a failure or a recovery is told here.
  void pollSaves();
  void markChanged() { changed_ = true; }
  bool changed() const { return changed_; }
  // Whole saves written since start-up (benchmarks, tests).
  long saves() const { return saves_; }
  // Told when saving starts failing (why) and when it works again (empty), once each.
  void onSaveProblem(std::function<void(const std::string& why)> fn) { onSaveProblem_ = std::move(fn); }
  bool saveFailing() const { return saveFailing_; }
  // The record to change in place (marks it changed), or to read.
  nlohmann::json& record() {
    changed_ = true;
    return record_;
  }
  const nlohmann::json& document() const { return record_; }
  // For Record, which marks the changes it makes itself.
  nlohmann::json& document() { return record_; }
  std::string filePath() const;

  // Starting over keeps the record it replaces beside the file (".undo"), so it can be
  // restored once. keepForUndo returns false when the copy could not be written.
  bool keepForUndo();
  bool hasUndo() const;
  // The kept record replaces the one in hand and is saved; the copy is then removed.
  // False (and a log line) when there is none or it cannot be read.
  bool restoreUndo();
  std::string undoPath() const;
  void clear();  // tests only: empty record, no folder

 private:
  nlohmann::json record_ = nlohmann::json::object();
  nlohmann::json defaults_ = nlohmann::json::object();
  std::string folder_;
  std::string fileName_ = kDefaultFileName;
  nlohmann::json nullValue_;
  void reportSave(bool ok, const std::string& path, const std::string& error);
  bool saveFailing_ = false;
  bool changed_ = false;
  eng::FileWriter writer_;
  long saves_ = 0;
  bool setAside_ = false;       // the last init found the file unusable and kept it aside
  std::string cleanedFolder_;   // the folder whose stale temporaries were removed
  std::function<void(const std::string&)> onSaveProblem_;
};

Databox& databox();

}  // namespace tf
