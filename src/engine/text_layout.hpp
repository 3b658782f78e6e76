#pragma once
// How a line of text is laid out before its glyphs are shaped: its numbers in the language's
// digits, and its pieces in the order they stand from left to right.
//
// A line is cut into runs that are each shaped on their own: one direction (Arabic letters
// right to left, Latin letters and numbers left to right, inside an Arabic line too), one
// script (HarfBuzz shapes Devanagari and Arabic by their own rules) and one face (a letter
// the game's face lacks comes from the next face of the chain). The direction follows the
// bidirectional algorithm of Unicode (UAX #9) for a single line without embeddings, with the
// character classes of the scripts the game writes.
#include <functional>
#include <string>
#include <vector>

namespace eng {

// The ten digits (UTF-8) of a CLDR numbering system ("arab": ٠ to ٩, "deva", "arabext",
// "beng", "thai", "fullwide", "hanidec"); empty for "latn" and for a system it does not know.
std::vector<std::string> digitsOf(const std::string& system);

// text with its numbers in the digits of system: each ASCII digit, and a "." or "," between
// two of them becomes the system's decimal mark or thousands separator where it has one. A number inside a word that holds
// ASCII letters or / \ @ _ (a file name, an address, "CSV2") keeps its ASCII digits.
std::string localDigits(const std::string& text, const std::string& system);

// Which way a line reads: the language's way, or one fixed (a sum in a language whose
// textbooks write sums another way than its words).
enum class TextDirection { Language, LeftToRight, RightToLeft };

struct TextRun {
  std::string text;    // in reading order (a right-to-left run is reversed by its shaping)
  bool rtl = false;
  std::string script;  // ISO 15924: "Latn", "Arab", "Deva", "Hani", ... "Zyyy" for digits and signs
  int face = 0;        // which face of the chain draws it
};

// Which face of a chain draws a character: preferred when that face has it (a space or a mark
// stays with the letters before it), else the first that has it; 0 when none has it.
using FaceOf = std::function<int(char32_t c, int preferred)>;

// text cut into runs, in the order they are drawn from left to right. rtlLine: the line is
// Arabic (its neutral signs and the order of its pieces follow right to left).
std::vector<TextRun> visualRuns(const std::string& text, bool rtlLine, const FaceOf& faceOf = nullptr);

// The code points of UTF-8 text; a broken sequence reads as U+FFFD.
std::u32string decodeUtf8(const std::string& text);
void appendUtf8(std::string& out, char32_t c);

}  // namespace eng
