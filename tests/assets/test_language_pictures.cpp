// The pictures with words exist in every language at the English sizes (the game lays
// pictures out by those sizes), and every text drawn in a picture, English or not, stays
// inside the box it was given and inside the picture. The picture generator records each
// text it draws as {"box": [x, y, w, h], "ink": [x, y, w, h]} in the picture's manifest
// record ("fit"); English records that carry words are marked "words": true, and every
// record with words keeps the words it was drawn from ("texts": {"voice/<key>": ...,
// "labels/<key>": ...}), so a picture left behind by a changed translation shows.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/languages.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Checks here work by collecting fault strings instead of stopping at the first mismatch, so one
// failing test lists all that it found. The fault functions take parsed JSON, not paths: the asset
// tests hand them the real manifests and word tables, while the closing tests hand them small
// made-up records with known defects. languageFaults walks the English records and passes a
// language's record on to fitFaults once its size agrees; staleFaults and familyFaults look at one
// manifest by itself. Only the per-language test then decodes the picture files, comparing their
// pixel sizes with the manifest.
const fs::path kAssets = TALLYFRUIT_SOURCE_ASSETS;
// The word tables lie beside the assets folder, under its parent, since they feed the drawing of
// the pictures.
const fs::path kSources = kAssets.parent_path() / "tools" / "assets";

// A file that cannot be opened gives a null value and one that does not parse gives a discarded
// value. Neither is an object, so a single is_object() test covers both failures.
json loadJson(const fs::path& p) {
  std::ifstream in(p);
  if (!in) return json();
  return json::parse(in, nullptr, /*allow_exceptions=*/false);
}

std::vector<std::string> languageCodes() { return tftest::gameLanguageCodes(false); }

// Reads four numbers into r and returns true only if all four were there. On false, r may be
// partly filled or untouched, so callers must not use it then.
bool rectOf(const json& j, double r[4]) {
  if (!j.is_array() || j.size() != 4) return false;
  for (int i = 0; i < 4; ++i) {
    if (!j[i].is_number()) return false;
    r[i] = j[i].get<double>();
  }
  return true;
}

// Records keep two decimals.
bool inside(const double in[4], const double out[4]) {
  // Two coordinates each rounded to two decimals can disagree by 0.01 though they were equal
  // before, and the extra thousandth absorbs floating-point error. Ink starting at 3.99 passes in
  // a box starting at 4, ink at 3.98 does not.
  constexpr double kSlack = 0.011;
  return in[0] >= out[0] - kSlack && in[1] >= out[1] - kSlack && in[0] + in[2] <= out[0] + out[2] + kSlack &&
         in[1] + in[3] <= out[1] + out[3] + kSlack;
}

// A text whose ink leaves its box or the picture; a picture with words that records none.
void fitFaults(const std::string& key, const json& rec, bool words, std::vector<std::string>& faults) {
  // The picture's own rectangle starts at 0,0 in the same units as the ink. A record without a
  // width or height gets a zero extent, so ink of any real size counts as leaving it.
  const double picture[4] = {0, 0, rec.value("width", 0.0), rec.value("height", 0.0)};
  // The array is required even of a picture without words, which may leave it empty; only a
  // picture with words must have something in it.
  if (!rec.contains("fit") || !rec["fit"].is_array()) {
    faults.push_back(key + ": no \"fit\" records");
    return;
  }
  if (words && rec["fit"].empty()) faults.push_back(key + ": carries words but records no text");
  for (const auto& f : rec["fit"]) {
    double box[4], ink[4];
    // is_object() has to come first because value() throws on anything else. A missing "box" or
    // "ink" becomes null, which rectOf rejects, so it is reported as malformed like a wrong shape.
    // The remaining texts are still checked.
    if (!f.is_object() || !rectOf(f.value("box", json()), box) || !rectOf(f.value("ink", json()), ink)) {
      faults.push_back(key + ": malformed fit record " + f.dump());
      continue;
    }
    if (!inside(ink, box)) faults.push_back(key + ": ink " + f["ink"].dump() + " leaves its box " + f["box"].dump());
    if (!inside(ink, picture)) faults.push_back(key + ": ink " + f["ink"].dump() + " leaves the picture");
    // What the words must stay off (the gate's padlock and key): rectangles that may touch, not overlap.
    for (const auto& r : f.value("clear_of", json::array())) {
      // Two rectangles overlap when each starts before the other ends, both across and down. The
      // comparisons are strict and have no slack: ink ending at x 554 beside a rectangle starting
      // at 554 passes, ink ending at 561 fails.
      double c[4];
      if (!rectOf(r, c)) {
        faults.push_back(key + ": malformed clear_of " + r.dump());
      } else if (ink[0] < c[0] + c[2] && c[0] < ink[0] + ink[2] && ink[1] < c[1] + c[3] && c[1] < ink[1] + ink[3]) {
        faults.push_back(key + ": ink " + f["ink"].dump() + " runs into " + r.dump());
      }
    }
  }
}

