#pragma once
// The languages the game has, as assets/lang/languages.json lists them (English first): the
// one list every table over the languages runs on.
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tftest {

struct GameLanguage {
  std::string code, name;
};
// A test over the languages is named by the code.
inline void PrintTo(const GameLanguage& l, std::ostream* os) { *os << l.code; }

inline std::vector<GameLanguage> gameLanguages() {
  std::vector<GameLanguage> out;
  std::ifstream in(std::string(TALLYFRUIT_SOURCE_ASSETS) + "/lang/languages.json");
  nlohmann::json doc = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
  if (doc.is_object() && doc["languages"].is_array())
    for (const auto& l : doc["languages"])
      if (l.is_object() && l["code"].is_string() && !l["code"].get<std::string>().empty())
        out.push_back({l["code"].get<std::string>(), l.value("name", "")});
  return out;
}

// The codes only; without English when `english` is false.
inline std::vector<std::string> gameLanguageCodes(bool english = true) {
  std::vector<std::string> out;
  for (const auto& l : gameLanguages())
    if (english || l.code != "en") out.push_back(l.code);
  return out;
}

}  // namespace tftest
