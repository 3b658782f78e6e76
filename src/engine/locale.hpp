#pragma once
// The language the game speaks and writes in, and where its words and localized files are.
//
// A language the game has is a folder assets/lang/<code>/ (English, "en", is the assets
// themselves) listed in assets/lang/languages.json. A localized file has the English
// file's relative path under that folder, and the loaders ask resolve() which one to use.
// The words the code writes come from strings.json (assets/strings.json in English,
// assets/lang/<code>/strings.json otherwise); a word missing in a language is the English one.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace eng {

struct LanguageInfo {
  std::string code;  // "en", "fr", "pt-BR"
  std::string name;  // the language's own name: "Français"
  // How the language writes (languages.json's "dir", "script", "digits", "sumDir"):
  bool rtl = false;              // reads right to left; menus and panels mirrored
  std::string script = "Latn";   // ISO 15924 tag of its letters, for shaping
  std::string digits = "latn";   // CLDR numbering system of the numbers it shows
  bool sumRtl = false;           // a written sum reads right to left (its textbooks' order)
};

class Locale {
 public:
  static constexpr const char* kDefault = "en";

  // Reads the list of languages and English words under resourceDir; the language is English.
  void init(const std::string& resourceDir);
  const std::vector<LanguageInfo>& languages() const { return languages_; }
  bool has(const std::string& code) const;
  // Switches to code (one the game has; anything else keeps the current one and returns false).
  bool set(const std::string& code);
  const std::string& code() const { return code_; }
  // The current language's entry (English's when the list could not be read).
  const LanguageInfo& info() const;

  // The relative path to load for rel: "lang/<code>/rel" when that file exists, else rel.
  std::string resolve(const std::string& rel) const;
  // Both candidates in order of preference, for a loader that checks on its own (the page).
  std::vector<std::string> candidates(const std::string& rel) const;

  // The word under key in the current language; English when the language lacks it; the key
  // itself (logged once) when no table has it.
  std::string text(const std::string& key) const;
  // text(key) with each {name} replaced by its value.
  std::string text(const std::string& key, const std::vector<std::pair<std::string, std::string>>& values) const;

  // Bumped at every change of language: caches of pictures, sounds and texts compare it.
  int generation() const { return generation_; }

 private:
  std::map<std::string, std::string> readStrings(const std::string& rel) const;
  std::string dir_;
  std::string code_ = kDefault;
  std::vector<LanguageInfo> languages_;
  std::map<std::string, std::string> english_, current_;
  mutable std::map<std::string, bool> warned_;
  int generation_ = 0;
};

Locale& locale();

// The language code the game has that best matches a language tag ("fr_CA.UTF-8", "pt-PT",
// "de"): the exact code, then the same language in another region; "" when none matches.
std::string matchLanguage(const std::string& tag, const std::vector<LanguageInfo>& have);
// The device's language: the first of LANGUAGE (a colon list), LC_ALL, LC_MESSAGES and LANG
// that names a language the game has; "" when none does. get(name) reads one variable.
std::string languageFromEnvironment(const std::vector<LanguageInfo>& have,
                                    const std::function<const char*(const char*)>& get);

// Short for locale().text(...).
inline std::string tr(const std::string& key) { return locale().text(key); }
inline std::string tr(const std::string& key, const std::vector<std::pair<std::string, std::string>>& values) {
  return locale().text(key, values);
}

}  // namespace eng
