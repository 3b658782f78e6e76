// The figures page: each level's answers, first tries, times and most missed kind, and the next step.
#include "scenes/scene_overlay_grownups.hpp"

#include <cmath>
#include <iterator>
#include <cctype>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <filesystem>

#include "data/levelsData.hpp"
#include "engine/engine.hpp"
#include "engine/files.hpp"
#include "engine/locale.hpp"
#include "engine/log.hpp"
#include "engine/web.hpp"
#include "libs/databox.hpp"
#include "libs/facts.hpp"
#include "libs/grownups.hpp"
#include "libs/playStats.hpp"
#include "libs/players.hpp"
#include "modules/app/app.hpp"
#include "modules/app/eventManager.hpp"
#include "modules/app/events.hpp"
#include "modules/app/scenes.hpp"
#include "modules/app/sound.hpp"
#include "modules/scenery/uiAppControls.hpp"
#include "modules/scenery/uiBackground.hpp"
#include "scenes/scene_overlay_players.hpp"
#include "scenes/scene_overlay_grownups_drawing.hpp"

namespace tf {

using nlohmann::json;
using namespace corner;

namespace {

// "number before" -> the words of "kind.numberBefore".
std::string kindWords(const std::string& kind) {
  std::string key = "kind.";
  bool upper = false;
  for (char c : kind) {
    // The space itself is dropped and only leaves the flag behind, so the letter after it is the
    // one that gets raised; two spaces in a row act like one.
    if (c == ' ') upper = true;
    else {
      // The cast to unsigned char is needed because toupper is undefined for negative values,
      // which a plain char can hold for bytes outside ASCII.
      key += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
      upper = false;
    }
  }
  return eng::tr(key);
}

// A fact as a grown-up reads it among the examples: a sum as it stands, the number a
// "before", "after" or "count" question showed.
std::string factWords(const std::string& key) {
  // Each word ends in its space, so "before 7" comes back as "7". rfind with position 0 matches
  // only at the very start of the key, and a sum such as "8+5" falls through to the return below
  // unchanged.
  for (const char* word : {"before ", "after ", "count "})
    if (key.rfind(word, 0) == 0) return key.substr(std::string(word).size());
  return key;
}

std::string seconds(double s) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%.1f", s);
  std::string text = buf;
  // snprintf rounds to one decimal first, so 23.46 becomes "23.5" and, where the language's
  // decimal sign is a comma, "23,5". If no dot is found the text is left as it is.
  if (auto dot = text.find('.'); dot != std::string::npos) text.replace(dot, 1, eng::tr("number.decimal"));
  return eng::tr("corner.seconds", {{"s", text}});
}

// A level left in the middle: past its first question, or answered at least once in this play.
bool levelInProgress(const json& record, int level) {
  // The type is tested before each lookup, so a record that is empty or has another shape counts
  // as not in progress instead of raising a JSON error.
  if (!record.is_object() || !record.contains("levels") || !record["levels"].is_object()) return false;
  auto it = record["levels"].find(std::to_string(level));
  if (it == record["levels"].end() || !it->is_object()) return false;
  const json& lv = *it;
  // A missing or non-numeric counter reads as 0, which is the same as a level not yet begun.
  auto count = [&](const char* key) { return lv.contains(key) && lv[key].is_number() ? lv[key].get<double>() : 0.0; };
  if (count("countCorrect") > 0 || count("countWrong") > 0 || count("currentScreenId") > 1) return true;
  if (!lv.contains("screens") || !lv["screens"].is_object()) return false;
  // Only the first screen needs a look: a level on a later screen has already returned true
  // through currentScreenId. Being on question 1 of screen 1 with no answers counts as not
  // started.
  auto first = lv["screens"].find("1");
  return first != lv["screens"].end() && first->is_object() && first->contains("currentQuestionId") &&
         (*first)["currentQuestionId"].is_number() && (*first)["currentQuestionId"].get<double>() > 1;
}

}  // namespace

// Returns a reference into figuresKept. Adding another player to the map leaves it valid, but
// erasing this player's entry, as a start over and an undo do, ends it, so fetch it again after
// either. Whatever changes a player's record has to erase the entry too, or the page goes on
// showing the old figures.
const SceneOverlayGrownups::Figures& SceneOverlayGrownups::figuresOf(int player) {
  auto kept = figuresKept.find(player);
  if (kept != figuresKept.end()) return kept->second;
  json rec = players().record(player);
  Figures f;
  // A record without figures gives a null JSON value here; it is passed on as it is, both to the
  // figures of each level and later to the next step.
  f.stats = rec.is_object() && rec.contains("stats") ? rec["stats"] : json();
  for (int level = 1; level <= LevelsData::kLevelCount; ++level) {
    // Both vectors are filled in level order from 1, so level N sits at index N - 1, which
    // drawFigures relies on.
    f.levels.push_back(stats::figures(f.stats, level));
    f.inProgress.push_back(levelInProgress(rec, level));
  }
  f.relaxed = grownupSettingIn(rec, "relaxed");
  return figuresKept[player] = std::move(f);
}

