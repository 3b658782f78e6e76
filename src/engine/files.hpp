#pragma once
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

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
// Write through a temporary file that is flushed and renamed over the old one; on failure
// the old file stays as it was and *error says why.
bool writeFileAtomic(const std::string& path, const std::string& content, std::string* error = nullptr);
// Called with the path after each whole file written by writeFileAtomic (the browser copies
// the data folder to its lasting storage from here).
void setFileWrittenHook(std::function<void(const std::string& path)> fn);
bool writeJsonFile(const std::string& path, const nlohmann::json& j);
// The bytes of a regular file; nullopt when it is missing ("missing" in *error), not a regular
// file (a FIFO, a folder), unreadable, or longer than maxBytes (0: no limit).
std::optional<std::string> readTextFile(const std::string& path, std::string* error = nullptr,
                                        size_t maxBytes = 0);

}  // namespace eng
