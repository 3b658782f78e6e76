#pragma once
// What the pages of the grown-ups' corner draw with: its inks, labels that stay readable on
// every device (13 points at least, on more lines where need be), boxes, buttons, the shares
// as the language writes them, and the switches of the settings page (also keys).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display.hpp"
#include "engine/engine.hpp"
#include "engine/locale.hpp"
#include "modules/scenery/uiButtons.hpp"

namespace tf::corner {

struct Ink {
  float r, g, b;
};

inline const Ink kBrown{96 / 255.0f, 58 / 255.0f, 32 / 255.0f};

// Every ink reads at 4.5:1 or better on the panel's cream, its tinted rows included.
inline const Ink kSoft{94 / 255.0f, 66 / 255.0f, 46 / 255.0f};

inline const Ink kBlue{0 / 255.0f, 110 / 255.0f, 170 / 255.0f};

inline const Ink kDeepBlue{0 / 255.0f, 84 / 255.0f, 140 / 255.0f};  // on the tabs' yellow highlight

inline std::shared_ptr<eng::Text> label(const eng::GroupPtr& parent, const std::string& text, double x, double y,
                                 double size, const Ink& ink = kBrown, const char* font = "Gothm") {
  auto t = eng::newText(parent, text, 0, 0, font, size);
  t->setAnchor(0, 0.5);
  t->x = x;
  t->y = y;
  t->setFillColor(ink.r, ink.g, ink.b);
  return t;
}

// A finger's 44 points and a readable 13 points on this device, in content units: on a phone
// a unit is half a point or less, so rows stand further apart and texts grow.
inline double finger() { return std::max(44.0, eng::engine().input().minHitSize); }

inline double ts(double size) { return std::max(size, std::ceil(finger() * 13 / 44)); }

// The distance from one control to the next: the design's, or a finger's where that is more.
inline double pitch(double design) { return std::max(design, std::ceil(finger())); }

// A text wider than `room` shrinks to it.
inline void fitWidth(eng::Text& t, double room) {
  if (t.width() > room) t.xScale = t.yScale = room / t.width();
}

// 13 points on this device in content units: as small as a text of the corner gets.
inline double minText() { return std::ceil(finger() * 13 / 44); }

// Whether `text` at `size` fits `room` whole, or shrunk to it at 13 points or more.
inline bool fitsReadably(const std::string& text, const char* font, double size, double room) {
  const double w = eng::measureTextWidth(text, font, size);
  return w <= room || size * room / w >= minText();
}

// `text` in lines that fit `room` at `size`, broken between words; a word too long for the
// room alone (a folder's name) is broken between its letters.
inline std::vector<std::string> wrapped(const std::string& text, const char* font, double size, double room) {
  auto fits = [&](const std::string& t) { return eng::measureTextWidth(t, font, size) <= room; };
  std::vector<std::string> lines;
  std::string line;
  size_t from = 0;
  while (from < text.size()) {
    size_t space = text.find(' ', from);
    std::string word = text.substr(from, space == std::string::npos ? std::string::npos : space - from);
    from = space == std::string::npos ? text.size() : space + 1;
    std::string joined = line.empty() ? word : line + " " + word;
    if (fits(joined)) {
      line = joined;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    line.clear();
    while (!word.empty() && !fits(word)) {
      size_t cut = 0;
      for (size_t at = 0; at < word.size();) {
        size_t next = at + 1;
        while (next < word.size() && (static_cast<unsigned char>(word[next]) & 0xC0) == 0x80) ++next;  // one UTF-8 letter
        if (cut > 0 && !fits(word.substr(0, next))) break;
        cut = at = next;
      }
      if (cut >= word.size()) break;
      lines.push_back(word.substr(0, cut));
      word = word.substr(cut);
    }
    line = word;
  }
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

// A text in `room`: on one line where it fits readably (shrunk a little if need be), else on
// as many lines as it needs, `lineGap` apart; the first line's middle at `y`. Returns how
// many lines it took.
inline size_t linesFor(const std::string& text, const char* font, double size, double room) {
  return fitsReadably(text, font, size, room) ? 1 : wrapped(text, font, size, room).size();
}

inline size_t labelIn(const eng::GroupPtr& parent, const std::string& text, double x, double y, double size, double room,
               double lineGap, const Ink& ink = kBrown, const char* font = "Gothm") {
  if (fitsReadably(text, font, size, room)) {
    fitWidth(*label(parent, text, x, y, size, ink, font), room);
    return 1;
  }
  auto lines = wrapped(text, font, size, room);
  for (size_t i = 0; i < lines.size(); ++i)
    fitWidth(*label(parent, lines[i], x, y + lineGap * static_cast<double>(i), size, ink, font), room);
  return lines.size();
}

inline std::shared_ptr<eng::Rect> box(const eng::GroupPtr& parent, double x, double y, double w, double h, float r, float g,
                               float b, float a = 1) {
  auto rect = eng::newRect(parent, 0, 0, w, h);
  rect->setAnchor(0, 0);
  rect->x = x;
  rect->y = y;
  rect->setFillColor(r, g, b, a);
  return rect;
}

inline ImageButtonPtr button(const eng::GroupPtr& parent, const std::string& key, double x, double y,
                      std::function<void()> fn) {
  auto b = uiButtons().get(key, std::move(fn));
  parent->insert(b);
  b->x = x;
  b->y = y;
  return b;
}

// Shares and times as the language writes them: "59 %" or "%59", "23,5".
inline std::string percent(double share) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.0f", share * 100);
  return eng::tr("number.percent", {{"n", buf}});
}

struct SettingRow {
  const char* name;
  const char* title;   // keys of the words table
  const char* detail;
  const char* key;
};

inline const SettingRow kSettings[] = {
    {"relaxed", "corner.relaxed", "corner.relaxedNote", "r"},
    {"readAll", "corner.readAll", "corner.readAllNote", "a"},
    {"nearChoices", "corner.nearChoices", "corner.nearChoicesNote", "h"},
    {"practise", "corner.practise", "corner.practiseNote", "p"},
    {"hints", "corner.hints", "corner.hintsNote", "t"},
    {"listenFirst", "corner.listenFirst", "corner.listenFirstNote", "f"},
};

}  // namespace tf::corner
