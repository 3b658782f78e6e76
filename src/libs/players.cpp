/*
 * Manages the children's profiles and records, one JSON file per player number. The current player
 * is served by databox; another one is read from disk through readOther, changed as a copy and
 * written back whole, so setKey, record and the undo methods branch on current_ after checking the
 * number. switchTo moves databox to another file and carries the device's keys along. startOver
 * leaves a .undo copy beside the record, which undoStartOver later checks and restores. Before
 * setKey or undoStartOver writes a mended record, keepOriginal sets the original bytes aside.
 */
#include "libs/players.hpp"
#include "engine/locale.hpp"

#include <filesystem>
#include <mutex>
#include <optional>
#include <set>

#include "engine/files.hpp"
#include "engine/log.hpp"
#include "libs/databox.hpp"
#include "libs/recordSchema.hpp"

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

// By default dump throws on invalid UTF-8; with replace such bytes become U+FFFD and the record
// can still be written.
std::string dumped(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// Another player's file, read and mended as the record in hand is (limits, invalid bytes,
// the record's schema). What was mended or why it cannot be used is said once per file and
// content; the file itself is left as it is until it is written or that player plays.
RecordRead readOther(const std::string& path, const char* where) {
  RecordRead r = readRecord(path, databox().defaults());
  static std::set<std::string> said;
  static std::mutex m;
  // The set of messages outlives the call and is shared by callers, so the lock is held until
  // return.
  std::lock_guard<std::mutex> lock(m);
  // Said once per file as it stands: the same bytes read again say nothing new.
  const std::string bytes = r.file.text ? std::to_string(std::hash<std::string>{}(*r.file.text)) : "";
  auto once = [&](const std::string& line, const std::string& text) {
    // insert reports true only for a new combination of path, content hash and line; changed
    // content is reported again.
    if (said.insert(path + "\n" + bytes + "\n" + line).second)
      eng::logError(std::string("players::") + where + " " + path + " " + text);
  };
  if (!r.file.value && !r.file.missing)
    once(r.file.why, "is not used (" + r.file.why + "); that player starts afresh when next chosen");
  for (const auto& line : r.mends) once(line, line);
  return r;
}

// Before a mended record is written over `path`, the bytes it was read from (`from`) are
// kept beside it under the next free backup name.
void keepOriginal(const std::string& path, const std::string& from, const RecordRead& read) {
  // A record read without mends needs no backup. The bytes come from the earlier read, not from
  // the disk again.
  if (read.mends.empty() || !read.file.text) return;
  std::string target = eng::nextBackupName(path);
  if (eng::writeFileAtomic(target, *read.file.text))
    eng::logError("players::write " + from + " as it was before its mends is kept as " + target);
}

PlayerProfile fromRecord(int number, const json& record, bool exists) {
  PlayerProfile p;
  p.number = number;
  p.exists = exists;
  // Set first as the fallback: a stored fruit replaces it only when it is one of fruits().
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
  return name.empty() ? eng::tr("player.default", {{"n", std::to_string(number)}}) : name;
}

const std::vector<std::string>& Players::fruits() {
  static const std::vector<std::string> list = {"cherry", "pear",  "orange",    "lemon",
                                                "peach",  "plum",  "blueberry", "apple"};
  return list;
}

namespace {
size_t fruitIndex(const std::string& fruit) {
  const auto& list = Players::fruits();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == fruit) return i;
  // An unknown fruit falls back to the first, which keeps the lookups below within bounds.
  return 0;
}
}  // namespace

std::string Players::fruitPicture(const std::string& fruit) {
  // Picture files count from 1: pear, at index 1, is level2image.png.
  return "images/sceneChooseLevel/level" + std::to_string(fruitIndex(fruit) + 1) + "image.png";
}

std::pair<double, double> Players::fruitPictureSize(const std::string& fruit) {
  // Sizes follow the order of fruits(); adding or moving a fruit means changing both lists, or the
  // index picks a wrong size or runs past the end.
  static const std::pair<double, double> sizes[] = {{100, 150}, {85, 119}, {102, 141}, {89, 123},
                                                    {88, 117},  {117, 125}, {90, 115}, {108, 116}};
  return sizes[fruitIndex(fruit)];
}

std::string Players::defaultFruit(int number) {
  const auto& list = fruits();
  // Number 2 gives pear. The list needs at least kMaxPlayers fruits, as number - 1 is used as the
  // index.
  return list[static_cast<size_t>(validNumber(number) ? number - 1 : 0)];
}

std::string Players::fileName(int number) {
  // Numbers outside the range share player 1's file, so callers check the number first; 2 gives
  // databox_player2.json.
  if (number <= 1 || number > kMaxPlayers) return Databox::kDefaultFileName;
  return "databox_player" + std::to_string(number) + ".json";
}