// Pictures a child sees one after another: in a language, each family's words are set at one
// size (a line broken in two may be smaller). English sizes each picture on its own.
const std::vector<std::vector<std::string>> kFamilies = {
    {"images/levels/level1/textScreenA.png", "images/levels/level1/textScreenAQ2.png",
     "images/levels/level1/textScreenAQ3.png", "images/levels/level1/textNumberBefore.png",
     "images/levels/level1/textNumberAfter.png", "images/levels/level1/textFillIn.png",
     "images/levels/level3/textFillIn.png", "images/levels/level5/textFillIn.png",
     "images/levels/level7/textFillIn.png", "images/levels/level8/textFillIn.png"},
    {"images/levels/common/textPerfectScore.png", "images/levels/common/textGoodWork.png",
     "images/levels/common/textNeedsWork.png"},
};

// Within a family, the first one-line picture that records a size becomes the reference, and later
// ones are compared with it, not with their neighbour. The order in kFamilies therefore decides
// which picture a fault names as the model, and also the order of the faults.
std::vector<std::string> familyFaults(const json& ui, const std::string& code) {
  std::vector<std::string> faults;
  for (const auto& family : kFamilies) {
    std::string first;
    double size = 0;
    for (const auto& path : family) {
      const std::string key = "lang/" + code + "/" + path;
      if (!ui.contains(key)) continue;  // a missing picture is languageFaults' to report
      // The contains() test above must stay ahead of this: ui is const, and [] on a const object
      // needs the key to exist.
      const json& fit = ui[key].value("fit", json::array());
      // Exactly one text is expected, since with two there would be no single size to compare.
      // None, several or a text without a numeric size is a fault.
      if (fit.size() != 1 || !fit[0].is_object() || !fit[0].value("size", json()).is_number()) {
        faults.push_back(key + ": records no size of its words");
        continue;
      }
      // A text of several lines neither sets the reference size nor is held to it. A record that
      // does not give its line count is taken as one line.
      if (fit[0].value("lines", 1) > 1) continue;
      double s = fit[0]["size"].get<double>();
      if (first.empty()) {
        first = key;
        size = s;
      } else if (std::abs(s - size) > 0.011) {
        faults.push_back(key + ": words at " + fit[0]["size"].dump() + ", " + first + " at " + json(size).dump());
      }
    }
  }
  return faults;
}

// What a language's "images_ui" section gets wrong against the English one.
std::vector<std::string> languageFaults(const json& english, const json& language, const std::string& code) {
  std::vector<std::string> faults;
  for (const auto& [key, rec] : english.items()) {
    if (!rec.is_object() || !rec.value("words", false)) continue;
    const std::string own = "lang/" + code + "/" + key;
    if (!language.is_object() || !language.contains(own)) {
      faults.push_back(own + ": missing (the English picture has words)");
      continue;
    }
    const json& lr = language[own];
    // The two defaults differ on purpose of the comparison: a size absent on both sides gives -1
    // against 0 and is still reported, not taken as equal.
    if (lr.value("width", -1) != rec.value("width", 0) || lr.value("height", -1) != rec.value("height", 0)) {
      faults.push_back(own + ": " + std::to_string(lr.value("width", -1)) + "x" + std::to_string(lr.value("height", -1)) +
                       ", English " + std::to_string(rec.value("width", 0)) + "x" +
                       std::to_string(rec.value("height", 0)));
      // With another size the boxes belong to a different layout, so the fit is not examined and
      // the picture yields one fault.
      continue;
    }
    // The words flag is passed as true because the English record has it; the language's own flag
    // is not consulted here.
    fitFaults(own, lr, true, faults);
  }
  return faults;
}

