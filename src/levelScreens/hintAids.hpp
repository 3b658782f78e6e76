#pragma once
// Hints after a wrong tap (the grown-ups' "hints" setting): the question stays, and a small
// picture beside it shows a way to the answer without giving it away: a pair of ten-frames
// with counters for sums and differences within 20, a straight number line with the jumps
// for larger numbers (marked in tens), the counted pictures grouped again on the counting
// screen, and the row of steps on the fill-in screens. A short spoken line goes with it.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/display.hpp"
#include "levelScreens/questionRules.hpp"
#include "libs/colorUtils.hpp"

namespace tf::hints {

enum class Kind { TenFrame, NumberLine, Count, Sequence };
// As the trace names it: "tenFrame", "numberLine", "count", "sequence".
const char* kindName(Kind k);

// Whether a wrong tap of a level's question keeps the question for a hint: the player's
// setting is on. (The practice round has its own way with a wrong tap.)
bool keepQuestion();

struct Hop {
  int from = 0, to = 0;
};

// What the picture shows and what is said, worked out from the question alone.
struct Plan {
  Kind kind = Kind::TenFrame;
  // Ten-frames: counters in groups, in order; a '-' group crosses out that many of the
  // counters still standing (from the last one back).
  std::vector<std::pair<int, char>> groups;
  // Number line: lo..hi, each unit marked (short lines) or tens only; the hops drawn, the
  // start marked with its number, the landing marked "?".
  int lo = 0, hi = 0;
  bool units = false;
  std::vector<Hop> hops;
  int start = 0, landing = 0;
  // Sequence: its numbers (nothing where "?" stands) and the step written between two.
  std::vector<std::optional<int>> nodes;
  std::vector<std::string> steps;
  // Counting: how many pictures, grouped in fives, each full row of ten marked.
  int count = 0;
  // Said: a clip of the words table's "voice", then a number when there is one.
  std::string voice;
  std::optional<int> number;
};

// The plan for a question of the screen `screenName` ("level3ScreenA").
Plan plan(const std::string& screenName, const rules::DrawnQuestion& q);

// The level's colour (the colour of its question texts).
Rgb levelColour(int level);

// The picture of a plan that is not drawn over the question itself (all but Count): a
// panel with its top-left corner at (0, 0). `tall` stacks the two ten-frames instead of
// setting them side by side.
eng::GroupPtr drawAid(const Plan& p, int level, bool tall = false);
// Its size as drawn (the panel without the rim's spill).
struct Size {
  double w = 0, h = 0;
};
Size aidSize(const Plan& p, bool tall = false);

// Where a picture of size w x h goes beside `question` (content bounds of what shows the
// question): below it, else to its side, else above it, inside the screen below `top` and
// above `bottom` (the fruits); as large as there is room for, up to maxScale.
// Content coordinates.
struct Place {
  double x = 0, y = 0, scale = 1;
};
Place placeAid(const eng::DisplayObject::Box& question, double w, double h, double contentWidth, double top,
               double bottom, double maxScale = 1);

// A disc of diameter d centred at (cx, cy), drawn with the game's fallback face, in `fill`
// with a rim of `rim` units in `rimColour` (0: none).
std::shared_ptr<eng::Text> disc(const eng::GroupPtr& parent, double cx, double cy, double d, eng::Color fill,
                                double rim = 0, eng::Color rimColour = {});

// A box with round corners of radius r, filled with c.
void roundedBox(const eng::GroupPtr& g, double x, double y, double w, double h, double r, eng::Color c);

}  // namespace tf::hints
