#include "levelScreens/hintAids.hpp"

#include <algorithm>
#include <cmath>

#include "data/levelsData.hpp"
#include "engine/engine.hpp"
#include "levelScreens/screenRows.hpp"
#include "libs/grownups.hpp"

namespace tf::hints {

namespace {

using rules::DrawnQuestion;
}  // namespace

void roundedBox(const eng::GroupPtr& g, double x, double y, double w, double h, double r, eng::Color c);

namespace {

constexpr double kPad = 12;        // inside the panel
constexpr double kPanelRim = 3;    // the panel's darker rim
constexpr double kCell = 30;       // a ten-frame's cell
constexpr double kFrameGap = 14;   // between the two frames
constexpr double kLineWidth = 560; // the number line's longest length
constexpr double kLineHeight = 92;
constexpr double kUnit = 46;       // a marked unit, where each one is marked
constexpr double kNode = 48;       // height of a number's box in a sequence
constexpr double kStep = 66;       // room for the step between two boxes
constexpr double kDigits = 19;     // width of a digit at the sequence's size
// The glyph of a full disc in the fallback face: its diameter and where its centre sits,
// in font sizes (DejaVu Sans Bold's U+25CF).
constexpr double kDiscPerSize = 0.763, kDiscDrop = 0.087;
const char* const kDiscGlyph = "\xE2\x97\x8F";
const char* const kNumbers = "Chalkboard";

eng::Color colour(const Rgb& c, double k = 1) {
  return {static_cast<float>(std::clamp(c[0] * k / 255.0, 0.0, 1.0)),
          static_cast<float>(std::clamp(c[1] * k / 255.0, 0.0, 1.0)),
          static_cast<float>(std::clamp(c[2] * k / 255.0, 0.0, 1.0)), 1};
}
eng::Color darker(const Rgb& c) { return colour(c, 0.55); }

const eng::Color kPanel{1.0f, 0.985f, 0.93f, 1};
const eng::Color kBrown{0.42f, 0.27f, 0.13f, 1};
const eng::Color kGrey{0.62f, 0.62f, 0.62f, 1};

// A second colour for what is added, warm beside a cool level colour and cool beside a warm one.
Rgb addedColour(int level) {
  Rgb c = levelColour(level);
  bool warm = c[0] > c[2];
  return warm ? Rgb{0, 164, 226} : Rgb{246, 146, 30};
}
Rgb thirdColour() { return {205, 74, 151}; }

std::shared_ptr<eng::Rect> rect(const eng::GroupPtr& g, double x, double y, double w, double h, eng::Color c) {
  auto r = eng::newRect(g, x, y, w, h);
  r->setAnchor(0, 0);
  r->x = x;
  r->y = y;
  r->fill = c;
  return r;
}

void panel(const eng::GroupPtr& g, double w, double h, const Rgb& tone) {
  roundedBox(g, -kPanelRim, -kPanelRim, w + 2 * kPanelRim, h + 2 * kPanelRim, 20 + kPanelRim, darker(tone));
  roundedBox(g, 0, 0, w, h, 20, kPanel);
}

std::shared_ptr<eng::Text> number(const eng::GroupPtr& g, const std::string& text, double cx, double cy,
                                  double size, eng::Color fill, eng::Color rim, double rimWidth = 2.5) {
  auto t = eng::newText(g, text, 0, 0, kNumbers, size);
  t->setAnchor(0.5, 0.5);
  t->x = cx;
  t->y = cy;
  t->color = fill;
  if (rimWidth > 0) t->setOutline(rimWidth, rim);
  return t;
}

// A straight stroke from (x1, y1) to (x2, y2).
void stroke(const eng::GroupPtr& g, double x1, double y1, double x2, double y2, double width, eng::Color c) {
  double len = std::hypot(x2 - x1, y2 - y1);
  auto r = eng::newRect(g, 0, 0, len + width * 0.6, width);
  r->setAnchor(0.5, 0.5);
  r->x = (x1 + x2) / 2;
  r->y = (y1 + y2) / 2;
  r->rotation = std::atan2(y2 - y1, x2 - x1) * 180 / M_PI;
  r->fill = c;
}

// A hop over the line from x1 to x2, its top `rise` above y (below for a negative rise),
// with an arrow head at x2.
void hop(const eng::GroupPtr& g, double x1, double x2, double y, double rise, eng::Color c) {
  const int n = 14;
  double px = x1, py = y;
  for (int i = 1; i <= n; ++i) {
    double t = static_cast<double>(i) / n;
    double x = x1 + (x2 - x1) * t, yy = y - rise * std::sin(t * M_PI);
    stroke(g, px, py, x, yy, 3.5, c);
    px = x;
    py = yy;
  }
  double dir = x2 > x1 ? -1 : 1;  // the head's wings point back along the hop
  double up = rise >= 0 ? -1 : 1;   // and towards the arc's side of the line
  double head = std::min(9.0, std::abs(x2 - x1) * 0.35 + 4);
  stroke(g, x2, y, x2 + dir * head * 0.55, y + up * head, 3.5, c);
  stroke(g, x2, y, x2 + dir * head * 1.1, y + up * head * 0.15, 3.5, c);
}

std::vector<int> partials(const DrawnQuestion& q) {
  std::vector<int> out;
  if (q.operands.empty()) return out;
  int v = q.operands[0];
  out.push_back(v);
  for (size_t i = 1; i < q.operands.size() && i - 1 < q.ops.size(); ++i) {
    v += q.ops[i - 1] == '-' ? -q.operands[i] : q.operands[i];
    out.push_back(v);
  }
  return out;
}

// Count on (or back) from `from` by `by`: hops of ten first, then the ones, one hop each
// when each unit is marked, one hop for all of them otherwise.
void addHops(std::vector<Hop>& hops, int from, int by, bool units) {
  int sign = by < 0 ? -1 : 1, left = std::abs(by), at = from;
  while (left >= 10) {
    hops.push_back({at, at + sign * 10});
    at += sign * 10;
    left -= 10;
  }
  if (left == 0) return;
  if (units) {
    for (; left > 0; --left, at += sign) hops.push_back({at, at + sign});
  } else {
    hops.push_back({at, at + sign * left});
  }
}

// The same sum with what is added before what is taken away, when the written order would
// pass below zero on its way (4-7+4 is shown as 4+4-7).
DrawnQuestion aboveZero(const DrawnQuestion& q) {
  std::vector<int> ps = partials(q);
  if (std::all_of(ps.begin(), ps.end(), [](int v) { return v >= 0; })) return q;
  DrawnQuestion out = q;
  out.operands = {q.operands[0]};
  out.ops.clear();
  for (char want : {'+', '-'})
    for (size_t i = 1; i < q.operands.size() && i - 1 < q.ops.size(); ++i)
      if (q.ops[i - 1] == want) {
        out.operands.push_back(q.operands[i]);
        out.ops.push_back(want);
      }
  return out;
}

Plan numberLine(const DrawnQuestion& question) {
  DrawnQuestion q = aboveZero(question);
  // A sum of two is counted on from the larger number: 8+15 from 15.
  if (q.ops.size() == 1 && q.ops[0] == '+' && q.operands[1] > q.operands[0]) std::swap(q.operands[0], q.operands[1]);
  Plan p;
  p.kind = Kind::NumberLine;
  std::vector<int> ps = partials(q);
  int mn = *std::min_element(ps.begin(), ps.end()), mx = *std::max_element(ps.begin(), ps.end());
  p.lo = std::max(0, mn / 10 * 10);
  p.hi = std::min(200, (mx + 9) / 10 * 10);
  if (p.hi - p.lo < 10) p.hi = p.lo + 10;
  p.units = p.hi - p.lo <= 30;
  p.start = ps.front();
  p.landing = ps.back();
  for (size_t i = 1; i < ps.size(); ++i) addHops(p.hops, ps[i - 1], ps[i] - ps[i - 1], p.units);
  bool back = !q.ops.empty() && q.ops.front() == '-';
  p.voice = back ? "hint_countback" : "hint_counton";
  p.number = p.start;
  return p;
}

Plan tenFrames(const DrawnQuestion& question) {
  const DrawnQuestion q = aboveZero(question);
  Plan p;
  p.kind = Kind::TenFrame;
  p.groups.push_back({q.operands[0], '+'});
  bool takes = false;
  for (size_t i = 1; i < q.operands.size() && i - 1 < q.ops.size(); ++i) {
    p.groups.push_back({q.operands[i], q.ops[i - 1]});
    takes = takes || q.ops[i - 1] == '-';
  }
  p.voice = takes ? "hint_tenframe_take" : "hint_tenframe_add";
  return p;
}

// Sums and differences fit the two frames when the counters laid (the first number and all
// that is added; taking away crosses some of them out) fill at most 20.
bool fitsTenFrames(const DrawnQuestion& q) {
  if (q.operands.empty() || q.ops.size() + 1 != q.operands.size()) return false;
  int cells = q.operands[0];
  for (size_t i = 1; i < q.operands.size(); ++i)
    if (q.ops[i - 1] == '+') cells += q.operands[i];
  return cells <= 20 && rules::evaluate(q.operands, q.ops) >= 0;
}

// The steps from `from` to `to` in tens, then the rest: 23, 33, 43, 53, 61.
void stepsInTens(Plan& p, int from, int to) {
  int sign = to < from ? -1 : 1;
  p.nodes.push_back(from);
  int at = from;
  while (std::abs(to - at) > 10) {
    at += sign * 10;
    p.steps.push_back(sign > 0 ? "+10" : "-10");
    p.nodes.push_back(at);
  }
  // (Appended, not summed: gcc 12's Release build sees a false overflow in the string sum.)
  std::string last(1, sign > 0 ? '+' : '-');
  last += std::to_string(std::abs(to - at));
  p.steps.push_back(last);
  p.nodes.push_back(to);
}

Plan sequence(const DrawnQuestion& q) {
  Plan p;
  p.kind = Kind::Sequence;
  if (q.ops.empty() && q.operands.size() == 5) {  // a row with its second number missing
    int d = q.operands[1] - q.operands[0];
    for (size_t i = 0; i < 5; ++i) {
      if (i == 1) p.nodes.push_back(std::nullopt);
      else p.nodes.push_back(q.operands[i]);
      if (i > 0) {
        std::string step = "+";
        step += std::to_string(d);
        p.steps.push_back(step);
      }
    }
    p.voice = "hint_steps";
    p.number = d;
  } else if (q.ops.empty() && q.operands.size() == 3) {  // a + ? = c, m - ? = r
    bool minus = q.text.find('-') != std::string::npos;
    stepsInTens(p, q.operands[0], q.operands[2]);
    p.voice = minus ? "hint_countback" : "hint_counton";
    p.number = q.operands[0];
  } else if (q.ops.size() == 2 && q.operands.size() == 3) {  // a op ? op c = t
    int t = rules::evaluate(q.operands, q.ops);
    int c = q.operands[2];
    int before = q.ops[1] == '-' ? t + c : t - c;
    p.nodes = {q.operands[0], before, t};
    std::string second(1, q.ops[1]);
    second += std::to_string(c);
    p.steps = {std::string(1, q.ops[0]) + "?", second};
    if (before < 0) {  // 3 - ? + 4 = 2 would pass below zero: the known step first, 3 + 4 - ? = 2
      int a = q.operands[0];
      p.nodes = {a, q.ops[1] == '-' ? a - c : a + c, t};
      std::swap(p.steps[0], p.steps[1]);
    }
    p.voice = "hint_backwards";
  }
  return p;
}

double digitsWidth(const std::string& s) { return static_cast<double>(s.size()) * kDigits + 14; }

std::string nodeText(const std::optional<int>& n) { return n ? std::to_string(*n) : "?"; }

double sequenceWidth(const Plan& p) {
  double w = 0;
  for (const auto& n : p.nodes) w += std::max(kNode, digitsWidth(nodeText(n)));
  for (const auto& s : p.steps) w += std::max(kStep, digitsWidth(s) + 16);
  return w;
}

void drawTenFrames(const eng::GroupPtr& g, const Plan& p, int level, bool tall) {
  const Rgb tone = levelColour(level);
  const double fw = 5 * kCell, fh = 2 * kCell;
  double ox[2], oy[2];
  for (int f = 0; f < 2; ++f) {
    ox[f] = kPad + (tall ? 0 : f * (fw + kFrameGap));
    oy[f] = kPad + (tall ? f * (fh + kFrameGap) : 0);
    rect(g, ox[f] - 2, oy[f] - 2, fw + 4, fh + 4, darker(tone));
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 5; ++c) rect(g, ox[f] + c * kCell + 1.5, oy[f] + r * kCell + 1.5, kCell - 3, kCell - 3, {1, 1, 1, 1});
  }
  auto cellCentre = [&](int i) {
    int f = i / 10, k = i % 10;
    return std::pair<double, double>{ox[f] + (k % 5 + 0.5) * kCell, oy[f] + (k / 5 + 0.5) * kCell};
  };
  std::vector<int> standing;  // cells whose counter still stands
  std::vector<std::pair<int, Rgb>> laid;
  int next = 0, group = 0;
  std::vector<int> crossed;
  for (const auto& [n, op] : p.groups) {
    Rgb c = group == 0 ? tone : group == 1 ? addedColour(level) : thirdColour();
    if (op == '+') {
      for (int i = 0; i < n && next < 20; ++i) {
        laid.push_back({next, c});
        standing.push_back(next++);
      }
      ++group;
    } else {
      for (int i = 0; i < n && !standing.empty(); ++i) {
        crossed.push_back(standing.back());
        standing.pop_back();
      }
    }
  }
  for (const auto& [cell, c] : laid) {
    auto [x, y] = cellCentre(cell);
    bool out = std::find(crossed.begin(), crossed.end(), cell) != crossed.end();
    auto d = disc(g, x, y, kCell - 8, colour(c), 2, darker(c));
    if (out) {
      d->alpha = 0.5;
      const double k = (kCell - 10) / 2;
      stroke(g, x - k, y - k, x + k, y + k, 3.5, kBrown);
      stroke(g, x - k, y + k, x + k, y - k, 3.5, kBrown);
    }
  }
}

bool bothWays(const Plan& p) {
  bool on = false, back = false;
  for (const Hop& h : p.hops) (h.to > h.from ? on : back) = true;
  return on && back;
}

double lineWidth(const Plan& p) {
  return p.units ? std::min(kLineWidth, (p.hi - p.lo) * kUnit + 2 * (kPad + 22)) : kLineWidth;
}

void drawNumberLine(const eng::GroupPtr& g, const Plan& p, int level) {
  const Rgb tone = levelColour(level);
  const double left = kPad + 22, right = lineWidth(p) - kPad - 22, y = 48;
  auto xOf = [&](int v) { return left + (right - left) * (v - p.lo) / std::max(1, p.hi - p.lo); };
  stroke(g, left - 10, y, right + 10, y, 4, kBrown);
  const double perTen = (right - left) * 10 / std::max(1, p.hi - p.lo);
  // Every ten is marked; labels on every ten, or every other one where they would touch.
  int labelEvery = perTen >= 46 ? 10 : 20;
  for (int v = p.lo; v <= p.hi; ++v) {
    bool ten = v % 10 == 0;
    if (!ten && !p.units) continue;
    double x = xOf(v);
    stroke(g, x, y - (ten ? 9 : 5), x, y + (ten ? 9 : 5), ten ? 3 : 2, kBrown);
    bool label = p.units ? (ten || (p.hi - p.lo <= 10)) : v % labelEvery == 0;
    bool clear = std::abs(x - xOf(p.start)) > 30 && std::abs(x - xOf(p.landing)) > 26;
    if (label && clear) number(g, std::to_string(v), x, y + (bothWays(p) ? 37 : 27), 24, kBrown, kPanel, 0);
  }
  const eng::Color hopColour = colour(tone, 0.9);
  const bool both = bothWays(p);
  for (const Hop& h : p.hops) {
    double x1 = xOf(h.from), x2 = xOf(h.to);
    // Going back while the other hops go on: under the line, so the two do not cross.
    if (both && h.to < h.from) hop(g, x1, x2, y + 6, -std::clamp(std::abs(x2 - x1) * 0.5, 8.0, 12.0), colour(addedColour(level)));
    else hop(g, x1, x2, y - 6, std::clamp(std::abs(x2 - x1) * 0.55, 12.0, 28.0), hopColour);
  }
  // The start with its number, the landing with "?", moved apart when they stand close.
  double xs = xOf(p.start), xl = xOf(p.landing), apart = 34 - std::abs(xl - xs);
  if (apart > 0) {
    double dir = xl >= xs ? 1 : -1;
    xs -= dir * apart / 2;
    xl += dir * apart / 2;
  }
  const double labels = y + (both ? 38 : 28);
  disc(g, xOf(p.start), y, 16, colour(tone), 2, darker(tone));
  number(g, std::to_string(p.start), xs, labels, 28, colour(tone), darker(tone));
  disc(g, xOf(p.landing), y, 16, {1, 1, 1, 1}, 3, darker(tone));
  number(g, "?", xl, labels, 30, kGrey, kBrown, 2);
}

void drawSequence(const eng::GroupPtr& g, const Plan& p, int level) {
  const Rgb tone = levelColour(level);
  double x = kPad;
  const double cy = kPad + kNode / 2;
  for (size_t i = 0; i < p.nodes.size(); ++i) {
    std::string t = nodeText(p.nodes[i]);
    double w = std::max(kNode, digitsWidth(t));
    bool missing = !p.nodes[i];
    roundedBox(g, x - 2, cy - kNode / 2 - 2, w + 4, kNode + 4, 12, darker(tone));
    roundedBox(g, x, cy - kNode / 2, w, kNode, 10, missing ? eng::Color{0.93f, 0.93f, 0.93f, 1} : eng::Color{1, 1, 1, 1});
    number(g, t, x + w / 2, cy, 34, missing ? kGrey : colour(tone), missing ? kBrown : darker(tone), 2);
    x += w;
    if (i < p.steps.size()) {
      double sw = std::max(kStep, digitsWidth(p.steps[i]) + 16);
      stroke(g, x + 6, cy + 12, x + sw - 8, cy + 12, 3, kBrown);
      stroke(g, x + sw - 8, cy + 12, x + sw - 15, cy + 6, 3, kBrown);
      stroke(g, x + sw - 8, cy + 12, x + sw - 15, cy + 18, 3, kBrown);
      number(g, p.steps[i], x + sw / 2, cy - 7, 26, kBrown, kPanel, 0);
      x += sw;
    }
  }
}

}  // namespace