// The words tables a language's pictures are drawn from: {"voice": {key: text}, "labels": ...}.
json sourceWords(const std::string& code) {
  json out = {{"voice", json::object()}, {"labels", json::object()}};
  if (code == "en") {
    // The English voice entries are objects with a "text" member, so they are flattened below to
    // match the plain strings of the other languages. Using [] on these non-const objects adds a
    // null for a missing key, which the is_object() tests turn away.
    json words = loadJson(kSources / "words.json"), labels = loadJson(kSources / "art_ui" / "labels.json");
    if (words.is_object() && words["voice"].is_object())
      for (const auto& [key, v] : words["voice"].items())
        if (v.is_object() && v["text"].is_string()) out["voice"][key] = v["text"];
    if (labels.is_object() && labels["labels"].is_object()) out["labels"] = labels["labels"];
  } else {
    json doc = loadJson(kSources / "lang" / (code + ".json"));
    for (const char* table : {"voice", "labels"})
      if (doc.is_object() && doc[table].is_object()) out[table] = doc[table];
  }
  return out;
}

// Pictures drawn from other words than their tables hold now (or that do not say which).
std::vector<std::string> staleFaults(const json& ui, const json& words) {
  std::vector<std::string> faults;
  for (const auto& [key, rec] : ui.items()) {
    if (!rec.is_object() || !rec.value("words", false)) continue;
    if (!rec.contains("texts") || !rec["texts"].is_object() || rec["texts"].empty()) {
      faults.push_back(key + ": does not record the words it was drawn from");
      continue;
    }
    for (const auto& [ref, text] : rec["texts"].items()) {
      // Splits at the first slash: "voice/good_work" gives table "voice" and word "good_work".
      // Without a slash the whole reference is the table name and the word is empty.
      size_t slash = ref.find('/');
      std::string table = ref.substr(0, slash), word = slash == std::string::npos ? "" : ref.substr(slash + 1);
      // words is const, so the table's presence is tested before [] is used. An unknown table
      // becomes null and falls into the same fault as an unknown word.
      const json& now = words.contains(table) ? words[table] : json();
      if (!now.is_object() || !now.contains(word))
        faults.push_back(key + ": drawn from " + ref + ", which the words tables no longer have");
      else if (now[word] != text)
        faults.push_back(key + ": drawn from " + ref + " " + text.dump() + ", now " + now[word].dump() +
                         " (draw the pictures again)");
    }
  }
  return faults;
}

fs::path doubleOf(const std::string& key) {
  fs::path p = kAssets / key;
  return p.parent_path() / (p.stem().string() + "@2x" + p.extension().string());
}

// Returns an empty string when the file decodes at w by h. A missing file also comes out as not
// decoding. The surface belongs to this function, so the message is built from its size before it
// is freed.
std::string decodesAt(const fs::path& p, int w, int h) {
  SDL_Surface* s = IMG_Load(p.string().c_str());
  if (!s) return p.string() + " does not decode";
  std::string err;
  if (s->w != w || s->h != h)
    err = p.string() + " is " + std::to_string(s->w) + "x" + std::to_string(s->h) + ", listed " +
          std::to_string(w) + "x" + std::to_string(h);
  SDL_FreeSurface(s);
  return err;
}

// Each entry starts on its own line, so the result can follow a heading directly; an empty list
// gives an empty string.
std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += "\n  " + x;
  return s;
}

}  // namespace

TEST(PictureWords, EveryEnglishTextStaysInsideItsBox) {
  json ui = loadJson(kAssets / "manifest.json").value("images_ui", json());
  ASSERT_TRUE(ui.is_object()) << "assets/manifest.json has no images_ui section";
  std::vector<std::string> faults = staleFaults(ui, sourceWords("en"));
  // The count guards the checks that skip unmarked records: if the marks vanished from the
  // manifest, those checks would find nothing to complain about.
  size_t words = 0;
  for (const auto& [key, rec] : ui.items()) {
    words += rec.value("words", false) ? 1 : 0;
    fitFaults(key, rec, rec.value("words", false), faults);
  }
  EXPECT_TRUE(faults.empty()) << joined(faults);
  // Buttons, titles, panels, instructions: far more than a handful carry words.
  EXPECT_GT(words, 50u) << "the pictures with words are not marked";
}

class LanguagePictures : public ::testing::TestWithParam<std::string> {};

