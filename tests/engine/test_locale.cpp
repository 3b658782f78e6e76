// The language layer on its own: which language a device asks for, which file a language
// loads, and which words it writes when its table lacks some.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/locale.hpp"

namespace {

namespace fs = std::filesystem;

// Portuguese is listed only with a region, so the cases can check that pt_PT and a bare pt still
// reach pt-BR.
const std::vector<eng::LanguageInfo> kHave = {{"en", "English"}, {"fr", "Français"}, {"pt-BR", "Português"},
                                              {"de", "Deutsch"}};

struct EnvCase {
  std::map<std::string, std::string> env;
  std::string want;
};

TEST(LanguageChoice, TheEnvironmentNamesTheFirstLanguageTheGameHas) {
  // LANGUAGE, LC_ALL and LC_MESSAGES each win over LANG when they name a language in kHave. For
  // sw:nl:de_AT, sw and nl are not listed, de_AT matches de without its region, and the fr in LANG
  // is not used. An empty result means no match.
  const EnvCase cases[] = {
      {{{"LANG", "fr_FR.UTF-8"}}, "fr"},
      {{{"LANG", "fr_CA.UTF-8"}}, "fr"},                          // another region of a language it has
      {{{"LANG", "pt_PT.UTF-8"}}, "pt-BR"},
      {{{"LANG", "pt_BR.UTF-8"}}, "pt-BR"},
      {{{"LANGUAGE", "sw:nl:de_AT"}, {"LANG", "fr_FR.UTF-8"}}, "de"},  // the first of the list it has
      {{{"LANGUAGE", "sw"}, {"LANG", "fr_FR.UTF-8"}}, "fr"},      // none of the list: the next variable
      {{{"LC_ALL", "de_DE.UTF-8"}, {"LANG", "fr_FR.UTF-8"}}, "de"},
      {{{"LC_MESSAGES", "pt"}, {"LANG", "en_GB.UTF-8"}}, "pt-BR"},
      {{{"LANG", "C.UTF-8"}}, ""},
      {{{"LANG", "POSIX"}}, ""},
      {{{"LANG", "ja_JP.UTF-8"}}, ""},
      {{}, ""},
  };
  for (const auto& c : cases) {
    // Takes the place of getenv, with null for an unset variable, so the machine's own settings
    // cannot change the result.
    auto get = [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    std::string seen;
    for (const auto& [k, v] : c.env) seen += k + "=" + v + " ";
    EXPECT_EQ(eng::languageFromEnvironment(kHave, get), c.want) << seen;
  }
}

// A small assets folder: English words, a French table lacking one of them, a French
// picture beside an English-only one.
class LocaleFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so the tests of this fixture do not share a folder.
    dir = fs::temp_directory_path() / ("tf_locale_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    // The third code would lead out of the lang folder and the fourth repeats fr, so two of the
    // four entries are usable.
    write("lang/languages.json",
          R"({"languages":[{"code":"en","name":"English"},{"code":"fr","name":"Français"},)"
          R"({"code":"../up","name":"Bad"},{"code":"fr","name":"Twice"}]})");
    write("strings.json", R"({"strings":{"hello":"Hello {name}, {name}!","only":"English only"}})");
    write("lang/fr/strings.json", R"({"strings":{"hello":"Bonjour {name}, {name} !","only":7}})");
    write("images/a.png", "en");
    write("images/b.png", "en");
    write("lang/fr/images/a.png", "fr");
  }
  void TearDown() override { fs::remove_all(dir); }
  // Replaces a file already there, which lets a test swap the tables of SetUp before it calls
  // init. The stream is a temporary, closed at the end of its statement, so init can read the
  // whole text.
  void write(const std::string& rel, const std::string& text) {
    fs::create_directories((dir / rel).parent_path());
    std::ofstream(dir / rel) << text;
  }
  fs::path dir;
  eng::Locale l;
};

TEST_F(LocaleFiles, ALanguageUsesItsOwnFilesAndWordsAndFallsBackToEnglish) {
  l.init(dir.string());
  ASSERT_EQ(l.languages().size(), 2u);  // the unusable code and the repeat are left out
  EXPECT_EQ(l.languages()[1].name, "Français");
  EXPECT_EQ(l.resolve("images/a.png"), "images/a.png");
  int before = l.generation();
  ASSERT_TRUE(l.set("fr"));
  EXPECT_GT(l.generation(), before);
  EXPECT_EQ(l.resolve("images/a.png"), "lang/fr/images/a.png");
  EXPECT_EQ(l.resolve("images/b.png"), "images/b.png");
  EXPECT_EQ(l.text("hello", {{"name", "{name}"}}), "Bonjour {name}, {name} !");  // a value is not read again
  EXPECT_EQ(l.text("only"), "English only");  // not a string in French: the English words
  EXPECT_EQ(l.text("missing"), "missing");
  // A refused language must leave the current one in place.
  EXPECT_FALSE(l.set("../up"));
  EXPECT_FALSE(l.set("de"));
  EXPECT_EQ(l.code(), "fr");
  ASSERT_TRUE(l.set("en"));
  EXPECT_EQ(l.text("hello", {{"name", "Bo"}}), "Hello Bo, Bo!");
}

TEST_F(LocaleFiles, ALanguageSaysHowItWritesAndUnknownWaysFallBackToEnglishOnes) {
  write("lang/languages.json",
        R"({"languages":[{"code":"en","name":"English"},)"
        R"({"code":"ar","name":"العربية","dir":"rtl","script":"Arab","digits":"arab"},)"
        R"({"code":"hi","name":"हिन्दी","script":"Deva","digits":"latn"},)"
        R"({"code":"xx","name":"Odd","dir":"up","script":"Arabic","digits":"roman","sumDir":7},)"
        R"({"code":"yy","name":"Mixed","dir":"rtl","sumDir":"ltr"}]})");
  l.init(dir.string());
  struct Want {
    const char* code;
    bool rtl, sumRtl;
    const char* script;
    const char* digits;
  };
  // ar gives no sumDir, so its sums follow its rtl direction, while yy sets ltr sums against rtl
  // text. All four settings of xx are unknown and become the English ones.
  const Want wants[] = {{"en", false, false, "Latn", "latn"}, {"ar", true, true, "Arab", "arab"},
                        {"hi", false, false, "Deva", "latn"}, {"xx", false, false, "Latn", "latn"},
                        {"yy", true, false, "Latn", "latn"}};
  for (const auto& w : wants) {
    // SetUp makes a folder only for fr, so this also shows that a listed language can be set
    // without files of its own.
    ASSERT_TRUE(l.set(w.code)) << w.code;
    EXPECT_EQ(l.info().code, w.code);
    EXPECT_EQ(l.info().rtl, w.rtl) << w.code;
    EXPECT_EQ(l.info().sumRtl, w.sumRtl) << w.code;
    EXPECT_EQ(l.info().script, w.script) << w.code;
    EXPECT_EQ(l.info().digits, w.digits) << w.code;
  }
}

TEST_F(LocaleFiles, BrokenTablesLeaveEnglish) {
  // The list is cut off midway, while the words are valid JSON of the wrong shape, an array. The
  // French table is still on disk, but fr cannot be set without its entry in the list.
  write("lang/languages.json", "{\"languages\": [");
  write("strings.json", "[1,2]");
  l.init(dir.string());
  ASSERT_EQ(l.languages().size(), 1u);
  EXPECT_FALSE(l.set("fr"));
  EXPECT_EQ(l.text("hello"), "hello");
}

}  // namespace
