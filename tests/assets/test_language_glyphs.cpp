// Every word the game's code writes, in every language, has its letters in each face the
// game may write it in. A language's faces are its own table, assets/lang/<code>/fonts/
// fonts.json, when it has one, else assets/fonts/fonts.json; a file is found in
// assets/lang/<code>/fonts/ first, then in assets/fonts/. Since any string may be set in any
// of the faces, each string is checked against all of them. Every letter from U+00C0 on (the
// accented Latin letters, Cyrillic, Arabic, Devanagari, Chinese) must be in the face itself;
// an ASCII letter, digit or sign that a script's face lacks ("App Store" in Arabic words, the
// digits beside Devanagari) may come from the faces the renderer falls back to, letter by
// letter: the language's "_fallback", then the English table's face of the same name and
// its "_fallback".
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/languages.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kAssets = TALLYFRUIT_SOURCE_ASSETS;

json loadJson(const fs::path& p) {
  std::ifstream in(p);
  if (!in) return json();
  return json::parse(in, nullptr, /*allow_exceptions=*/false);
}

using Language = tftest::GameLanguage;
std::vector<Language> languages() { return tftest::gameLanguages(); }

// Code points of UTF-8 text; a malformed byte comes out as U+FFFD, which no face here has.
std::vector<char32_t> codePoints(const std::string& s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    char32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
    bool ok = n >= 0 && i + n < s.size();
    for (int k = 1; ok && k <= n; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + k]);
      ok = (d >> 6) == 0x2;
      cp = (cp << 6) | (d & 0x3F);
    }
    out.push_back(ok ? cp : 0xFFFD);
    i += ok ? n + 1 : 1;
  }
  return out;
}

// The letters of text that font has no glyph for, as "U+0419" (control characters aside);
// one below U+00C0 counts as there when one of `fallbacks` has it.
std::string missingIn(TTF_Font* font, const std::string& text, const std::vector<TTF_Font*>& fallbacks = {}) {
  std::string out;
  for (char32_t cp : codePoints(text)) {
    if (cp < 0x20) continue;
    bool elsewhere = false;
    for (TTF_Font* f : fallbacks) elsewhere = elsewhere || (cp < 0xC0 && f && TTF_GlyphIsProvided32(f, cp));
    if (!TTF_GlyphIsProvided32(font, cp) && !elsewhere) {
      char buf[16];
      std::snprintf(buf, sizeof buf, " U+%04X", static_cast<unsigned>(cp));
      if (out.find(buf) == std::string::npos) out += buf;
    }
  }
  return out;
}

// The words the code writes in a language, by key; its own name too (the corner shows it).
std::vector<std::pair<std::string, std::string>> wordsOf(const Language& l) {
  std::vector<std::pair<std::string, std::string>> out;
  fs::path file = l.code == "en" ? kAssets / "strings.json" : kAssets / "lang" / l.code / "strings.json";
  json doc = loadJson(file);
  if (doc.is_object() && doc["strings"].is_object())
    for (const auto& [key, text] : doc["strings"].items())
      if (text.is_string()) out.push_back({key, text.get<std::string>()});
  out.push_back({"(its name)", l.name});
  return out;
}

fs::path fontTableOf(const std::string& code) {
  fs::path own = kAssets / "lang" / code / "fonts" / "fonts.json";
  return code != "en" && fs::exists(own) ? own : kAssets / "fonts" / "fonts.json";
}

fs::path fontFileOf(const std::string& code, const std::string& file) {
  fs::path own = kAssets / "lang" / code / "fonts" / file;
  return code != "en" && fs::exists(own) ? own : kAssets / "fonts" / file;
}

// The open faces of a language's table by name (a face that does not open is a fault).
struct Faces {
  std::vector<std::pair<std::string, TTF_Font*>> byName;
  std::string faults;
  TTF_Font* get(const std::string& name) const {
    for (const auto& [n, f] : byName)
      if (n == name) return f;
    return nullptr;
  }
  ~Faces() {
    for (auto& [n, f] : byName)
      if (f) TTF_CloseFont(f);
  }
};