TEST_P(LanguagePictures, HasEveryPictureWithWordsAtTheEnglishSizeWithItsTextInside) {
  const std::string code = GetParam();
  json english = loadJson(kAssets / "manifest.json").value("images_ui", json());
  json own = loadJson(kAssets / "lang" / code / "manifest.json");
  ASSERT_TRUE(own.is_object()) << "assets/lang/" << code << "/manifest.json missing or not a JSON object";
  json ui = own.value("images_ui", json());
  std::vector<std::string> faults = languageFaults(english, ui, code);
  for (const auto& f : staleFaults(ui, sourceWords(code))) faults.push_back(f);
  for (const auto& f : familyFaults(ui, code)) faults.push_back(f);
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  for (const auto& [key, rec] : ui.items()) {
    int w = rec.value("width", 0), h = rec.value("height", 0);
    std::string err = decodesAt(kAssets / key, w, h);
    // The double-size file is tried only when the first one passed, so a picture adds at most one
    // decoding fault. A 100x40 picture needs a 200x80 twin, unless its record is marked "single".
    if (err.empty() && !rec.value("single", false)) err = decodesAt(doubleOf(key), 2 * w, 2 * h);
    if (!err.empty()) faults.push_back(err);
  }
  IMG_Quit();
  EXPECT_TRUE(faults.empty()) << code << ":" << joined(faults);
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguagePictures, ::testing::ValuesIn(languageCodes()),
                         [](const ::testing::TestParamInfo<std::string>& i) {
                           // GoogleTest accepts only letters, digits and underscores in a
                           // parameter's test name, so the hyphen of a language code is replaced.
                           std::string n = i.param;
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n;
                         });
// Without this, GoogleTest would report a failure when the list of languages is empty.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(LanguagePictures);

TEST(PictureWords, TheChecksCatchOverflowingInkAMissingPictureAndAnotherSize) {
  json english = json::parse(R"({
    "images/a.png": {"width": 100, "height": 40, "words": true, "fit": [{"box": [0, 0, 100, 40], "ink": [10, 5, 80, 30]}]},
    "images/b.png": {"width": 100, "height": 40, "words": true, "fit": [{"box": [0, 0, 100, 40], "ink": [10, 5, 80, 30]}]},
    "images/c.png": {"width": 100, "height": 40, "words": true, "fit": [{"box": [0, 0, 100, 40], "ink": [10, 5, 80, 30]}]},
    "images/d.png": {"width": 100, "height": 40, "words": true, "fit": [{"box": [0, 0, 100, 40], "ink": [10, 5, 80, 30]}]},
    "images/icon.png": {"width": 20, "height": 20, "fit": []}
  })");
  // Each entry breaks one rule. a.png is left out; b.png is 41 high instead of 40; c.png has ink
  // from x 2 in a box from x 4, yet within the picture; d.png has a box from x -10, so its ink at
  // -5 is inside the box and only the picture check fires.
  json language = json::parse(R"({
    "lang/xx/images/b.png": {"width": 100, "height": 41, "fit": [{"box": [0, 0, 100, 40], "ink": [10, 5, 80, 30]}]},
    "lang/xx/images/c.png": {"width": 100, "height": 40, "fit": [{"box": [4, 4, 92, 32], "ink": [2, 5, 80, 30]}]},
    "lang/xx/images/d.png": {"width": 100, "height": 40, "fit": [{"box": [-10, 0, 120, 40], "ink": [-5, 5, 80, 30]}]}
  })");
  std::vector<std::string> faults = languageFaults(english, language, "xx");
  auto has = [&](const std::string& what) {
    for (const auto& f : faults)
      if (f.find(what) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("lang/xx/images/a.png: missing")) << joined(faults);
  EXPECT_TRUE(has("lang/xx/images/b.png: 100x41, English 100x40")) << joined(faults);
  EXPECT_TRUE(has("lang/xx/images/c.png: ink [2,5,80,30] leaves its box")) << joined(faults);
  EXPECT_TRUE(has("lang/xx/images/d.png: ink [-5,5,80,30] leaves the picture")) << joined(faults);
  // The exact count also shows that no defect was reported twice and that icon.png was passed
  // over.
  EXPECT_EQ(faults.size(), 4u) << "a picture without words needs no copy; a whole text raises nothing" << joined(faults);
}

