#include "localSettings.hpp"

#include <cstdio>
#include <filesystem>

#include "files.hpp"
#include "log.hpp"

namespace eng {

void LocalSettings::load(const std::string& path) {
  path_ = path;
  data_ = nlohmann::json::object();
  JsonRead read = readJsonLimited(path, true);
  if (read.missing) return;
  if (read.value && read.value->is_object()) {
    data_ = std::move(*read.value);
    if (!read.mended.empty()) logError("settings::load " + path + " had " + read.mended + "; the rest is read");
    return;
  }
  std::string why = read.value ? "not a JSON object" : read.why;
  std::string error;
  std::string aside = keepAside(path, &error);
  if (aside.empty()) {
    logError("settings::load " + path + " unreadable (" + why + ") and cannot be kept aside (" + error +
             "), using the defaults");
    return;
  }
  logError("settings::load " + path + " unreadable (" + why + "): kept aside as " + aside +
           ", using the defaults");
}

bool LocalSettings::save() {
  if (path_.empty()) return false;
  if (writeFileAtomic(path_, data_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n")) return true;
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