// The page is laid out from the top down, with each part starting where the one before it ended,
// because rows, the next-step box and the note can all grow on a phone. Moving a part means
// passing its bottom edge on to the next.
void SceneOverlayGrownups::drawFigures() {
  const Figures& kept = figuresOf(selected);
  const std::vector<stats::LevelFigures>& levels = kept.levels;
  // Starting at 1 keeps the divisor of the bar widths above zero. The level with the most answers
  // fills the whole bar: with 40 answers there and 15 right and 5 wrong on another level, a 300
  // unit bar shows 112.5 green and 37.5 red for the latter.
  long long most = 1;
  for (const auto& f : levels) most = std::max(most, f.right + f.wrong);
  bool relaxed = kept.relaxed;
  // The bars start after the language's widest "Level N" (the right/wrong column stays put).
  double widest = 0;
  for (int level = 1; level <= LevelsData::kLevelCount; ++level) {
    // The probe has no parent and serves only to be measured, at the same font and size as the
    // real label below.
    auto probe = eng::newText(nullptr, eng::tr("corner.level", {{"n", std::to_string(level)}}), 0, 0,
                              "Gothm Rounded Medium", ts(22));
    widest = std::max(widest, probe->width());
  }
  // The start of the bars moves between 200 and 260. A widest label of 80 gives 190, raised to
  // 200; one of 120 gives 230. The bar then loses what its start gained, 270 instead of 300, so
  // its right end stays at 500.
  const double barLeft = std::clamp(94 + widest + 16, kBarLeft, kBarLeft + 60);
  const double barWidth = kBarWidth - (barLeft - kBarLeft);
  // Two lines a row at a readable size: taller rows on a phone, and the page scrolls.
  const double rowH = std::ceil(kRowHeight + (ts(22) - 22) * 1.2 + (ts(18) - 18) * 1.2);
  double top = kRowsTop;
  for (int level = 1; level <= LevelsData::kLevelCount; ++level) {
    const auto& f = levels[static_cast<size_t>(level - 1)];
    const bool open = kept.inProgress[static_cast<size_t>(level - 1)];
    std::string line;
    // The line stays empty for a level without answers; such a level is drawn with a single label
    // further down.
    if (f.right + f.wrong > 0) {
      // A share or a median that has no value is shown as "-", so the optionals are never read
      // while empty.
      line = (open ? eng::tr("corner.inProgress") + "   " : std::string()) +
             eng::tr("corner.firstTry", {{"share", f.firstTryShare ? percent(*f.firstTryShare) : "-"}}) + "   " +
             eng::tr("corner.median", {{"time", f.medianSeconds ? seconds(*f.medianSeconds) : "-"}});
      if (!f.missed.empty()) line += "   " + eng::tr("corner.missedMost", {{"kind", kindWords(f.missed.front().first)}});
    }
    // The figures' line goes on over more lines where it would shrink below a readable size.
    const double lineGap = std::ceil(ts(18) * 1.15);
    // The lines are counted before anything is drawn, because the tinted box lies behind the row
    // and needs its full height first. labelIn below gets the same text, font, size and room and
    // so breaks it the same way; change one call and the other must follow.
    const size_t lineCount = line.empty() ? 1 : linesFor(line, "Gothm", ts(18), kRight - barLeft);
    // At the design's sizes a row is 56 high and lineGap is 21, so figures that take three lines
    // make it 98.
    const double h = rowH + lineGap * static_cast<double>(lineCount - 1);
    if (level % 2 == 0) box(page, 28, top, kPanelWidth - 56, h, 0.96f, 0.91f, 0.80f, 0.6f);
    // The picture is picked by the level's number, so the list of fruits must have at least as
    // many entries as there are levels.
    newFruitPicture(page, Players::fruits()[static_cast<size_t>(level - 1)], 46, 62, top + rowH / 2);
    fitWidth(*label(page, eng::tr("corner.level", {{"n", std::to_string(level)}}), 94, top + rowH / 2, ts(22), kBrown,
                   "Gothm Rounded Medium"),
             barLeft - 94 - 12);
    if (f.right + f.wrong == 0) {
      fitWidth(*label(page, eng::tr(open ? "corner.inProgress" : "corner.notPlayed"), barLeft, top + rowH / 2, ts(20),
                      open ? kBlue : kSoft),
               kRight - barLeft);
      // The early exit has to move top on as well, or the next level would be drawn over this row.
      top += h;
      continue;
    }
    // The chart: right answers green, wrong ones red, on one scale for every level.
    double wRight = barWidth * static_cast<double>(f.right) / static_cast<double>(most);
    double wWrong = barWidth * static_cast<double>(f.wrong) / static_cast<double>(most);
    // The pale bar goes first, as the ground for the coloured ones; the red bar begins where the
    // green one ends, and a count of zero draws no rectangle.
    box(page, barLeft, top + 6, barWidth, 20, 0.90f, 0.84f, 0.72f);
    if (wRight > 0) box(page, barLeft, top + 6, wRight, 20, 96 / 255.0f, 186 / 255.0f, 56 / 255.0f);
    if (wWrong > 0) box(page, barLeft + wRight, top + 6, wWrong, 20, 232 / 255.0f, 70 / 255.0f, 58 / 255.0f);
    // This column is placed from kBarLeft and kBarWidth, not from the moved barLeft, so it stands
    // at 512 in every language with 204 units of room.
    fitWidth(*label(page, eng::tr("corner.rightWrong", {{"right", std::to_string(f.right)}, {"wrong", std::to_string(f.wrong)}}),
                   kBarLeft + kBarWidth + 12, top + 16, ts(20)),
             kRight - kBarLeft - kBarWidth - 12);
    // The row's extra height is added to the line's offset, so larger text moves down clear of the
    // bar: 41 below the top in a 56 unit row, 56 in one of 71.
    labelIn(page, line, barLeft, top + 41 + (rowH - kRowHeight), ts(18), kRight - barLeft, lineGap, kSoft);
    top += h;
  }
  // This local hides the member of the same name; drawNextStep sets the member to the same value.
  const double stepTop = top + 6;
  double stepBottom = drawNextStep(kept.stats, stepTop);
  if (!timeNoteInStatus()) {
    const double gap = std::ceil(ts(19) * 1.15);
    // labelIn returns how many lines it drew, which gives the note's height: two lines at a gap of
    // 22 move the bottom down by 12 + 44.
    stepBottom += 12 + gap * static_cast<double>(labelIn(page, eng::tr("corner.timeNote"), 40, stepBottom + 12 + ts(19) / 2,
                                                          ts(19), kRight - 40, gap, kSoft));
  }
  if (relaxed) {
    auto sign = eng::newImage(page, "images/uiButtons/relaxedSign.png", 120, 38);
    sign->setAnchor(1, 0.5);
    sign->x = kPanelWidth - 40;
    sign->y = kStatusY;
  }
  double left = (kPanelWidth - 2 * 300 - kButtonGap) / 2;
  double right = left + 300 + kButtonGap;
  // At the design's sizes the rows end at 710, the step box runs from 716 to 808, and 7 more gives
  // exactly 815, the fixed button line. Anything taller pushes both rows of buttons down.
  const double buttonsTop = std::max(kButtonsTop, stepBottom + 7), second = buttonsTop + pitch(66 + kButtonGap);
  button(page, "images/sceneGrownups/btnCsv", left, buttonsTop, [] { sceneOverlayGrownups().saveCsv(); });
  button(page, "images/sceneGrownups/btnSettings", right, buttonsTop, [] {
    sceneOverlayGrownups().shown = Page::Settings;
    sceneOverlayGrownups().drawPage();
  });
  button(page, "images/sceneGrownups/btnStartOver", left, second,
         [] { sceneOverlayGrownups().askStartOver(); });
  // The undo button is made only while there is something to undo, so the page has to be drawn
  // again after a start over for it to appear.
  if (players().hasUndo(selected))
    button(page, "images/sceneGrownups/btnUndo", right, second,
           [] { sceneOverlayGrownups().undoStartOver(); });
}

