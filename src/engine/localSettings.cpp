#include "localSettings.hpp"

#include <cstdio>
#include <filesystem>

#include "files.hpp"
#include "log.hpp"

namespace eng {

void LocalSettings::load(const std::string& path) {
  path_ = path;
  data_ = nlohmann::json::object();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return;
  std::string why;
  auto j = std::filesystem::is_regular_file(path, ec) ? readJsonFile(path, &why) : std::nullopt;
  if (j && j->is_object()) {
    data_ = std::move(*j);
    return;
  }
  if (j) why = "not a JSON object";
  if (why.empty()) why = "not a regular file";
  std::string aside = path + ".bad";
  std::filesystem::remove_all(aside, ec);
  std::filesystem::rename(path, aside, ec);
  logError("settings::load " + path + " unreadable (" + why + "): kept aside as " + aside +
           ", using the defaults");
}

bool LocalSettings::save() {
  if (path_.empty()) return false;
  if (writeFileAtomic(path_, data_.dump(2) + "\n")) return true;
  logError("settings::save cannot write " + path_);
  return false;
}

const nlohmann::json& LocalSettings::get(const std::string& key) const {
  static const nlohmann::json none;
  auto it = data_.find(key);
  return it == data_.end() ? none : *it;
}

void LocalSettings::set(const std::string& key, nlohmann::json value) { data_[key] = std::move(value); }

}  // namespace eng
