#pragma once
// Settings that belong to this computer rather than to the player's progress (where the
// window was, later volumes): a small JSON object in settings.json beside the saved record.
// Unknown keys are kept as they are, so older and newer versions can share the file.
#include <string>

#include <nlohmann/json.hpp>

namespace eng {

class LocalSettings {
 public:
  static constexpr const char* kFileName = "settings.json";

  // A missing file gives empty settings. A file that is not a JSON object (or is beyond the
  // limits every JSON file is held to) is logged, kept aside under the next free backup name
  // (settings.json.bad, .bad.2 ...) and replaced by empty settings; nothing is thrown.
  void load(const std::string& path);
  // Writes through a temporary file renamed over the old one; false (logged) on failure.
  bool save();

  // The value under key, or null when there is none.
  const nlohmann::json& get(const std::string& key) const;
  void set(const std::string& key, nlohmann::json value);
  const std::string& path() const { return path_; }
  const nlohmann::json& all() const { return data_; }

 private:
  std::string path_;
  nlohmann::json data_ = nlohmann::json::object();
};

}  // namespace eng
