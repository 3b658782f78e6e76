#include "libs/players.hpp"

#include <filesystem>

#include "engine/files.hpp"
#include "engine/log.hpp"
#include "libs/databox.hpp"

namespace tf {

using nlohmann::json;

namespace {

// Keys that belong to the device rather than to one child.
const char* const kDeviceKeys[] = {"isSound", "rating_gameStarts", "rating_ratingStatus",
                                   "rating_nextCheck"};

bool validNumber(int n) { return n >= 1 && n <= Players::kMaxPlayers; }

std::string pathOf(int number) {
  const std::string& folder = databox().folder();
  if (folder.empty()) return "";
  return (std::filesystem::path(folder) / Players::fileName(number)).string();
}

PlayerProfile fromRecord(int number, const json& record, bool exists) {
  PlayerProfile p;
  p.number = number;
  p.exists = exists;
  p.fruit = Players::defaultFruit(number);
  auto it = record.is_object() ? record.find("player") : record.end();
  if (record.is_object() && it != record.end() && it->is_object()) {
    auto name = it->find("name");
    if (name != it->end() && name->is_string()) p.name = Players::cleanName(name->get<std::string>());
    auto fruit = it->find("fruit");
    if (fruit != it->end() && fruit->is_string()) {
      for (const auto& f : Players::fruits())
        if (f == fruit->get<std::string>()) p.fruit = f;
    }
  }
  return p;
}

}  // namespace

std::string PlayerProfile::displayName() const {
  return name.empty() ? "Player " + std::to_string(number) : name;
}

const std::vector<std::string>& Players::fruits() {
  static const std::vector<std::string> list = {"cherry", "pear",  "orange",    "lemon",
                                                "peach",  "plum",  "blueberry", "apple"};
  return list;
}

std::string Players::fruitPicture(const std::string& fruit) {
  const auto& list = fruits();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == fruit) return "images/sceneChooseLevel/level" + std::to_string(i + 1) + "Image.png";
  return "images/sceneChooseLevel/level1Image.png";
}

std::string Players::defaultFruit(int number) {
  const auto& list = fruits();
  return list[static_cast<size_t>(validNumber(number) ? number - 1 : 0)];
}

std::string Players::fileName(int number) {
  if (number <= 1 || number > kMaxPlayers) return Databox::kDefaultFileName;
  return "databox_player" + std::to_string(number) + ".json";
}

std::string Players::cleanName(const std::string& typed) {
  std::string out;
  size_t chars = 0;
  for (size_t i = 0; i < typed.size() && chars < kMaxNameLength;) {
    unsigned char c = static_cast<unsigned char>(typed[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    bool whole = len > 0 && i + len <= typed.size();
    for (size_t k = 1; whole && k < len; ++k)
      whole = (static_cast<unsigned char>(typed[i + k]) & 0xC0) == 0x80;
    if (!whole) {  // not UTF-8: dropped
      ++i;
      continue;
    }
    bool control = len == 1 && (c < 0x20 || c == 0x7F);
    if (!control) {
      if (!(out.empty() && c == ' ')) {
        out.append(typed, i, len);
        ++chars;
      }
    }
    i += len;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

bool Players::exists(int number) const {
  if (!validNumber(number)) return false;
  if (number == current_ || number == 1) return true;
  const std::string path = pathOf(number);
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

PlayerProfile Players::profile(int number) const {
  if (!validNumber(number)) return PlayerProfile{};
  if (number == current_) return fromRecord(number, databox().record(), true);
  if (!exists(number)) return fromRecord(number, json::object(), false);
  auto record = eng::readJsonFile(pathOf(number));
  return fromRecord(number, record ? *record : json::object(), true);
}

std::vector<PlayerProfile> Players::all() const {
  std::vector<PlayerProfile> out;
  for (int n = 1; n <= kMaxPlayers; ++n) out.push_back(profile(n));
  return out;
}

bool Players::setProfile(int number, const std::string& name, const std::string& fruit) {
  if (!validNumber(number)) {
    eng::logError("players::setProfile no player " + std::to_string(number));
    return false;
  }
  std::string chosen = defaultFruit(number);
  for (const auto& f : fruits())
    if (f == fruit) chosen = f;
  json entry = {{"name", cleanName(name)}, {"fruit", chosen}};
  if (number == current_) {
    databox().set("player", entry);
    return true;
  }
  // Another player's file: read, change the one key, write whole. A file that does not
  // read as a record is left alone (it is kept aside when that player next plays).
  const std::string path = pathOf(number);
  if (path.empty()) return false;
  json record = json::object();
  if (exists(number)) {
    auto loaded = eng::readJsonFile(path);
    if (!loaded || !loaded->is_object()) {
      eng::logError("players::setProfile the record of player " + std::to_string(number) +
                    " cannot be read; left as it is");
      return false;
    }
    record = std::move(*loaded);
  }
  record["player"] = entry;
  return eng::writeFileAtomic(path, record.dump());
}

bool Players::switchTo(int number) {
  if (!validNumber(number)) {
    eng::logError("players::switchTo no player " + std::to_string(number));
    return false;
  }
  if (number == current_) return true;
  json device = json::object();
  for (const char* key : kDeviceKeys)
    if (databox().has(key)) device[key] = databox().get(key);
  databox().reopen(fileName(number));
  current_ = number;
  for (auto& [key, value] : device.items()) databox().record()[key] = value;
  databox().saveData();
  eng::logInfo("players::switchTo player " + std::to_string(number));
  return true;
}

Players& players() {
  static Players p;
  return p;
}

}  // namespace tf