// Two crossing rectangles and four corner discs.
void roundedBox(const eng::GroupPtr& g, double x, double y, double w, double h, double r, eng::Color c) {
  r = std::min({r, w / 2, h / 2});
  rect(g, x + r, y, w - 2 * r, h, c);
  rect(g, x, y + r, w, h - 2 * r, c);
  for (double cx : {x + r, x + w - r})
    for (double cy : {y + r, y + h - r}) disc(g, cx, cy, 2 * r, c);
}

const char* kindName(Kind k) {
  switch (k) {
    case Kind::TenFrame: return "tenFrame";
    case Kind::NumberLine: return "numberLine";
    case Kind::Count: return "count";
    case Kind::Sequence: return "sequence";
  }
  return "";
}

bool keepQuestion() { return grownupSetting("hints"); }

Rgb levelColour(int level) {
  static const Rgb kColours[LevelsData::kLevelCount] = {{246, 146, 30}, {0, 174, 239}, {2, 151, 64},   {235, 183, 1},
                                 {205, 74, 151}, {154, 106, 176}, {102, 156, 211}, {152, 187, 21}};
  return kColours[std::clamp(level, 1, LevelsData::kLevelCount) - 1];
}

Plan plan(const std::string& screenName, const DrawnQuestion& q) {
  Plan p;
  const rules::ScreenRow* row = rules::findScreenRow(screenName);
  const rules::Shape shape = row ? row->shape : rules::Shape::Cloud;
  if (shape == rules::Shape::Counting) {
    p.kind = Kind::Count;
    p.count = q.correctValue;
    p.voice = "hint_count";
    return p;
  }
  if (shape == rules::Shape::BeforeAfter) {  // one step before or after the number shown
    int shown = q.operands.empty() ? q.correctValue : q.operands[0];
    p.kind = Kind::NumberLine;
    p.units = true;
    p.lo = std::max(0, shown - 3);
    p.hi = p.lo + 6;
    p.start = shown;
    p.landing = q.correctValue;
    p.hops = {{shown, q.correctValue}};
    p.voice = q.correctValue < shown ? "hint_before" : "hint_after";
    return p;
  }
  if (shape == rules::Shape::FillIn) return sequence(q);
  if (q.operands.empty()) return p;
  return fitsTenFrames(q) ? tenFrames(q) : numberLine(q);
}

