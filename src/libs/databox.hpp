#pragma once
// The saved record: one JSON object in memory mirrored to "databox_custom.json" in the
// documents folder. Reads give live references; a top-level write saves at once.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace tf {

class Databox {
 public:
  // Load the file from `folder` (the documents folder), fill missing top-level keys from
  // the defaults, save if anything was filled. A broken file is kept aside and replaced.
  void init(const nlohmann::json& defaults, const std::string& folder);
  // Live value of a top-level key; a null json when the key is absent.
  nlohmann::json& get(const std::string& key);
  bool has(const std::string& key) const;
  // Store under a top-level key and save the whole record.
  void set(const std::string& key, const nlohmann::json& value);
  // Save the whole record now. Returns false when the file could not be written.
  bool saveData();
  // Told when saving starts failing (why) and when it works again (empty), once each.
  void onSaveProblem(std::function<void(const std::string& why)> fn) { onSaveProblem_ = std::move(fn); }
  bool saveFailing() const { return saveFailing_; }
  nlohmann::json& record() { return record_; }
  std::string filePath() const;
  void clear();  // tests only: empty record, no folder

 private:
  nlohmann::json record_ = nlohmann::json::object();
  nlohmann::json defaults_ = nlohmann::json::object();
  std::string folder_;
  nlohmann::json nullValue_;
  bool saveFailing_ = false;
  std::function<void(const std::string&)> onSaveProblem_;
};

Databox& databox();

}  // namespace tf
