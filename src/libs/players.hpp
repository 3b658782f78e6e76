#pragma once
// Up to four children on one device, each with a saved record of their own: player 1 is
// "databox_custom.json", players 2 to 4 "databox_player2.json" ... beside it. The record in
// hand (databox) is always the current player's; switching saves it and loads the other.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tf {

struct PlayerProfile {
  int number = 1;
  std::string name;   // as typed by a grown-up; may be empty
  std::string fruit;  // one of Players::fruits()
  bool exists = false;
  // The name to show: the typed one, else "Player N".
  std::string displayName() const;
};

class Players {
 public:
  static constexpr int kMaxPlayers = 4;
  static constexpr size_t kMaxNameLength = 16;  // characters
  // The fruit characters a player can be, in level order, and their pictures.
  static const std::vector<std::string>& fruits();
  static std::string fruitPicture(const std::string& fruit);
  static std::pair<double, double> fruitPictureSize(const std::string& fruit);
  static std::string defaultFruit(int number);
  static std::string fileName(int number);
  // A typed name made safe to keep and show: control characters dropped, spaces trimmed,
  // at most kMaxNameLength characters.
  static std::string cleanName(const std::string& typed);

  int current() const { return current_; }
  // Which record databox holds (start-up, after databox().init with fileName(n)).
  void setCurrent(int number) { current_ = number; }
  bool exists(int number) const;
  PlayerProfile profile(int number) const;
  std::vector<PlayerProfile> all() const;
  // Name and fruit of any player; a player without a record gets one (the record in hand
  // is written through databox, another player's file directly).
  bool setProfile(int number, const std::string& name, const std::string& fruit);
  // Saves the record in hand and makes `number` the current player. The device's own
  // settings (sound, the rating prompt's counters) follow the device, not the child.
  bool switchTo(int number);

  // The whole record of a player: the one in hand for the current player, else read from
  // its file (an empty record when there is none or it does not read as one).
  nlohmann::json record(int number) const;
  // One top-level key of any player's record, saved at once (a player without a record
  // gets one). False when another player's file cannot be read or written.
  bool setKey(int number, const std::string& key, const nlohmann::json& value);
  // Starting over: the record is kept beside its file (".undo") for one undo, then `reset`
  // clears what a new game clears and the record is saved.
  bool startOver(int number, const std::function<void(nlohmann::json&)>& reset);
  bool hasUndo(int number) const;
  bool undoStartOver(int number);

 private:
  int current_ = 1;
};

Players& players();

}  // namespace tf
