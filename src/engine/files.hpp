#pragma once
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace eng {

class Files {
 public:
  std::string resourceDir;   // read-only bundled assets
  std::string documentsDir;  // private, writable
  std::string resourcePath(const std::string& rel) const;
  std::string documentsPath(const std::string& rel) const;
  bool resourceExists(const std::string& rel) const;
};

// Read a JSON file; nullopt when missing or not valid JSON (reason in *error).
std::optional<nlohmann::json> readJsonFile(const std::string& path, std::string* error = nullptr);
// Write through a temporary file that is flushed and renamed over the old one.
bool writeFileAtomic(const std::string& path, const std::string& content);
bool writeJsonFile(const std::string& path, const nlohmann::json& j);
std::optional<std::string> readTextFile(const std::string& path);

}  // namespace eng