std::string Players::cleanName(const std::string& typed) {
  std::string out;
  size_t chars = 0;
  // The limit counts kept characters, not bytes, so an accented letter of two bytes costs one;
  // dropped bytes and leading spaces cost none.
  for (size_t i = 0; i < typed.size() && chars < kMaxNameLength;) {
    unsigned char c = static_cast<unsigned char>(typed[i]);
    size_t len = eng::utf8SequenceAt(typed, i);
    if (len == 0) {  // not UTF-8 (a cut, overlong or surrogate sequence, beyond U+10FFFF): dropped
      ++i;
      continue;
    }
    bool control = len == 1 && (c < 0x20 || c == 0x7F);
    if (!control) {
      // Leading spaces are skipped here; trailing ones go after the loop, once the limit has been
      // applied, so "  Ann " becomes "Ann".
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
  // These two count as existing without a look at the disk, even if their file has not been
  // written.
  if (number == current_ || number == 1) return true;
  const std::string path = pathOf(number);
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

PlayerProfile Players::profile(int number) const {
  if (!validNumber(number)) return PlayerProfile{};
  if (number == current_) return fromRecord(number, databox().document(), true);
  if (!exists(number)) return fromRecord(number, json::object(), false);
  auto read = readOther(pathOf(number), "profile");
  // A file that exists but cannot be read still shows as an existing player, with no name and the
  // default fruit.
  return fromRecord(number, read.file.value ? *read.file.value : json::object(), true);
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
  // The whole "player" object is replaced, so any other key stored in it goes.
  return setKey(number, "player", json{{"name", cleanName(name)}, {"fruit", chosen}});
}

bool Players::setKey(int number, const std::string& key, const json& value) {
  if (!validNumber(number)) return false;
  if (number == current_) {
    databox().set(key, value);
    return true;
  }
  // Another player's file: read, change the one key, write whole. A file that does not
  // read as a record is left alone (it is kept aside when that player next plays).
  const std::string path = pathOf(number);
  if (path.empty()) return false;
  // With no file yet, this empty object is the starting point, so setting a key creates the
  // player.
  json rec = json::object();
  if (exists(number)) {
    auto loaded = readOther(path, "setKey");
    if (!loaded.file.value) {
      eng::logError("players::setKey the record of player " + std::to_string(number) +
                    " cannot be read; left as it is");
      return false;
    }
    keepOriginal(path, path, loaded);
    rec = std::move(*loaded.file.value);
  }
  rec[key] = value;
  return eng::writeFileAtomic(path, dumped(rec));
}

bool Players::switchTo(int number) {
  if (!validNumber(number)) {
    eng::logError("players::switchTo no player " + std::to_string(number));
    return false;
  }
  if (number == current_) return true;
  // Copied before reopen, because afterwards databox holds the other player's record. A key absent
  // here is not carried, so the arriving record keeps its own value.
  json device = json::object();
  for (const char* key : kDeviceKeys)
    if (databox().has(key)) device[key] = databox().get(key);
  databox().reopen(fileName(number));
  // Moved together with databox: the other methods take current_ to mean the record databox has
  // open.
  current_ = number;
  for (auto& [key, value] : device.items()) databox().record()[key] = value;
  databox().saveData();
  eng::logInfo("players::switchTo player " + std::to_string(number));
  return true;
}

json Players::record(int number) const {
  if (!validNumber(number)) return json::object();
  if (number == current_) return databox().document();
  if (!exists(number)) return json::object();
  auto loaded = readOther(pathOf(number), "record");
  return loaded.file.value ? std::move(*loaded.file.value) : json::object();
}

bool Players::startOver(int number, const std::function<void(json&)>& reset) {
  if (!validNumber(number)) return false;
  if (number == current_) {
    // The undo copy comes first; if it cannot be kept, nothing is reset.
    if (!databox().keepForUndo()) return false;
    reset(databox().record());
    return databox().saveData();
  }
  const std::string path = pathOf(number);
  if (path.empty() || !exists(number)) return false;
  auto read = readOther(path, "startOver");
  if (!read.file.value) {
    eng::logError("players::startOver the record of player " + std::to_string(number) + " cannot be read");
    return false;
  }
  json rec = std::move(*read.file.value);
  // The undo copy is the file as it was, mends and all: undoing reads it as any record.
  if (!eng::writeFileAtomic(path + ".undo", *read.file.text)) return false;
  // Only reached with the undo copy written; reset works on the copy in memory until the write
  // replaces the file.
  reset(rec);
  return eng::writeFileAtomic(path, dumped(rec));
}

bool Players::hasUndo(int number) const {
  if (!validNumber(number)) return false;
  if (number == current_) return databox().hasUndo();
  const std::string path = pathOf(number);
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path + ".undo", ec);
}

bool Players::undoStartOver(int number) {
  if (!validNumber(number)) return false;
  if (number == current_) return databox().restoreUndo();
  if (!hasUndo(number)) return false;
  const std::string path = pathOf(number);
  // The kept copy is read and checked before the player's file is touched.
  auto kept = readRecord(path + ".undo", databox().defaults());
  if (!kept.file.value) {
    // A missing copy has nothing to set aside; either way the player's file has not been touched
    // yet.
    std::string aside = kept.file.missing ? "" : eng::keepAside(path + ".undo");
    eng::logError("players::undoStartOver the kept record of player " + std::to_string(number) + " cannot be read (" +
                  kept.file.why + ")" + (aside.empty() ? "" : ", kept as " + aside) + "; the record stays as it is");
    return false;
  }
  for (const auto& line : kept.mends) eng::logError("players::undoStartOver " + path + ".undo " + line);
  keepOriginal(path, path + ".undo", kept);
  // Held in memory for putting back if the restored file does not read back as a JSON object.
  auto before = eng::readTextFile(path, nullptr, eng::kMaxJsonBytes);
  if (!eng::writeFileAtomic(path, dumped(*kept.file.value))) return false;
  auto back = eng::readJsonLimited(path, false);
  if (!back.value || !back.value->is_object()) {
    // The restore did not read back: what was there before goes back.
    if (before) eng::writeFileAtomic(path, *before);
    eng::logError("players::undoStartOver the restored record of player " + std::to_string(number) +
                  " did not read back; the record stays as it is");
    return false;
  }
  std::error_code ec;
  // Removed last, so a failed write or check above leaves the copy for another try; the error code
  // form does not throw.
  std::filesystem::remove(path + ".undo", ec);
  return true;
}

Players& players() {
  static Players p;
  return p;
}

}  // namespace tf