void openFaces(const std::string& code, const json& table, Faces& out) {
  for (const auto& [face, file] : table.items()) {
    if (!file.is_string()) continue;
    fs::path fontPath = fontFileOf(code, file.get<std::string>());
    TTF_Font* font = TTF_OpenFont(fontPath.string().c_str(), 24);
    if (!font) out.faults += "\n  " + face + ": " + fontPath.string() + " does not open";
    out.byName.push_back({face, font});
  }
}

}  // namespace

class LanguageGlyphs : public ::testing::TestWithParam<Language> {
 protected:
  void SetUp() override { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
  void TearDown() override { TTF_Quit(); }
};

TEST_P(LanguageGlyphs, EveryStringHasItsLettersInEveryFaceOfTheLanguage) {
  const Language& lang = GetParam();
  auto words = wordsOf(lang);
  ASSERT_GT(words.size(), 20u) << lang.code << ": no strings.json words";
  fs::path tablePath = fontTableOf(lang.code);
  json table = loadJson(tablePath);
  ASSERT_TRUE(table.is_object()) << tablePath << " missing or not a JSON object";
  for (const char* face : {"Chalkboard", "Gothm", "Gothm Rounded Medium", "_fallback"})
    EXPECT_TRUE(table.contains(face) && table[face].is_string()) << tablePath << " has no font for " << face;
  Faces own, english;
  openFaces(lang.code, table, own);
  openFaces("en", loadJson(kAssets / "fonts" / "fonts.json"), english);
  std::string faults = own.faults + english.faults;
  for (const auto& [face, font] : own.byName) {
    if (!font) continue;
    std::vector<TTF_Font*> chain = {own.get("_fallback"), english.get(face), english.get("_fallback")};
    for (const auto& [key, text] : words) {
      std::string missing = missingIn(font, text, chain);
      if (!missing.empty()) faults += "\n  " + face + " (" + table[face].get<std::string>() + ") lacks" + missing + " of " + key;
    }
  }
  EXPECT_TRUE(faults.empty()) << lang.code << " (" << tablePath << "):" << faults;
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageGlyphs, ::testing::ValuesIn(languages()),
                         [](const ::testing::TestParamInfo<Language>& i) {
                           std::string n = i.param.code;
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(LanguageGlyphs);

// The check itself: Russian words against Comic Neue (Latin only) must be caught, letter by
// letter, while the same face passes French accents and a malformed byte is never a letter.
TEST(LanguageGlyphsCheck, CatchesLettersAFaceLacks) {
  ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
  TTF_Font* comic = TTF_OpenFont((kAssets / "fonts" / "ComicNeue-Bold.otf").string().c_str(), 24);
  ASSERT_NE(comic, nullptr) << TTF_GetError();
  EXPECT_EQ(missingIn(comic, "Привет"), " U+041F U+0440 U+0438 U+0432 U+0435 U+0442");
  EXPECT_EQ(missingIn(comic, "Très bien, à toi !"), "");
  EXPECT_EQ(missingIn(comic, std::string("ok\xff")), " U+FFFD");
  // A fallback lends ASCII only: Arabic letters a face lacks stay missing whatever the
  // fallback has, while the digits and Latin letters it lacks come from the fallback.
  TTF_Font* arabic = TTF_OpenFont((kAssets / "lang" / "ar" / "fonts" / "NotoSansArabic-Bold.ttf").string().c_str(), 24);
  ASSERT_NE(arabic, nullptr) << TTF_GetError();
  EXPECT_EQ(missingIn(arabic, "App +"), " U+0041 U+0070 U+002B");
  EXPECT_EQ(missingIn(arabic, "App +", {comic}), "");
  EXPECT_EQ(missingIn(comic, "\u0639\u062f\u0651 8", {arabic}), " U+0639 U+062F U+0651");
  TTF_CloseFont(arabic);
  TTF_CloseFont(comic);
  TTF_Quit();
}
