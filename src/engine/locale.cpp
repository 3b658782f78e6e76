/*
 * Holds the current language and its words, and picks the file or text to use for it, falling back
 * to English. init comes first: it sets the folder, the language list and the English table that
 * set, resolve and text work from. set then swaps the current table and raises the generation
 * counter. One map of warnings, shared by resolve and text, keeps each missing item to a single
 * log line. The two functions at the end keep no state: they turn a tag or the environment into a
 * listed code, fit to be passed to set.
 */
#include "locale.hpp"

#include <nlohmann/json.hpp>

#include <cctype>
#include <filesystem>

#include "files.hpp"
#include "log.hpp"
#include "text_layout.hpp"
#include "web.hpp"

namespace eng {

namespace {

// The language part of a tag, lower case: "pt" of "pt_BR.UTF-8".
std::string languagePart(const std::string& tag) {
  // Letters are lowered by hand, for ASCII only, so the result does not depend on the C library's
  // locale.
  std::string out;
  for (char c : tag) {
    if (c == '_' || c == '-' || c == '.' || c == '@') break;
    out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return out;
}

// "pt_BR.UTF-8" -> "pt-br": language and region, lower case, without encoding or modifier.
std::string normalTag(const std::string& tag) {
  std::string out;
  for (char c : tag) {
    if (c == '.' || c == '@') break;
    if (c == '_') c = '-';
    out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return out;
}

// The writing facts of one languages.json entry; a value the engine does not know is logged
// and left at the default, so the words still show (left to right, in ASCII digits).
void readWriting(const nlohmann::json& l, LanguageInfo& info) {
  // A value that is not a string reads as empty, so it counts as absent and is not logged.
  auto word = [&](const char* key) -> std::string {
    auto it = l.find(key);
    return it != l.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  auto bad = [&](const char* key, const std::string& v) {
    logError("locale::init languages.json: " + info.code + " has an unknown " + key + " \"" + v +
             "\"; the default is used");
  };
  std::string dir = word("dir"), sumDir = word("sumDir"), script = word("script"), digits = word("digits");
  if (dir == "rtl") info.rtl = true;
  else if (!dir.empty() && dir != "ltr") bad("dir", dir);
  // A sum follows the text's direction unless sumDir names one, so dir must be settled first:
  // "rtl" with sumDir "ltr" gives rtl true and sumRtl false.
  info.sumRtl = info.rtl;
  if (sumDir == "rtl" || sumDir == "ltr") info.sumRtl = sumDir == "rtl";
  else if (!sumDir.empty()) bad("sumDir", sumDir);
  // A script tag is exactly four letters: "Arab" is taken, "Ara1" is logged. The cast is needed
  // because isalpha is undefined for negative char values.
  bool tag = script.size() == 4;
  for (char c : script) tag = tag && std::isalpha(static_cast<unsigned char>(c));
  if (tag) info.script = script;
  else if (!script.empty()) bad("script", script);
  if (!digits.empty() && digitsOf(digits).empty() && digits != "latn") bad("digits", digits);
  else if (!digits.empty()) info.digits = digits;
}

}  // namespace

Locale& locale() {
  static Locale l;
  return l;
}

std::map<std::string, std::string> Locale::readStrings(const std::string& rel) const {
  std::map<std::string, std::string> out;
  std::string why;
  auto j = readJsonFile(dir_ + "/" + rel, &why);
  if (!j || !j->is_object() || !j->contains("strings") || !(*j)["strings"].is_object()) {
    logError("locale::strings cannot read " + rel + " (" + (j ? std::string("no strings table") : why) +
             "): its words are the English ones");
    return out;
  }
  // An entry that is not a string is skipped, so text() looks for that key in English instead.
  for (auto& [k, v] : (*j)["strings"].items())
    if (v.is_string()) out[k] = v.get<std::string>();
  return out;
}

void Locale::init(const std::string& resourceDir) {
  dir_ = resourceDir;
  code_ = kDefault;
  warned_.clear();
  ++generation_;
  // English always holds slot 0, even when the list cannot be read; info() falls back on that
  // slot.
  languages_ = {{kDefault, "English"}};
  std::string why;
  auto j = readJsonFile(dir_ + "/lang/languages.json", &why);
  // is_object comes first because indexing an array by a name throws. A missing "languages" is
  // inserted as null and fails is_array.
  if (j && j->is_object() && (*j)["languages"].is_array()) {
    for (const auto& l : (*j)["languages"]) {
      if (!l.is_object() || !l.value("code", nlohmann::json()).is_string()) continue;
      std::string code = l["code"].get<std::string>();
      std::string name = l.value("name", nlohmann::json()).is_string() ? l["name"].get<std::string>() : code;
      // A code names a folder: only plain tags are taken.
      bool plain = !code.empty() && code.size() <= 16;
      // The code becomes part of a path, so slashes and dots are refused: "pt-BR" passes, "../x"
      // does not.
      for (char c : code) plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '-');
      if (!plain) {
        logError("locale::init languages.json names a language with an unusable code; left out");
        continue;
      }
      LanguageInfo info{code, name};
      readWriting(l, info);
      // The file's English entry replaces slot 0 wherever it stands in the list; for other codes
      // the first of any duplicates wins.
      if (code == kDefault) languages_[0] = info;
      else if (!has(code)) languages_.push_back(info);
    }
  } else {
    logError("locale::init cannot read lang/languages.json (" + (j ? std::string("no languages list") : why) +
             "): English only");
  }
  english_ = readStrings("strings.json");
  current_.clear();
}

const LanguageInfo& Locale::info() const {
  for (const auto& l : languages_)
    if (l.code == code_) return l;
  return languages_.front();
}

bool Locale::has(const std::string& code) const {
  for (const auto& l : languages_)
    if (l.code == code) return true;
  return false;
}

bool Locale::set(const std::string& code) {
  if (!has(code)) return false;
  // Choosing the current language again leaves the generation alone, so caches that compare it
  // stay valid.
  if (code == code_) return true;
  code_ = code;
  // English needs no second table. If the other table cannot be read, current_ is empty and the
  // switch still succeeds, showing English words.
  current_ = code == kDefault ? std::map<std::string, std::string>{} : readStrings("lang/" + code + "/strings.json");
  warned_.clear();
  ++generation_;
  logInfo("locale::set " + code);
  return true;
}

std::vector<std::string> Locale::candidates(const std::string& rel) const {
  // A path already under lang/ is returned as it is, so the prefix is not added twice.
  if (code_ == kDefault || rel.rfind("lang/", 0) == 0) return {rel};
  return {"lang/" + code_ + "/" + rel, rel};
}

std::string Locale::resolve(const std::string& rel) const {
  if (code_ == kDefault || rel.rfind("lang/", 0) == 0) return rel;
  std::string local = "lang/" + code_ + "/" + rel;
  // With an error code, a failed check counts as no file instead of throwing.
  std::error_code ec;
  // (In the browser the file may still be on its way: the page then fetches it first.)
  if (std::filesystem::is_regular_file(dir_ + "/" + local, ec) || web::assetComing(local)) return local;
  // Every spoken line has its own clip in every language: one missing is said in English.
  if (rel.rfind("voiceovers/", 0) == 0 && !warned_[rel]) {
    warned_[rel] = true;
    logError("locale::resolve no " + local + ": the English one is played");
  }
  return rel;
}

std::string Locale::text(const std::string& key) const {
  if (auto it = current_.find(key); it != current_.end()) return it->second;
  if (auto it = english_.find(key); it != english_.end()) return it->second;
  // The "text:" prefix keeps word keys apart from the file paths that resolve() records in the
  // same map.
  if (!warned_["text:" + key]) {
    warned_["text:" + key] = true;
    logError("locale::text no words for " + key);
  }
  return key;
}

std::string Locale::text(const std::string& key,
                         const std::vector<std::pair<std::string, std::string>>& values) const {
  // A mark with no value in the list stays in the text as written.
  std::string t = text(key);
  for (const auto& [name, value] : values) {
    std::string mark = "{" + name + "}";
    // Each mark once, left to right, so a value holding braces is never read again.
    size_t from = 0;
    for (size_t at; (at = t.find(mark, from)) != std::string::npos; from = at + value.size())
      t.replace(at, mark.size(), value);
  }
  return t;
}

std::string matchLanguage(const std::string& tag, const std::vector<LanguageInfo>& have) {
  std::string want = normalTag(tag);
  // "C.UTF-8" and "POSIX" name no language; normalTag has already cut the encoding and lowered the
  // case.
  if (want.empty() || want == "c" || want == "posix") return "";
  // The listed spelling is returned ("pt-BR", not "pt-br"), because has() and set() compare codes
  // exactly.
  for (const auto& l : have)
    if (normalTag(l.code) == want) return l.code;
  // With several regions of one language, the first in the list wins.
  std::string lang = languagePart(tag);
  // The same language of another region ("pt-PT" for "pt-BR", "fr-CA" for "fr").
  for (const auto& l : have)
    if (languagePart(l.code) == lang) return l.code;
  return "";
}

std::string languageFromEnvironment(const std::vector<LanguageInfo>& have,
                                    const std::function<const char*(const char*)>& get) {
  for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = get(var);
    if (!v || !*v) continue;
    std::string list = v;
    size_t from = 0;
    // For "de:fr_CA" with only "fr" listed, "de" matches nothing, from moves to 3, and "fr_CA"
    // gives "fr". An empty piece between colons matches nothing and is passed over.
    while (from <= list.size()) {
      size_t end = list.find(':', from);
      if (end == std::string::npos) end = list.size();
      std::string code = matchLanguage(list.substr(from, end - from), have);
      if (!code.empty()) return code;
      from = end + 1;
    }
  }
  return "";
}

}  // namespace eng