Size aidSize(const Plan& p, bool tall) {
  switch (p.kind) {
    case Kind::TenFrame:
      return tall ? Size{5 * kCell + 2 * kPad, 4 * kCell + kFrameGap + 2 * kPad}
                  : Size{10 * kCell + kFrameGap + 2 * kPad, 2 * kCell + 2 * kPad};
    case Kind::NumberLine: return {lineWidth(p), kLineHeight + (bothWays(p) ? 10 : 0)};
    case Kind::Sequence: return {sequenceWidth(p) + 2 * kPad, kNode + 2 * kPad};
    case Kind::Count: return {};
  }
  return {};
}

eng::GroupPtr drawAid(const Plan& p, int level, bool tall) {
  auto g = eng::newGroup();
  Size s = aidSize(p, tall);
  if (s.w <= 0) return g;
  panel(g, s.w, s.h, levelColour(level));
  switch (p.kind) {
    case Kind::TenFrame: drawTenFrames(g, p, level, tall); break;
    case Kind::NumberLine: drawNumberLine(g, p, level); break;
    case Kind::Sequence: drawSequence(g, p, level); break;
    case Kind::Count: break;
  }
  return g;
}

Place placeAid(const eng::DisplayObject::Box& q, double w, double h, double contentWidth, double top,
               double bottom, double maxScale) {
  const double gap = 10, margin = 8;
  auto clampX = [&](double x, double width) {
    return std::clamp(x, margin, std::max(margin, contentWidth - margin - width));
  };
  const double roomLeft = q.xMin - gap - margin, roomRight = contentWidth - margin - q.xMax - gap;
  const double centreX = (q.xMin + q.xMax) / 2;
  auto fits = [&](double s) -> std::optional<Place> {
    if (w * s > contentWidth - 2 * margin) return std::nullopt;
    // Below the question, centred on it.
    if (q.yMax + gap + h * s <= bottom) return Place{clampX(centreX - w * s / 2, w * s), q.yMax + gap, s};
    // Beside it, on the side with more room, level with it.
    double y = std::clamp((q.yMin + q.yMax) / 2 - h * s / 2, top, std::max(top, bottom - h * s));
    if (std::max(roomLeft, roomRight) >= w * s && y + h * s <= bottom)
      return Place{roomLeft >= roomRight ? q.xMin - gap - w * s : q.xMax + gap, y, s};
    // Above it.
    if (q.yMin - gap - h * s >= top) return Place{clampX(centreX - w * s / 2, w * s), q.yMin - gap - h * s, s};
    return std::nullopt;
  };
  // As large as there is room for, up to maxScale.
  for (double s = std::max(1.0, maxScale); s > 0.1; s -= 0.025)
    if (auto p = fits(s)) return *p;
  return Place{clampX(centreX - w * 0.1 / 2, w * 0.1), std::max(top, bottom - h * 0.1), 0.1};
}

std::shared_ptr<eng::Text> disc(const eng::GroupPtr& parent, double cx, double cy, double d, eng::Color fill,
                                double rim, eng::Color rimColour) {
  const double size = d / kDiscPerSize;
  auto t = eng::newText(parent, kDiscGlyph, 0, 0, "_fallback", size);
  t->setAnchor(0.5, 0.5);
  t->x = cx;
  t->y = cy - kDiscDrop * size;
  t->color = fill;
  if (rim > 0) t->setOutline(rim, rimColour);
  return t;
}

}  // namespace tf::hints
