#pragma once
// The grown-ups' settings of the current player, kept in the record's "grownups" key:
// {"relaxed": false, "readAll": false, "nearChoices": false, "practise": false,
// "hints": false, "listenFirst": false}. Each is off unless it is exactly true, so a record
// without the key plays the usual game.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace tf {

struct GrownupSettings {
  bool relaxed = false;      // no time bonus and no penalty: 100 points a right answer
  bool readAll = false;      // the fill-in sentences are read aloud too
  bool nearChoices = false;  // the wrong fruits carry numbers near the right one
  bool practise = false;     // a short round of the missed questions after a level
  bool hints = false;        // after a wrong tap the question stays, with a picture that helps
  bool listenFirst = false;  // the time bonus counts from the end of the question's voice-over
};

const std::vector<std::string>& grownupSettingNames();
GrownupSettings grownupSettings();
bool grownupSetting(const std::string& name);
// One setting as a player's whole record holds it (any player's, as Players::record gives
// it); a value that is not exactly true ("yes", 1, null) is off.
bool grownupSettingIn(const nlohmann::json& record, const std::string& name);
// Writes one setting of the current player and saves; an unknown name is refused.
bool setGrownupSetting(const std::string& name, bool on);

}  // namespace tf
