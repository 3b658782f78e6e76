/*
 * Reads and writes the grown-ups' switches inside a player's record. Reading goes through
 * grownupSettingIn, which checks the type of each layer, so a damaged record gives false instead
 * of throwing. Writing checks the name, fills in the whole set and hands it back to the record.
 */
#include "libs/grownups.hpp"

#include <algorithm>

#include "engine/log.hpp"
#include "libs/record.hpp"

namespace tf {

using nlohmann::json;

const std::vector<std::string>& grownupSettingNames() {
  static const std::vector<std::string> names = {"relaxed", "readAll", "nearChoices", "practise", "hints", "listenFirst"};
  return names;
}

bool grownupSettingIn(const json& record, const std::string& name) {
  if (!record.is_object()) return false;
  auto g = record.find("grownups");
  if (g == record.end() || !g->is_object()) return false;
  auto it = g->find(name);
  return it != g->end() && it->is_boolean() && it->get<bool>();
}

bool grownupSetting(const std::string& name) { return grownupSettingIn(record().document(), name); }

GrownupSettings grownupSettings() {
  return {grownupSetting("relaxed"), grownupSetting("readAll"), grownupSetting("nearChoices"),
          grownupSetting("practise"), grownupSetting("hints"),
          grownupSetting("listenFirst")};
}

bool setGrownupSetting(const std::string& name, bool on) {
  const auto& names = grownupSettingNames();
  if (std::find(names.begin(), names.end(), name) == names.end()) {
    eng::logError("grownups::setGrownupSetting unknown setting " + name);
    return false;
  }
  json g = record().grownups();
  if (!g.is_object()) g = json::object();
  // Settings that are absent or not boolean are written as false, so the stored object names them
  // all; other keys in it stay untouched.
  for (const auto& n : names)
    if (!g.contains(n) || !g[n].is_boolean()) g[n] = false;
  g[name] = on;
  record().setGrownups(g);
  return true;
}

}  // namespace tf
