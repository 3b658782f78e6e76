#include "files.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace eng {

std::string Files::resourcePath(const std::string& rel) const { return resourceDir + "/" + rel; }
std::string Files::documentsPath(const std::string& rel) const { return documentsDir + "/" + rel; }

bool Files::resourceExists(const std::string& rel) const {
  std::error_code ec;
  return std::filesystem::exists(resourcePath(rel), ec);
}

std::optional<std::string> readTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::optional<nlohmann::json> readJsonFile(const std::string& path, std::string* error) {
  auto text = readTextFile(path);
  if (!text) {
    if (error) *error = "cannot open";
    return std::nullopt;
  }
  try {
    return nlohmann::json::parse(*text);
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

bool writeFileAtomic(const std::string& path, const std::string& content) {
  std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
  ok = (std::fflush(f) == 0) && ok;
  ok = (fsync(fileno(f)) == 0) && ok;
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) {
    std::remove(tmp.c_str());
    return false;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

bool writeJsonFile(const std::string& path, const nlohmann::json& j) {
  return writeFileAtomic(path, j.dump());
}

}  // namespace eng