std::vector<std::string> SceneOverlayGrownups::stepLinesFor(const std::string& leadKey, const facts::TopicFigures& t) {
  // Two or three examples: the third only while the list stays short.
  std::string examples;
  // The first two examples are taken whatever their length; a third must keep the list within 24
  // bytes. "8+5, 7+6" has 8, so ", 9+4" still goes in and makes 13.
  for (size_t i = 0; i < t.examples.size(); ++i) {
    std::string shown = factWords(t.examples[i]);
    // An example that contains a comma itself is set off by a semicolon, so that it does not read
    // as two.
    std::string sep = t.examples[i].find(',') != std::string::npos ? "; " : ", ";
    if (i >= 2 && examples.size() + sep.size() + shown.size() > 24) break;
    examples += (i ? sep : "") + shown;
  }
  std::string what = eng::tr("step.figures", {{"topic", eng::tr("step.topic." + t.topic)}, {"examples", examples}});
  std::string score = eng::tr("step.score", {{"right", std::to_string(t.right)}, {"shown", std::to_string(t.shown)}});
  // With kStepRoom at 652, a sentence of up to about 724 units is still kept whole by the test
  // below; drawNextStep then shrinks it or, where that would be too small to read, wraps it.
  std::string one = eng::tr(leadKey, {{"what", eng::tr("step.joined", {{"what", what}, {"score", score}})}});
  // One line while it reads at nearly its full size, else the figures go on a line of their own.
  if (eng::measureTextWidth(one, "Gothm Rounded Medium", kStepSize) * 0.9 <= kStepRoom) return {one};
  return {eng::tr(leadKey, {{"what", what}}), score};
}

