// A line's pieces in drawing order, and numbers in a language's digits: what the renderer
// shapes and draws before any glyph is made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text_layout.hpp"

namespace {

// The runs as "text>" (left to right) and "text<" (right to left), from left to right.
std::string shown(const std::vector<eng::TextRun>& runs) {
  std::string out;
  for (const auto& r : runs) out += "[" + r.text + (r.rtl ? "<" : ">") + r.script + "]";
  return out;
}

struct RunCase {
  const char* text;
  bool rtlLine;
  const char* want;
};

TEST(TextRuns, PiecesStandInTheOrderAReaderOfTheLineExpects) {
  const RunCase cases[] = {
      {"Level 3", false, "[Level 3>Latn]"},
      {"", false, ""},
      // An Arabic sum reads from the right: the first number stands at the right end.
      {"٣ + ٢ = ؟", true, "[ = ؟<Arab][٢>Arab][ + <Zyyy][٣>Arab]"},
      {"3 + 2 = ?", true, "[ = ?<Zyyy][2>Zyyy][ + <Zyyy][3>Zyyy]"},
      // The same sum in a left-to-right language keeps its order.
      {"3 + 2 = ?", false, "[3 + 2 = ?>Zyyy]"},
      // Words and a number inside Arabic: the words from the right, the number's digits left to right.
      {"المستوى 12", true, "[12>Zyyy][المستوى <Arab]"},
      {"المستوى ١٢", true, "[١٢>Arab][المستوى <Arab]"},
      // A Latin name inside an Arabic sentence keeps its letters' order, the sentence its own.
      {"أحسنت يا Sam!", true, "[!<Zyyy][Sam>Latn][أحسنت يا <Arab]"},
      {"Sam Lee", true, "[Sam Lee>Latn]"},
      // An Arabic word in a left-to-right line.
      {"Hi سلام you", false, "[Hi >Latn][سلام<Arab][ you>Latn]"},
      // A decimal and a share stay whole numbers.
      {"23.5 %", true, "[ %<Zyyy][23.5>Zyyy]"},
      {"59%", false, "[59%>Zyyy]"},
      // Hindi and Latin are shaped by their own rules: each its own run.
      {"स्तर 3 Level", false, "[स्तर 3 >Deva][Level>Latn]"},
      {"数一数 5", false, "[数一数 5>Hani]"},
      // A space at the end of a left-to-right line inside Arabic stays at the line's end (the left).
      {"سلام Sam ", true, "[ <Zyyy][Sam>Latn][سلام <Arab]"},
      // Marks stay on the letter they stand on.
      {"مَرْحَبًا", true, "[مَرْحَبًا<Arab]"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shown(eng::visualRuns(c.text, c.rtlLine)), c.want) << c.text << (c.rtlLine ? " (rtl)" : "");
}

TEST(TextRuns, ALetterTheFaceLacksComesFromTheNextFaceWithoutSplittingWhatItHas) {
  // Face 0 draws Arabic and the signs, face 1 Latin letters.
  auto faceOf = [](char32_t c, int preferred) {
    bool latin = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (latin) return 1;
    return preferred;  // both faces draw digits, spaces and signs
  };
  auto runs = eng::visualRuns("Ann Lee وسام", true, faceOf);
  ASSERT_EQ(runs.size(), 3u) << shown(runs);
  EXPECT_EQ(runs[0].text, "وسام");
  EXPECT_EQ(runs[0].face, 0);
  EXPECT_EQ(runs[1].text, " ");  // the space stays with the face before it
  EXPECT_EQ(runs[1].face, 1);
  EXPECT_EQ(runs[2].text, "Ann Lee");
  EXPECT_EQ(runs[2].face, 1);
  EXPECT_FALSE(runs[2].rtl);
}

TEST(LocalDigits, NumbersTakeTheLanguagesDigitsFileNamesAndAddressesKeepTheirs) {
  struct Case {
    const char* text;
    const char* system;
    const char* want;
  };
  const Case cases[] = {
      {"3 + 12 = 15", "arab", "٣ + ١٢ = ١٥"},
      {"23.5", "arab", "٢٣٫٥"},
      {"2,400 28, 40", "arab", "٢٬٤٠٠ ٢٨, ٤٠"},  // a thousands' comma, not one between numbers
      {"2,400", "deva", "२,४००"},
      {"Level 7", "arab", "Level ٧"},
      {"CSV2 3", "arab", "CSV2 ٣"},  // a word with Latin letters keeps its digits
      {"المستوى 7", "arab", "المستوى ٧"},
      {"/home/ann/scores-2026.csv", "arab", "/home/ann/scores-2026.csv"},
      {"ann@example.org 2", "arab", "ann@example.org ٢"},
      {"१२", "arab", "१२"},
      {"12 7", "deva", "१२ ७"},
      {"10", "hanidec", "一〇"},
      {"12", "latn", "12"},
      {"12", "nonsense", "12"},
      {"\xff" "1", "arab", "\xef\xbf\xbd" "١"},  // a broken byte reads as the replacement sign
  };
  for (const auto& c : cases) EXPECT_EQ(eng::localDigits(c.text, c.system), c.want) << c.text << " " << c.system;
  EXPECT_EQ(eng::digitsOf("arab").at(9), "٩");
  EXPECT_TRUE(eng::digitsOf("latn").empty());
}

}  // namespace