TEST(PictureWords, TheChecksCatchWordsOnAnIconAndAFamilyAtTwoSizes) {
  const std::string q = "lang/xx/images/levels/level1/", t = "lang/xx/images/levels/common/";
  json ui = json::parse(R"({
    ")" + q + R"(textScreenA.png": {"fit": [{"box": [0, 0, 600, 50], "ink": [10, 5, 300, 40], "size": 40, "lines": 1}]},
    ")" + q + R"(textScreenAQ2.png": {"fit": [{"box": [0, 0, 600, 50], "ink": [10, 5, 300, 40], "size": 40, "lines": 1}]},
    ")" + q + R"(textScreenAQ3.png": {"fit": [{"box": [0, 0, 600, 50], "ink": [10, 5, 300, 40], "size": 31.5, "lines": 1}]},
    ")" + q + R"(textNumberBefore.png": {"fit": [{"box": [0, 0, 600, 50], "ink": [10, 5, 300, 40], "size": 28, "lines": 2}]},
    ")" + q + R"(textNumberAfter.png": {"fit": [{"box": [0, 0, 600, 50], "ink": [10, 5, 300, 40]}]},
    ")" + t + R"(textGoodWork.png": {"fit": [{"box": [0, 0, 400, 60], "ink": [10, 5, 300, 40], "size": 50, "lines": 1}]},
    ")" + t + R"(textNeedsWork.png": {"fit": [{"box": [0, 0, 400, 60], "ink": [10, 5, 300, 40], "size": 50.004, "lines": 1}]}
  })");
  // The first family's reference is 40, which 31.5 misses; the two-line text at 28 is skipped and
  // the one without a size is a fault. The second family starts afresh at 50, and 50.004 is within
  // the tolerance. Family pictures absent from ui are ignored.
  std::vector<std::string> faults = familyFaults(ui, "xx");
  ASSERT_EQ(faults.size(), 2u) << "a broken line may be smaller; another family is its own" << joined(faults);
  EXPECT_NE(faults[0].find("textScreenAQ3.png: words at 31.5, " + q + "textScreenA.png at 40"), std::string::npos)
      << faults[0];
  EXPECT_NE(faults[1].find("textNumberAfter.png: records no size"), std::string::npos) << faults[1];

  // The gate's words between a padlock (x 40..118) and a key (x 554..653).
  json gate = json::parse(R"({"width": 684, "height": 697, "fit": [
    {"box": [100, 130, 484, 220], "ink": [118, 160, 436, 140], "clear_of": [[40, 177, 78, 106], [554, 213, 99, 79]]},
    {"box": [100, 130, 484, 220], "ink": [131, 160, 430, 140], "clear_of": [[40, 177, 78, 106], [554, 213, 99, 79]]},
    {"box": [100, 130, 484, 220], "ink": [110, 160, 300, 140], "clear_of": [[40, 177, 78, 106], [554, 213, 99, 79]]}]})");
  // fitFaults appends to the list, so the earlier faults must go first. The three inks span x 118
  // to 554, touching both neighbours, then 131 to 561, over the key, and 110 to 410, over the
  // padlock. All stay in their box and share some height with both neighbours, so only the
  // horizontal position decides.
  faults.clear();
  fitFaults("gate", gate, true, faults);
  ASSERT_EQ(faults.size(), 2u) << "touching is not running into" << joined(faults);
  EXPECT_NE(faults[0].find("ink [131,160,430,140] runs into [554,213,99,79]"), std::string::npos) << faults[0];
  EXPECT_NE(faults[1].find("ink [110,160,300,140] runs into [40,177,78,106]"), std::string::npos) << faults[1];
}

TEST(PictureWords, TheChecksCatchAPictureOlderThanItsWords) {
  json words = json::parse(R"({"voice": {"good_work": "Bien joué !"}, "labels": {"btnNext": "Suivant"}})");
  json ui = json::parse(R"({
    "lang/xx/images/now.png": {"words": true, "texts": {"voice/good_work": "Bien joué !", "labels/btnNext": "Suivant"}},
    "lang/xx/images/old.png": {"words": true, "texts": {"voice/good_work": "Bravo !"}},
    "lang/xx/images/gone.png": {"words": true, "texts": {"labels/btnLater": "Plus tard"}},
    "lang/xx/images/silent.png": {"words": true},
    "lang/xx/images/icon.png": {}
  })");
  std::vector<std::string> faults = staleFaults(ui, words);
  // The indices below rely on the JSON library keeping object keys sorted: gone, icon, now, old,
  // silent, whatever order the text above has. Renaming a picture can therefore move its fault.
  ASSERT_EQ(faults.size(), 3u) << joined(faults);
  EXPECT_NE(faults[0].find("gone.png: drawn from labels/btnLater"), std::string::npos) << faults[0];
  EXPECT_NE(faults[1].find("old.png: drawn from voice/good_work \"Bravo !\", now \"Bien joué !\""), std::string::npos)
      << faults[1];
  EXPECT_NE(faults[2].find("silent.png: does not record"), std::string::npos) << faults[2];
}