// What goes well and what to practise next, in plain words, from the player's facts by the
// rule of facts::nextStep.
double SceneOverlayGrownups::drawNextStep(const json& statsValue, double top) {
  // The labels of the previous drawing are let go first, so stepLines holds just the lines of this
  // one.
  stepLines.clear();
  // Its lines grow on a phone, and the box with them.
  const double grow = ts(kStepSize) / kStepSize;
  double height = std::ceil(kStepHeight * grow);
  stepTop = top;
  stepHeight = height;
  // The box is made before its lines so that it lies behind them; its final height is known only
  // after wrapping and is set further down with setSize.
  auto stepBox = box(page, 28, top, kPanelWidth - 56, height, 1.0f, 0.97f, 0.86f, 0.9f);
  facts::NextStep step = facts::nextStep(statsValue, facts::today());
  struct Line {
    std::string text;
    // The ink is also what picks the font: lines pointing at kSoft are set in the plain face,
    // others in the medium one. The address is compared, not the colour, so a copy of kSoft would
    // not count.
    const Ink* ink;
    double indent;
  };
  std::vector<Line> lines;
  auto add = [&lines](const std::string& leadKey, const facts::TopicFigures& t, const Ink* ink) {
    auto texts = stepLinesFor(leadKey, t);
    for (size_t i = 0; i < texts.size(); ++i) lines.push_back({texts[i], i == 0 ? ink : &kSoft, i == 0 ? 0.0 : 24.0});
  };
  if (!step.anyFacts) {
    lines.push_back({eng::tr("step.none"), &kSoft, 0});
  } else {
    if (step.goesWell) add("step.goesWell", *step.goesWell, &kBrown);
    // A topic to practise is shown with or without one that goes well. Praise alone is followed by
    // "all good", and facts with neither topic leave the list empty, which the next line fills.
    if (step.practise) add("step.practise", *step.practise, &kBlue);
    else if (step.goesWell) lines.push_back({eng::tr("step.allGood"), &kSoft, 0});
    if (lines.empty()) lines.push_back({eng::tr("step.little"), &kSoft, 0});
  }
  // A line that would shrink below a readable size goes on over more lines; the box grows.
  const double size = ts(lines.size() <= 2 ? kStepSize : kStepSize - 1);
  std::vector<Line> shown;
  for (const auto& l : lines) {
    const char* font = l.ink == &kSoft ? "Gothm" : "Gothm Rounded Medium";
    if (fitsReadably(l.text, font, size, kStepRoom - l.indent)) shown.push_back(l);
    else
      for (const auto& part : wrapped(l.text, font, size, kStepRoom - l.indent)) shown.push_back({part, l.ink, l.indent});
  }
  // One or two lines stand 34 apart, more stand 21 apart at the design's sizes. Four lines of size
  // 18 then need 63 + 28.8, rounded up to 92, which just fills the standard box; a fifth makes it
  // grow to 113.
  const double gap = shown.size() <= 2 ? 34 * grow : std::max(21 * grow, std::ceil(size * 1.15));
  height = std::max(height, std::ceil(gap * (static_cast<double>(shown.size()) - 1) + size * 1.6));
  stepHeight = height;
  stepBox->setSize(kPanelWidth - 56, height);
  // This is the middle of the first line, chosen so that the block is centred: two lines in a box
  // of 92 stand 29 and 63 below its top.
  double y = top + height / 2 - gap * (static_cast<double>(shown.size()) - 1) / 2;
  for (const auto& l : shown) {
    auto t = label(page, l.text, 44 + l.indent, y, size, *l.ink, l.ink == &kSoft ? "Gothm" : "Gothm Rounded Medium");
    fitWidth(*t, kStepRoom - l.indent);
    stepLines.push_back(t);
    y += gap;
  }
  return top + height;
}

}  // namespace tf
