#include "localSettings.hpp"

#include <cstdio>
#include <filesystem>

#include "files.hpp"
#include "jsonSchema.hpp"
#include "log.hpp"

namespace eng {

namespace {

// What each entry of settings.json must be. A window place that is not whole is of no use,
// so one bad part drops the whole place (the window then opens fitted to the screen).
const JsonTable& settingsSchema() {
  constexpr double kLargest = 1 << 15;  // beyond any screen
  static const JsonTable table = {
      JsonRule::record("window", {JsonRule::whole("x", -kLargest, kLargest).needed().spoils(),
                                  JsonRule::whole("y", -kLargest, kLargest).needed().spoils(),
                                  JsonRule::whole("width", 1, kLargest).needed().spoils(),
                                  JsonRule::whole("height", 1, kLargest).needed().spoils(),
                                  JsonRule::boolean("fullscreen").spoils()}),
      JsonRule::record("volumes", {JsonRule::number("voice", 0, 1).clamped(true),
                                   JsonRule::number("effects", 0, 1).clamped(true),
                                   JsonRule::number("music", 0, 1).clamped(true)}),
      JsonRule::whole("player", 1, 4),
      // Which codes the game has is the language table's to say (engine::init).
      JsonRule::text("lang"),
  };
  return table;
}

}  // namespace

void LocalSettings::load(const std::string& path) {
  path_ = path;
  data_ = nlohmann::json::object();
  JsonRead read = readJsonLimited(path, true);
  if (read.missing) return;
  if (read.value && read.value->is_object()) {
    data_ = std::move(*read.value);
    bool mended = !read.mended.empty();
    if (mended) logError("settings::load " + path + " had " + read.mended + "; the rest is read");
    JsonMends m = checkJson(data_, settingsSchema());
    for (const auto& line : m.lines) logError("settings::load " + path + " entry " + line);
    if (mended || !m.lines.empty()) {
      // The file as it was stays beside the mended one, which is saved so the next start
      // has nothing to say.
      std::string target = nextBackupName(path);
      if (writeFileAtomic(target, *read.text)) logError("settings::load the file as it was is kept as " + target);
    }
    if (mended || m.changed) save();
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
