/*
 * Prepares a line of UTF-8 text for drawing, in two independent parts. One rewrites ASCII digits
 * and their separators in another numbering system. The other splits the line into runs of one
 * direction, script and face, ordered from left to right on screen: it decodes to code points,
 * gives each a bidirectional class, settles the classes in successive passes, turns them into
 * levels and reorders the pieces cut from them. Text inside a run stays in reading order, and the
 * run's rtl flag carries its direction.
 */
#include "text_layout.hpp"

#include <algorithm>

namespace eng {

namespace {

// Bidirectional classes, as far as a single line without embeddings needs them.
enum class Bidi { L, R, EN, AN, ES, ET, CS, NSM, WS, ON };

bool inRange(char32_t c, char32_t a, char32_t b) { return c >= a && c <= b; }

bool arabicMark(char32_t c) {
  return inRange(c, 0x0610, 0x061A) || inRange(c, 0x064B, 0x065F) || c == 0x0670 || inRange(c, 0x06D6, 0x06DC) ||
         inRange(c, 0x06DF, 0x06E4) || inRange(c, 0x06E7, 0x06E8) || inRange(c, 0x06EA, 0x06ED) ||
         inRange(c, 0x08D3, 0x08FF);
}

// The order of the tests matters: Arabic marks, digits and the comma U+060C lie inside the wide
// 0x0590 to 0x08FF range that yields R, so they must be picked out first. Hebrew and Arabic
// letters share R, and whatever no test catches counts as L.
Bidi classOf(char32_t c) {
  if (c >= '0' && c <= '9') return Bidi::EN;
  if (c < 0x80) {
    if (c == ' ' || c == '\t') return Bidi::WS;
    if (c == '+' || c == '-') return Bidi::ES;
    if (c == '#' || c == '$' || c == '%') return Bidi::ET;
    if (c == ',' || c == '.' || c == '/' || c == ':') return Bidi::CS;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return Bidi::L;
    return Bidi::ON;
  }
  if (inRange(c, 0x0300, 0x036F) || arabicMark(c) || inRange(c, 0x0591, 0x05BD) || inRange(c, 0xFE00, 0xFE0F) ||
      inRange(c, 0xFE20, 0xFE2F) || c == 0x200C || c == 0x200D)
    return Bidi::NSM;
  if (inRange(c, 0x0660, 0x0669) || c == 0x066B || c == 0x066C || inRange(c, 0x0600, 0x0605)) return Bidi::AN;
  if (inRange(c, 0x06F0, 0x06F9)) return Bidi::EN;
  if (c == 0x060C) return Bidi::CS;
  if (c == 0x066A || c == 0x00B0 || c == 0x2030 || inRange(c, 0x20A0, 0x20CF) || c == 0x00A2 || c == 0x00A3 ||
      c == 0x00A5)
    return Bidi::ET;
  if (c == 0x2212) return Bidi::ES;
  if (c == 0x00A0) return Bidi::CS;
  if (inRange(c, 0x0590, 0x08FF) || inRange(c, 0xFB1D, 0xFDFF) || inRange(c, 0xFE70, 0xFEFF)) return Bidi::R;
  if (c == 0x3000 || inRange(c, 0x2000, 0x200A)) return Bidi::WS;
  if (inRange(c, 0x00A1, 0x00BF) || c == 0x00D7 || c == 0x00F7 || inRange(c, 0x2010, 0x205E) ||
      inRange(c, 0x2190, 0x2BFF) || inRange(c, 0x3001, 0x3003) || inRange(c, 0x3008, 0x3011) ||
      inRange(c, 0x3014, 0x301F) || inRange(c, 0xFF01, 0xFF0F) || inRange(c, 0xFF1A, 0xFF20) ||
      inRange(c, 0xFF3B, 0xFF40) || inRange(c, 0xFF5B, 0xFF65) || inRange(c, 0x1F000, 0x1FAFF) || c == 0xFFFD)
    return Bidi::ON;
  return Bidi::L;
}

// The script of a letter, or "" for a character of every script (digits, signs, spaces).
const char* scriptOf(char32_t c) {
  if (c < 0x80) return ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) ? "Latn" : "";
  if (inRange(c, 0x0660, 0x0669) || c == 0x060C || c == 0x061B || c == 0x061F || c == 0x066A || c == 0x066B ||
      c == 0x066C || c == 0x06D4)
    return "Arab";
  // Marks other than the Arabic ones, Hebrew points included, count as common, so that they do not
  // cut a piece away from the letter they stand on.
  if (classOf(c) == Bidi::NSM && !arabicMark(c)) return "";
  if (inRange(c, 0x00C0, 0x024F) || inRange(c, 0x1E00, 0x1EFF)) return "Latn";
  if (inRange(c, 0x0370, 0x03FF)) return "Grek";
  if (inRange(c, 0x0400, 0x052F)) return "Cyrl";
  if (inRange(c, 0x0590, 0x05FF) || inRange(c, 0xFB1D, 0xFB4F)) return "Hebr";
  if (inRange(c, 0x0600, 0x06FF) || inRange(c, 0x0750, 0x077F) || inRange(c, 0x08A0, 0x08FF) ||
      inRange(c, 0xFB50, 0xFDFF) || inRange(c, 0xFE70, 0xFEFF))
    return "Arab";
  if (inRange(c, 0x0900, 0x097F) || inRange(c, 0xA8E0, 0xA8FF)) return "Deva";
  if (inRange(c, 0x3040, 0x309F)) return "Hira";
  if (inRange(c, 0x30A0, 0x30FF)) return "Kana";
  if (inRange(c, 0x3400, 0x4DBF) || inRange(c, 0x4E00, 0x9FFF) || inRange(c, 0xF900, 0xFAFF) ||
      inRange(c, 0x20000, 0x2FFFF))
    return "Hani";
  if (inRange(c, 0xAC00, 0xD7AF)) return "Hang";
  return "";
}

bool numberClass(Bidi b) { return b == Bidi::EN || b == Bidi::AN; }
bool asciiLetter(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

struct System {
  const char* name;
  char32_t zero;   // the digits are zero..zero+9, unless listed
  const char32_t* list;
  char32_t decimal;  // 0: keeps "."
  char32_t group;    // between thousands; 0: keeps ","
};

// These digits are not consecutive code points, so they need a list indexed by the digit's value.
constexpr char32_t kHanidec[10] = {0x3007, 0x4E00, 0x4E8C, 0x4E09, 0x56DB, 0x4E94, 0x516D, 0x4E03, 0x516B, 0x4E5D};
constexpr System kSystems[] = {
    {"arab", 0x0660, nullptr, 0x066B, 0x066C}, {"arabext", 0x06F0, nullptr, 0x066B, 0x066C},
    {"deva", 0x0966, nullptr, 0, 0},           {"beng", 0x09E6, nullptr, 0, 0},
    {"thai", 0x0E50, nullptr, 0, 0},           {"fullwide", 0xFF10, nullptr, 0, 0},
    {"hanidec", 0, kHanidec, 0, 0},
};

const System* systemNamed(const std::string& name) {
  for (const auto& s : kSystems)
    if (name == s.name) return &s;
  return nullptr;
}

}  // namespace

// Malformed input never fails the call: each broken sequence becomes one U+FFFD and decoding goes
// on behind it.
std::u32string decodeUtf8(const std::string& text) {
  std::u32string out;
  out.reserve(text.size());
  size_t i = 0, n = text.size();
  while (i < n) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the length, and 0 marks a byte that cannot start a character.
    // E2 82 AC has length 3 and builds 0x2, 0x82, then 0x20AC.
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = len > 0 && i + len <= n;
    for (int k = 1; ok && k < len; ++k) {
      unsigned char f = static_cast<unsigned char>(text[i + k]);
      ok = (f & 0xC0) == 0x80;
      c = (c << 6) | (f & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are broken too.
    if (ok && ((len == 2 && c < 0x80) || (len == 3 && c < 0x800) || (len == 4 && c < 0x10000) || c > 0x10FFFF ||
               inRange(c, 0xD800, 0xDFFF)))
      ok = false;
    // Only the first byte and the continuation bytes behind it are dropped, so E2 82 41 gives
    // U+FFFD and then "A" instead of swallowing the letter.
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      while (i < n && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
      continue;
    }
    out.push_back(c);
    i += len;
  }
  return out;
}

// Six bits go into each continuation byte and the rest into the lead byte: U+0660 becomes D9 A0.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The result holds ten strings indexed by digit value, or nothing when the system's name is
// unknown.
std::vector<std::string> digitsOf(const std::string& system) {
  const System* s = systemNamed(system);
  if (!s) return {};
  std::vector<std::string> out(10);
  for (int d = 0; d < 10; ++d) appendUtf8(out[d], s->list ? s->list[d] : s->zero + static_cast<char32_t>(d));
  return out;
}

// Text comes back byte for byte when the system is unknown or there is no ASCII digit to replace.
// Otherwise it passes through decodeUtf8, so broken bytes come out as U+FFFD.
std::string localDigits(const std::string& text, const std::string& system) {
  const System* s = systemNamed(system);
  if (!s) return text;
  bool anyDigit = false;
  for (char c : text) anyDigit = anyDigit || (c >= '0' && c <= '9');
  if (!anyDigit) return text;
  std::u32string in = decodeUtf8(text);
  std::string out;
  out.reserve(text.size() * 2);
  size_t i = 0;
  while (i < in.size()) {
    // One word at a time: what stands between spaces.
    size_t end = i;
    while (end < in.size() && in[end] != ' ' && in[end] != 0x00A0 && in[end] != '\t') ++end;
    // One ASCII letter, slash, backslash, "@" or "_" keeps the whole word as it is, so "v1.2" and
    // "3/4" hold on to their digits and points.
    bool literal = false;
    for (size_t k = i; k < end && !literal; ++k)
      literal = asciiLetter(in[k]) || in[k] == '/' || in[k] == '\\' || in[k] == '@' || in[k] == '_';
    for (size_t k = i; k < end; ++k) {
      char32_t c = in[k];
      // Separators change only between two ASCII digits of the same word, and the neighbours are
      // read from the untouched input. With "arab", "1.5" becomes U+0661 U+066B U+0665, while the
      // point of "5." stays.
      if (!literal && c >= '0' && c <= '9') {
        appendUtf8(out, s->list ? s->list[c - '0'] : s->zero + (c - '0'));
      } else if (!literal && (c == '.' || c == ',') && (c == '.' ? s->decimal : s->group) && k > i && k + 1 < end &&
                 in[k - 1] >= '0' && in[k - 1] <= '9' && in[k + 1] >= '0' && in[k + 1] <= '9') {
        appendUtf8(out, c == '.' ? s->decimal : s->group);  // "2,400" as "٢٬٤٠٠"
      } else {
        appendUtf8(out, c);
      }
    }
    for (; end < in.size() && (in[end] == ' ' || in[end] == 0x00A0 || in[end] == '\t'); ++end) appendUtf8(out, in[end]);
    i = end;
  }
  return out;
}

std::vector<TextRun> visualRuns(const std::string& text, bool rtlLine, const FaceOf& faceOf) {
  std::u32string cs = decodeUtf8(text);
  const size_t n = cs.size();
  if (n == 0) return {};
  const Bidi base = rtlLine ? Bidi::R : Bidi::L;
  // The passes below rewrite these classes in place, each relying on what the earlier ones left,
  // so their order must be kept.
  std::vector<Bidi> t(n);
  for (size_t i = 0; i < n; ++i) t[i] = classOf(cs[i]);
  // W1: a mark takes the class of what it stands on.
  for (size_t i = 0; i < n; ++i)
    if (t[i] == Bidi::NSM) t[i] = i == 0 ? Bidi::ON : t[i - 1];
  // W2: a European number after an Arabic letter is an Arabic one (it cannot stand in for L).
  {
    Bidi strong = base;
    for (size_t i = 0; i < n; ++i) {
      if (t[i] == Bidi::L || t[i] == Bidi::R) strong = t[i];
      else if (t[i] == Bidi::EN && strong == Bidi::R && cs[i] < 0x80) t[i] = Bidi::AN;
    }
  }
  // W4: one separator between two numbers of a kind joins them ("3.5", "1,000").
  for (size_t i = 1; i + 1 < n; ++i) {
    // A sign such as "-" joins European numbers only, a comma or point either kind if both sides
    // match. In "3,,5" neither comma has a number on both sides, so both fall through to neutral.
    if (t[i] == Bidi::ES && t[i - 1] == Bidi::EN && t[i + 1] == Bidi::EN) t[i] = Bidi::EN;
    else if (t[i] == Bidi::CS && numberClass(t[i - 1]) && t[i + 1] == t[i - 1]) t[i] = t[i - 1];
  }
  // W5: terminators next to a European number ("59 %" keeps its sign with the number only when touching).
  for (size_t i = 0; i < n; ++i) {
    if (t[i] != Bidi::ET) continue;
    size_t j = i;
    while (j < n && t[j] == Bidi::ET) ++j;
    // The whole row of terminators is judged at once, so both signs of "$$5" join the number.
    bool touches = (i > 0 && t[i - 1] == Bidi::EN) || (j < n && t[j] == Bidi::EN);
    for (size_t k = i; k < j; ++k) t[k] = touches ? Bidi::EN : Bidi::ON;
    i = j - 1;
  }
  // W6: the separators left are neutral.
  for (auto& b : t)
    if (b == Bidi::ES || b == Bidi::CS || b == Bidi::ET) b = Bidi::ON;
  // W7: a European number in a left-to-right stretch is just left to right.
  {
    // Starting from the line's direction makes a number before the first letter of a left-to-right
    // line plain L.
    Bidi strong = base;
    for (size_t i = 0; i < n; ++i) {
      if (t[i] == Bidi::L || t[i] == Bidi::R) strong = t[i];
      else if (t[i] == Bidi::EN && strong == Bidi::L) t[i] = Bidi::L;
    }
  }
  // N1, N2: neutrals between two of one direction take it (numbers count as right to left),
  // others the line's.
  auto dirOf = [](Bidi b) { return b == Bidi::L ? Bidi::L : Bidi::R; };
  for (size_t i = 0; i < n; ++i) {
    if (t[i] != Bidi::WS && t[i] != Bidi::ON) continue;
    size_t j = i;
    while (j < n && (t[j] == Bidi::WS || t[j] == Bidi::ON)) ++j;
    // The line's ends count as its own direction. A space between an Arabic word and a number thus
    // becomes R, while one between a Latin and an Arabic word takes the line's.
    Bidi before = i == 0 ? base : dirOf(t[i - 1]);
    Bidi after = j == n ? base : dirOf(t[j]);
    Bidi d = before == after ? before : base;
    for (size_t k = i; k < j; ++k) t[k] = d;
    i = j - 1;
  }
  // I1, I2: levels.
  std::vector<int> level(n);
  // Even levels read left to right and odd ones right to left. Numbers get 2 among right-to-left
  // text, so their digits keep their order while the pieces around them are turned.
  for (size_t i = 0; i < n; ++i) {
    if (!rtlLine) level[i] = t[i] == Bidi::R ? 1 : numberClass(t[i]) ? 2 : 0;
    else level[i] = t[i] == Bidi::R ? 1 : 2;
  }
  // L1: spaces at the end of the line stand at the line's own level.
  for (size_t i = n; i-- > 0;) {
    // The class is worked out afresh because the neutral pass has already overwritten WS in the
    // array.
    if (classOf(cs[i]) != Bidi::WS) break;
    level[i] = rtlLine ? 1 : 0;
  }

  // Pieces of one level, script and face, in reading order.
  struct Piece {
    size_t from, to;
    int level;
    std::string script;
    int face;
  };
  std::vector<Piece> pieces;
  int face = 0;
  for (size_t i = 0; i < n; ++i) {
    const char* sc = scriptOf(cs[i]);
    bool common = *sc == 0;
    // Common characters and marks are asked about with the previous character's face, others with
    // 0. Without a faceOf everything gets face 0.
    int f = faceOf ? faceOf(cs[i], common || classOf(cs[i]) == Bidi::NSM ? face : 0) : 0;
    bool joins = !pieces.empty() && pieces.back().level == level[i] && pieces.back().face == f &&
                 (common || pieces.back().script.empty() || pieces.back().script == sc);
    if (joins) {
      pieces.back().to = i + 1;
      // A piece opened by common characters takes the first real script that joins it: "12 abc" in
      // a left-to-right line is one "Latn" piece if the face stays the same.
      if (pieces.back().script.empty()) pieces.back().script = sc;
    } else {
      pieces.push_back({i, i + 1, level[i], sc, f});
    }
    face = f;
  }
  // L2: from the highest level down to the lowest odd one, reverse every stretch at or above it.
  int maxLevel = 0, minLevel = 99;
  for (const auto& p : pieces) {
    maxLevel = std::max(maxLevel, p.level);
    minLevel = std::min(minLevel, p.level);
  }
  // With no odd level below the highest one the loop does not run, so a purely left-to-right line
  // keeps its order.
  const int lowestOdd = minLevel % 2 ? minLevel : minLevel + 1;
  // Whole pieces are turned, not their characters. Levels 0 1 2 1 0 for a B 12 C d stay put at
  // level 2, then level 1 reverses the middle three into a C 12 B d.
  for (int lv = maxLevel; lv >= lowestOdd; --lv) {
    for (size_t i = 0; i < pieces.size();) {
      if (pieces[i].level < lv) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < pieces.size() && pieces[j].level >= lv) ++j;
      std::reverse(pieces.begin() + static_cast<long>(i), pieces.begin() + static_cast<long>(j));
      i = j;
    }
  }
  std::vector<TextRun> out;
  out.reserve(pieces.size());
  for (const auto& p : pieces) {
    TextRun r;
    for (size_t k = p.from; k < p.to; ++k) appendUtf8(r.text, cs[k]);
    r.rtl = p.level % 2 == 1;
    // "Zyyy" is the standard code for common script, used when no character of the piece named
    // one.
    r.script = p.script.empty() ? "Zyyy" : p.script;
    r.face = p.face;
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace eng
