#include "scenes/scene_overlay_grownups.hpp"

#include <cmath>
#include <iterator>
#include <cctype>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <filesystem>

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

namespace tf {

using nlohmann::json;

namespace {

struct Ink {
  float r, g, b;
};
const Ink kBrown{96 / 255.0f, 58 / 255.0f, 32 / 255.0f};
// Every ink reads at 4.5:1 or better on the panel's cream, its tinted rows included.
const Ink kSoft{94 / 255.0f, 66 / 255.0f, 46 / 255.0f};
const Ink kBlue{0 / 255.0f, 110 / 255.0f, 170 / 255.0f};
const Ink kDeepBlue{0 / 255.0f, 84 / 255.0f, 140 / 255.0f};  // on the tabs' yellow highlight

std::shared_ptr<eng::Text> label(const eng::GroupPtr& parent, const std::string& text, double x, double y,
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
double finger() { return std::max(44.0, eng::engine().input().minHitSize); }
double ts(double size) { return std::max(size, std::ceil(finger() * 13 / 44)); }
// The distance from one control to the next: the design's, or a finger's where that is more.
double pitch(double design) { return std::max(design, std::ceil(finger())); }

// A text wider than `room` shrinks to it.
void fitWidth(eng::Text& t, double room) {
  if (t.width() > room) t.xScale = t.yScale = room / t.width();
}

// 13 points on this device in content units: as small as a text of the corner gets.
double minText() { return std::ceil(finger() * 13 / 44); }

// Whether `text` at `size` fits `room` whole, or shrunk to it at 13 points or more.
bool fitsReadably(const std::string& text, const char* font, double size, double room) {
  const double w = eng::measureTextWidth(text, font, size);
  return w <= room || size * room / w >= minText();
}

// `text` in lines that fit `room` at `size`, broken between words; a word too long for the
// room alone (a folder's name) is broken between its letters.
std::vector<std::string> wrapped(const std::string& text, const char* font, double size, double room) {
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
size_t linesFor(const std::string& text, const char* font, double size, double room) {
  return fitsReadably(text, font, size, room) ? 1 : wrapped(text, font, size, room).size();
}

size_t labelIn(const eng::GroupPtr& parent, const std::string& text, double x, double y, double size, double room,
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

std::shared_ptr<eng::Rect> box(const eng::GroupPtr& parent, double x, double y, double w, double h, float r, float g,
                               float b, float a = 1) {
  auto rect = eng::newRect(parent, 0, 0, w, h);
  rect->setAnchor(0, 0);
  rect->x = x;
  rect->y = y;
  rect->setFillColor(r, g, b, a);
  return rect;
}

ImageButtonPtr button(const eng::GroupPtr& parent, const std::string& key, double x, double y,
                      std::function<void()> fn) {
  auto b = uiButtons().get(key, std::move(fn));
  parent->insert(b);
  b->x = x;
  b->y = y;
  return b;
}

// "number before" -> the words of "kind.numberBefore".
std::string kindWords(const std::string& kind) {
  std::string key = "kind.";
  bool upper = false;
  for (char c : kind) {
    if (c == ' ') upper = true;
    else {
      key += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
      upper = false;
    }
  }
  return eng::tr(key);
}

// A fact as a grown-up reads it among the examples: a sum as it stands, the number a
// "before", "after" or "count" question showed.
std::string factWords(const std::string& key) {
  for (const char* word : {"before ", "after ", "count "})
    if (key.rfind(word, 0) == 0) return key.substr(std::string(word).size());
  return key;
}

// Shares and times as the language writes them: "59 %" or "%59", "23,5".
std::string percent(double share) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.0f", share * 100);
  return eng::tr("number.percent", {{"n", buf}});
}

std::string seconds(double s) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%.1f", s);
  std::string text = buf;
  if (auto dot = text.find('.'); dot != std::string::npos) text.replace(dot, 1, eng::tr("number.decimal"));
  return eng::tr("corner.seconds", {{"s", text}});
}

// A level left in the middle: past its first question, or answered at least once in this play.
bool levelInProgress(const json& record, int level) {
  if (!record.is_object() || !record.contains("levels") || !record["levels"].is_object()) return false;
  auto it = record["levels"].find(std::to_string(level));
  if (it == record["levels"].end() || !it->is_object()) return false;
  const json& lv = *it;
  auto count = [&](const char* key) { return lv.contains(key) && lv[key].is_number() ? lv[key].get<double>() : 0.0; };
  if (count("countCorrect") > 0 || count("countWrong") > 0 || count("currentScreenId") > 1) return true;
  if (!lv.contains("screens") || !lv["screens"].is_object()) return false;
  auto first = lv["screens"].find("1");
  return first != lv["screens"].end() && first->is_object() && first->contains("currentQuestionId") &&
         (*first)["currentQuestionId"].is_number() && (*first)["currentQuestionId"].get<double>() > 1;
}

// What a start over clears: a new game's progress and this player's figures.
void clearForStartOver(json& record) {
  App::clearProgress(record);
  record.erase("stats");
}

struct SettingRow {
  const char* name;
  const char* title;   // keys of the words table
  const char* detail;
  const char* key;
};
const SettingRow kSettings[] = {
    {"relaxed", "corner.relaxed", "corner.relaxedNote", "r"},
    {"readAll", "corner.readAll", "corner.readAllNote", "a"},
    {"nearChoices", "corner.nearChoices", "corner.nearChoicesNote", "h"},
    {"practise", "corner.practise", "corner.practiseNote", "p"},
    {"hints", "corner.hints", "corner.hintsNote", "t"},
    {"listenFirst", "corner.listenFirst", "corner.listenFirstNote", "f"},
};

// What "For ages 3 to 4" turns on; each stays a switch of its own.
const char* const kForTheYoungest[] = {"relaxed", "listenFirst", "hints", "readAll"};

}  // namespace

SceneOverlayGrownups& sceneOverlayGrownups() {
  static SceneOverlayGrownups s;
  return s;
}

std::string SceneOverlayGrownups::csvPath() {
  const std::string& folder = databox().folder();
  if (folder.empty()) return "";
  return (std::filesystem::path(folder) / kCsvFileName).string();
}

std::string SceneOverlayGrownups::csvText() {
  std::vector<stats::PlayerFigures> rows;
  for (const auto& p : players().all()) {
    if (!p.exists) continue;
    json rec = players().record(p.number);
    rows.push_back({p.number, p.displayName(), rec.is_object() && rec.contains("stats") ? rec["stats"] : json()});
  }
  return stats::csv(rows);
}

std::string SceneOverlayGrownups::factsCsvText() {
  std::vector<facts::PlayerFacts> rows;
  for (const auto& p : players().all()) {
    if (!p.exists) continue;
    json rec = players().record(p.number);
    rows.push_back({p.number, p.displayName(), rec.is_object() && rec.contains("stats") ? rec["stats"] : json()});
  }
  return facts::csv(rows);
}

void SceneOverlayGrownups::create(eng::Scene& s) {
  auto& e = eng::engine();
  nameField.reset();
  confirm.reset();
  dim = uiBackground().getWholeScreenRect(s.view);
  dim->addTouchListener([](const eng::TouchEvent&) { return true; });  // only the X closes
  panel = eng::newGroup(s.view);
  auto picture = eng::newImage(panel, "images/sceneGrownups/image.png", kPanelWidth, kPanelHeight);
  picture->setAnchor(0, 0);
  picture->x = 0;
  picture->y = 0;
  picture->addTouchListener([](const eng::TouchEvent&) { return true; });
  panel->x = (e.contentWidth() - kPanelWidth) / 2;
  panel->y = std::max(0.0, (e.contentHeight() - kPanelHeight) / 3);
  // The page shows through a window below the status line; a control scrolled out of it,
  // even in part, takes no touch (syncHits).
  viewport = eng::newGroup(panel);
  viewport->setMask(kPanelWidth, kViewBottom - kViewTop);
  viewport->maskY = kViewTop;
  // A drag on the page scrolls it; once it has, the touch is the scroll's and no control's.
  scroller = eng::newRect(nullptr, 0, 0, kPanelWidth, kViewBottom - kViewTop);
  scroller->setAnchor(0, 0);
  scroller->y = kViewTop;
  scroller->isVisible = false;
  scroller->isHitTestable = true;
  scroller->addTouchListener([this](const eng::TouchEvent& ev) { return onScrollTouch(ev); });
  tapArea(panel, kPanelWidth - 60 - 41, 55 - 41, 82, 82, [] { sceneOverlayGrownups().close(); });
  tabs = eng::newGroup(panel);
  status = label(panel, "", 40, kStatusY, ts(19), kBlue);
}

void SceneOverlayGrownups::showWill(eng::Scene&) {
  figuresKept.clear();  // play since the last showing may have changed them
  selected = players().current();
  shown = Page::Figures;
  setStatus("");
  drawTabs();
  drawPage();
  auto& input = eng::engine().input();
  if (keyHandle) input.removeKeyListener(*keyHandle);
  keyHandle = input.addKeyListener([this](const eng::KeyEvent& k) { return onKey(k); });
}

void SceneOverlayGrownups::hideWill(eng::Scene&) {
  auto& native = eng::engine().native();
  if (nameField && native.keyboardFocus() == nameField) native.setKeyboardFocus(nullptr);
}

void SceneOverlayGrownups::hideDid(eng::Scene&) {
  if (keyHandle && eng::engine().initialized()) eng::engine().input().removeKeyListener(*keyHandle);
  keyHandle.reset();
  closeConfirm();
}

void SceneOverlayGrownups::close() { eng::engine().scenes().hideOverlay(); }

void SceneOverlayGrownups::setStatus(const std::string& text) {
  statusText = text;
  if (!status) return;
  // With nothing to report, the line says what the times measure (or the page does, below
  // its figures, where the line cannot hold it at a readable size).
  status->setText(text.empty() && shown == Page::Figures && timeNoteInStatus() ? eng::tr("corner.timeNote") : text);
  const Ink& ink = text.empty() ? kSoft : kBlue;
  status->setFillColor(ink.r, ink.g, ink.b);
  // A long folder name shrinks to the panel rather than run off it.
  double room = kPanelWidth - 80;
  status->xScale = status->yScale = status->width() > room ? room / status->width() : 1.0;
}

bool SceneOverlayGrownups::timeNoteInStatus() {
  return fitsReadably(eng::tr("corner.timeNote"), "Gothm", ts(19), kPanelWidth - 80);
}

void SceneOverlayGrownups::select(int player) {
  if (player < 1 || player > Players::kMaxPlayers) return;
  if (!players().exists(player)) {
    // A new player: a record with a name and a fruit, the rest comes when they first play.
    if (!players().setProfile(player, "", Players::defaultFruit(player))) {
      setStatus(eng::tr("corner.notAdded", {{"n", std::to_string(player)}}));
      return;
    }
    shown = Page::Settings;
    setStatus(eng::tr("corner.added", {{"n", std::to_string(player)}}));
    selected = player;
    drawTabs();
    drawPage();
    focusName();  // the grown-up types the new child's name at once
    return;
  }
  selected = player;
  drawTabs();
  drawPage();
}

void SceneOverlayGrownups::drawTabs() {
  while (tabs->numChildren() > 0) tabs->child(0)->removeSelf();
  double left = (kPanelWidth - kTabWidth * Players::kMaxPlayers) / 2;
  for (const auto& p : players().all()) {
    double x = left + kTabWidth * (p.number - 1);
    auto slot = eng::newGroup(tabs);
    slot->x = x;
    slot->y = kTabTop;
    if (p.number == selected) box(slot, 6, 0, kTabWidth - 12, 122, 1.0f, 0.85f, 0.35f, 0.5f);
    const bool playing = p.exists && p.number == players().current();
    const std::string name = p.exists ? p.displayName() : eng::tr("corner.add");
    const double room = kTabWidth - 24;
    // Words that would shrink below a readable size go on two lines; the fruit makes room.
    const size_t nameLines = linesFor(name, "Gothm Rounded Medium", ts(21), room);
    const size_t nowLines = playing ? linesFor(eng::tr("corner.playingNow"), "Gothm", ts(17), room) : 0;
    const double nameGap = std::ceil(ts(21) * 1.0), nowGap = std::ceil(ts(17) * 0.95);
    // The name, and under it for the child who plays now those words; the fruit above.
    const double nowY = 122 - ts(17) * 0.95 - nowGap * (static_cast<double>(nowLines) - 1);
    double nameY = playing ? nowY - ts(17) * 0.55 - ts(21) * 0.65 : 104;
    nameY -= nameGap * (static_cast<double>(nameLines) - 1);
    const double fruitBox = playing || nameLines > 1 ? std::min(playing ? 62.0 : 78.0, nameY - ts(21) * 0.55 - 6) : 78;
    auto fruit = newFruitPicture(slot, p.fruit, std::max(fruitBox, 1.0), kTabWidth / 2,
                                 playing || nameLines > 1 ? fruitBox / 2 + 3 : 44);
    fruit->isVisible = fruitBox >= 20;  // no room left: the words matter more
    const Ink& nameInk = p.exists ? kBrown : kSoft;
    auto centred = [&](const std::string& text, double y, double size, const Ink& ink, const char* font) {
      auto t = label(slot, text, 0, 0, size, ink, font);
      t->setAnchor(0.5, 0.5);
      t->x = kTabWidth / 2;
      t->y = y;
      fitWidth(*t, room);
    };
    auto lines = [&](const std::string& text, size_t count, double size, const char* font) {
      return count > 1 ? wrapped(text, font, size, room) : std::vector<std::string>{text};
    };
    auto nameParts = lines(name, nameLines, ts(21), "Gothm Rounded Medium");
    for (size_t i = 0; i < nameParts.size(); ++i)
      centred(nameParts[i], nameY + nameGap * static_cast<double>(i), ts(21), nameInk, "Gothm Rounded Medium");
    if (playing) {
      auto nowParts = lines(eng::tr("corner.playingNow"), nowLines, ts(17), "Gothm");
      for (size_t i = 0; i < nowParts.size(); ++i)
        centred(nowParts[i], nowY + nowGap * static_cast<double>(i), ts(17), kDeepBlue, "Gothm");
    }
    if (!p.exists) fruit->alpha = 0.35;
    int number = p.number;
    tapArea(slot, 0, 0, kTabWidth, 122, [number] { sceneOverlayGrownups().select(number); });
  }
}

void SceneOverlayGrownups::drawPage() {
  sliders.clear();
  auto& native = eng::engine().native();
  if (nameField && native.keyboardFocus() == nameField) native.setKeyboardFocus(nullptr);
  nameField.reset();
  if (page) page->removeSelf();
  page = eng::newGroup(viewport);
  if (shown == Page::Figures) drawFigures();
  else drawSettings();
  if (statusText.empty()) setStatus("");  // the times' note belongs to the figures
  // How far the page reaches below its window.
  auto b = page->contentBounds();
  // Scrolled to its end, the last row of buttons (66 high) has its finger's reach in the window.
  scrollMax = std::max(0.0, b.yMax - panel->y + std::max(16.0, finger() / 2 - 31) - kViewBottom);
  scrollY = 0;
  page->y = 0;
  scrolledAway.clear();
  if (scroller->parent()) scroller->removeSelf();
  if (scrollMax > 0) viewport->insert(scroller);
  syncHits();
}

bool SceneOverlayGrownups::onScrollTouch(const eng::TouchEvent& ev) {
  auto& in = eng::engine().input();
  if (ev.phase == eng::TouchPhase::Began) {
    scrollFrom = scrollY;
    return false;  // a tap goes on to the control under the finger
  }
  const bool dragging = scrolling && scrollTouch == ev.id;
  if (!dragging && ev.phase == eng::TouchPhase::Moved && std::abs(ev.y - ev.yStart) > kScrollSlop) {
    scrolling = true;
    scrollTouch = ev.id;
    scrollFrom = scrollY;
    in.setFocus(scroller, ev.id);
    auto& native = eng::engine().native();
    if (nameField && native.keyboardFocus() == nameField) native.setKeyboardFocus(nullptr);
  }
  if (!(scrolling && scrollTouch == ev.id)) return false;
  scrollTo(scrollFrom - (ev.y - ev.yStart));
  if (ev.phase == eng::TouchPhase::Ended || ev.phase == eng::TouchPhase::Cancelled) {
    scrolling = false;
    in.setFocus(nullptr, ev.id);
  }
  return true;
}

void SceneOverlayGrownups::scrollTo(double y) {
  scrollY = std::clamp(y, 0.0, scrollMax);
  if (page) page->y = -scrollY;
  syncHits();
}

void SceneOverlayGrownups::syncHits() {
  // What the last scroll turned off comes back first.
  for (auto& [weak, wasVisible] : scrolledAway)
    if (auto o = weak.lock()) (wasVisible ? o->isVisible : o->isHitTestable) = true;
  scrolledAway.clear();
  if (!page || scrollMax <= 0) return;
  const double top = panel->y + kViewTop - 0.5, bottom = panel->y + kViewBottom + 0.5;
  for (const auto& c : page->children()) {
    if (!c->hasTouchListener() || (!c->isVisible && !c->isHitTestable)) continue;
    auto b = c->contentBounds();
    if (b.yMin >= top && b.yMax <= bottom) continue;
    // A picture button is hidden; an invisible touch area stops taking touches.
    const bool visible = c->isVisible;
    (visible ? c->isVisible : c->isHitTestable) = false;
    scrolledAway.emplace_back(c, visible);
  }
}

const SceneOverlayGrownups::Figures& SceneOverlayGrownups::figuresOf(int player) {
  auto kept = figuresKept.find(player);
  if (kept != figuresKept.end()) return kept->second;
  json rec = players().record(player);
  Figures f;
  f.stats = rec.is_object() && rec.contains("stats") ? rec["stats"] : json();
  for (int level = 1; level <= 8; ++level) {
    f.levels.push_back(stats::figures(f.stats, level));
    f.inProgress.push_back(levelInProgress(rec, level));
  }
  f.relaxed = grownupSettingIn(rec, "relaxed");
  return figuresKept[player] = std::move(f);
}

void SceneOverlayGrownups::drawFigures() {
  const Figures& kept = figuresOf(selected);
  const std::vector<stats::LevelFigures>& levels = kept.levels;
  long long most = 1;
  for (const auto& f : levels) most = std::max(most, f.right + f.wrong);
  bool relaxed = kept.relaxed;
  // The bars start after the language's widest "Level N" (the right/wrong column stays put).
  double widest = 0;
  for (int level = 1; level <= 8; ++level) {
    auto probe = eng::newText(nullptr, eng::tr("corner.level", {{"n", std::to_string(level)}}), 0, 0,
                              "Gothm Rounded Medium", ts(22));
    widest = std::max(widest, probe->width());
  }
  const double barLeft = std::clamp(94 + widest + 16, kBarLeft, kBarLeft + 60);
  const double barWidth = kBarWidth - (barLeft - kBarLeft);
  // Two lines a row at a readable size: taller rows on a phone, and the page scrolls.
  const double rowH = std::ceil(kRowHeight + (ts(22) - 22) * 1.2 + (ts(18) - 18) * 1.2);
  double top = kRowsTop;
  for (int level = 1; level <= 8; ++level) {
    const auto& f = levels[static_cast<size_t>(level - 1)];
    const bool open = kept.inProgress[static_cast<size_t>(level - 1)];
    std::string line;
    if (f.right + f.wrong > 0) {
      line = (open ? eng::tr("corner.inProgress") + "   " : std::string()) +
             eng::tr("corner.firstTry", {{"share", f.firstTryShare ? percent(*f.firstTryShare) : "-"}}) + "   " +
             eng::tr("corner.median", {{"time", f.medianSeconds ? seconds(*f.medianSeconds) : "-"}});
      if (!f.missed.empty()) line += "   " + eng::tr("corner.missedMost", {{"kind", kindWords(f.missed.front().first)}});
    }
    // The figures' line goes on over more lines where it would shrink below a readable size.
    const double lineGap = std::ceil(ts(18) * 1.15);
    const size_t lineCount = line.empty() ? 1 : linesFor(line, "Gothm", ts(18), kRight - barLeft);
    const double h = rowH + lineGap * static_cast<double>(lineCount - 1);
    if (level % 2 == 0) box(page, 28, top, kPanelWidth - 56, h, 0.96f, 0.91f, 0.80f, 0.6f);
    newFruitPicture(page, Players::fruits()[static_cast<size_t>(level - 1)], 46, 62, top + rowH / 2);
    fitWidth(*label(page, eng::tr("corner.level", {{"n", std::to_string(level)}}), 94, top + rowH / 2, ts(22), kBrown,
                   "Gothm Rounded Medium"),
             barLeft - 94 - 12);
    if (f.right + f.wrong == 0) {
      fitWidth(*label(page, eng::tr(open ? "corner.inProgress" : "corner.notPlayed"), barLeft, top + rowH / 2, ts(20),
                      open ? kBlue : kSoft),
               kRight - barLeft);
      top += h;
      continue;
    }
    // The chart: right answers green, wrong ones red, on one scale for every level.
    double wRight = barWidth * static_cast<double>(f.right) / static_cast<double>(most);
    double wWrong = barWidth * static_cast<double>(f.wrong) / static_cast<double>(most);
    box(page, barLeft, top + 6, barWidth, 20, 0.90f, 0.84f, 0.72f);
    if (wRight > 0) box(page, barLeft, top + 6, wRight, 20, 96 / 255.0f, 186 / 255.0f, 56 / 255.0f);
    if (wWrong > 0) box(page, barLeft + wRight, top + 6, wWrong, 20, 232 / 255.0f, 70 / 255.0f, 58 / 255.0f);
    fitWidth(*label(page, eng::tr("corner.rightWrong", {{"right", std::to_string(f.right)}, {"wrong", std::to_string(f.wrong)}}),
                   kBarLeft + kBarWidth + 12, top + 16, ts(20)),
             kRight - kBarLeft - kBarWidth - 12);
    labelIn(page, line, barLeft, top + 41 + (rowH - kRowHeight), ts(18), kRight - barLeft, lineGap, kSoft);
    top += h;
  }
  const double stepTop = top + 6;
  double stepBottom = drawNextStep(kept.stats, stepTop);
  if (!timeNoteInStatus()) {
    const double gap = std::ceil(ts(19) * 1.15);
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
  const double buttonsTop = std::max(kButtonsTop, stepBottom + 7), second = buttonsTop + pitch(66 + kButtonGap);
  button(page, "images/sceneGrownups/btnCsv", left, buttonsTop, [] { sceneOverlayGrownups().saveCsv(); });
  button(page, "images/sceneGrownups/btnSettings", right, buttonsTop, [] {
    sceneOverlayGrownups().shown = Page::Settings;
    sceneOverlayGrownups().drawPage();
  });
  button(page, "images/sceneGrownups/btnStartOver", left, second,
         [] { sceneOverlayGrownups().askStartOver(); });
  if (players().hasUndo(selected))
    button(page, "images/sceneGrownups/btnUndo", right, second,
           [] { sceneOverlayGrownups().undoStartOver(); });
}

std::vector<std::string> SceneOverlayGrownups::stepLinesFor(const std::string& leadKey, const facts::TopicFigures& t) {
  // Two or three examples: the third only while the list stays short.
  std::string examples;
  for (size_t i = 0; i < t.examples.size(); ++i) {
    std::string shown = factWords(t.examples[i]);
    std::string sep = t.examples[i].find(',') != std::string::npos ? "; " : ", ";
    if (i >= 2 && examples.size() + sep.size() + shown.size() > 24) break;
    examples += (i ? sep : "") + shown;
  }
  std::string what = eng::tr("step.figures", {{"topic", eng::tr("step.topic." + t.topic)}, {"examples", examples}});
  std::string score = eng::tr("step.score", {{"right", std::to_string(t.right)}, {"shown", std::to_string(t.shown)}});
  std::string one = eng::tr(leadKey, {{"what", eng::tr("step.joined", {{"what", what}, {"score", score}})}});
  // One line while it reads at nearly its full size, else the figures go on a line of their own.
  if (eng::measureTextWidth(one, "Gothm Rounded Medium", kStepSize) * 0.9 <= kStepRoom) return {one};
  return {eng::tr(leadKey, {{"what", what}}), score};
}

// What goes well and what to practise next, in plain words, from the player's facts by the
// rule of facts::nextStep.
double SceneOverlayGrownups::drawNextStep(const json& statsValue, double top) {
  stepLines.clear();
  // Its lines grow on a phone, and the box with them.
  const double grow = ts(kStepSize) / kStepSize;
  double height = std::ceil(kStepHeight * grow);
  stepTop = top;
  stepHeight = height;
  auto stepBox = box(page, 28, top, kPanelWidth - 56, height, 1.0f, 0.97f, 0.86f, 0.9f);
  facts::NextStep step = facts::nextStep(statsValue, facts::today());
  struct Line {
    std::string text;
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
  const double gap = shown.size() <= 2 ? 34 * grow : std::max(21 * grow, std::ceil(size * 1.15));
  height = std::max(height, std::ceil(gap * (static_cast<double>(shown.size()) - 1) + size * 1.6));
  stepHeight = height;
  stepBox->setSize(kPanelWidth - 56, height);
  double y = top + height / 2 - gap * (static_cast<double>(shown.size()) - 1) / 2;
  for (const auto& l : shown) {
    auto t = label(page, l.text, 44 + l.indent, y, size, *l.ink, l.ink == &kSoft ? "Gothm" : "Gothm Rounded Medium");
    fitWidth(*t, kStepRoom - l.indent);
    stepLines.push_back(t);
    y += gap;
  }
  return top + height;
}

void SceneOverlayGrownups::drawSettings() {
  PlayerProfile p = players().profile(selected);
  json rec = players().record(selected);
  const json g = rec.is_object() && rec.contains("grownups") ? rec["grownups"] : json();
  double y = kRowsTop + 20;
  fitWidth(*label(page, eng::tr("corner.name"), 40, y + 30, ts(24), kBrown, "Gothm Rounded Medium"), 150 - 40 - 8);
  // The field's frame: a darker edge around its white box, so it reads as a place to type.
  box(page, 150 - 3, y - 3, 420 + 6, 60 + 6, kSoft.r, kSoft.g, kSoft.b);
  nameField = std::make_shared<eng::TextField>(150, y, 420, 60, eng::TextField::Input::Plain);
  nameField->font = "Gothm Rounded Medium";
  nameField->fontSize = ts(30);
  nameField->setText(p.name);
  page->insert(nameField->view());
  nameField->setListener([](const eng::TextField::Notice& n) { sceneOverlayGrownups().onNameInput(n); });
  tapArea(page, 150, y, 420, 60, [] { sceneOverlayGrownups().focusName(); });

  y += pitch(84);
  // The fruits a finger apart: in one row beside their title, or on a phone in rows below it.
  const double cell = pitch(72);
  double fruitsLeft = 180;
  size_t perRow = Players::fruits().size();
  if (cell > 72) {
    fitWidth(*label(page, eng::tr("corner.fruit"), 40, y + ts(24) * 0.6, ts(24), kBrown, "Gothm Rounded Medium"),
             kRight - 40);
    y += ts(24) * 1.3;
    fruitsLeft = 40 + cell / 2;
    perRow = static_cast<size_t>(std::max(1.0, std::floor((kRight - 40) / cell)));
  } else {
    fitWidth(*label(page, eng::tr("corner.fruit"), 40, y + 36, ts(24), kBrown, "Gothm Rounded Medium"),
             180 - 34 - 40 - 8);
  }
  for (size_t i = 0; i < Players::fruits().size(); ++i) {
    const std::string& fruit = Players::fruits()[i];
    double cx = fruitsLeft + cell * static_cast<double>(i % perRow);
    double top = y + cell * static_cast<double>(i / perRow);
    if (fruit == p.fruit) box(page, cx - 34, top, 68, 72, 1.0f, 0.85f, 0.35f, 0.55f);
    newFruitPicture(page, fruit, 58, cx, top + 36);
    tapArea(page, cx - 34, top, 68, 72, [fruit] { sceneOverlayGrownups().chooseFruit(fruit); });
  }
  const size_t fruitRows = (Players::fruits().size() + perRow - 1) / perRow;
  y += cell * static_cast<double>(fruitRows - 1) + std::max(100.0, cell + 28);

  // The switches share the room the first four had; more of them stand closer together.
  auto isOn = [&g](const std::string& n) { return g.is_object() && g.contains(n) && g[n].is_boolean() && g[n].get<bool>(); };
  const double rows = static_cast<double>(std::size(kSettings) + 1);
  const double rowHeight = std::min(64.0, 4 * 64.0 / rows);
  // On a phone each row still stands a finger from the next; its words as large as the row allows.
  const double rowH = pitch(rowHeight), k = std::min(1.0, rowH / 64);
  auto switchRow = [&](bool on, const char* title, const char* detail, std::function<void()> tapped) {
    const double markSize = std::min(40.0, rowHeight - 10);
    const double titleSize = ts(24 * std::sqrt(k)), detailSize = ts(18 * std::sqrt(k));
    const std::string titleText = eng::tr(title), detailText = eng::tr(detail);
    // Words that would shrink below a readable size take more lines, and their row grows.
    const size_t titleLines = linesFor(titleText, "Gothm Rounded Medium", titleSize, kRight - 96);
    const size_t detailLines = linesFor(detailText, "Gothm", detailSize, kRight - 96);
    const double titleGap = std::ceil(titleSize * 1.1), detailGap = std::ceil(detailSize * 1.15);
    const double extra = titleGap * static_cast<double>(titleLines - 1) + detailGap * static_cast<double>(detailLines - 1);
    const double h = rowH + extra, mid = y + rowH / 2;
    auto mark = eng::newImage(page, on ? "images/slideoutMenu/radiobuttonIsOn.png" : "images/slideoutMenu/radiobuttonIsOff.png",
                              markSize, markSize);
    mark->setAnchor(0.5, 0.5);
    mark->x = 62;
    mark->y = y + h / 2 - 2 * k;
    labelIn(page, titleText, 96, mid - ts(18 * std::sqrt(k)) * 0.6 - 2 * k, titleSize, kRight - 96, titleGap, kBrown,
            "Gothm Rounded Medium");
    labelIn(page, detailText, 96, mid + ts(24 * std::sqrt(k)) * 0.58 + titleGap * static_cast<double>(titleLines - 1),
            detailSize, kRight - 96, detailGap, kSoft);
    tapArea(page, 30, y, kPanelWidth - 60, h, std::move(tapped));
    y += h;
  };
  bool youngest = true;
  for (const char* n : kForTheYoungest) youngest = youngest && isOn(n);
  switchRow(youngest, "corner.youngest", "corner.youngestNote", [] { sceneOverlayGrownups().setUpForTheYoungest(); });
  for (const auto& row : kSettings) {
    std::string name = row.name;
    switchRow(isOn(name), row.title, row.detail, [name] { sceneOverlayGrownups().toggleSetting(name); });
  }
  const double noteGap = std::ceil(ts(18) * 1.15);
  y += 8;  // apart from the last switch's words
  const size_t noteLines = labelIn(page, eng::tr("corner.switchesNote"), 40, y + ts(18) / 2 + 1, ts(18), kRight - 40, noteGap, kSoft);
  // The note stands clear of the first slider's knob and of the finger's reach around it.
  y += ts(18) + noteGap * static_cast<double>(noteLines - 1) + std::max(22.0, pitch(44) / 2) + 12;
  const double last = drawVolumes(y);

  // The language row and the button beside it stand a finger below the last slider.
  const double bottom = std::max(kButtonsTop + 66 + kButtonGap, std::ceil(last + std::max(finger() - 33, pitch(44) / 2 + 2)));
  drawLanguage(bottom);
  button(page, "images/sceneGrownups/btnProgress", kPanelWidth - 40 - 300, bottom, [] {
    sceneOverlayGrownups().shown = Page::Figures;
    sceneOverlayGrownups().drawPage();
  });
}

// The device's language: its own name between two arrows; a tap on either half steps it.
void SceneOverlayGrownups::drawLanguage(double top) {
  const double w = kLanguageWidth, h = std::max(66.0, std::ceil(ts(16) * 1.15 + ts(26) * 1.15)), x = 40;
  box(page, x, top, w, h, 1, 1, 1, 0.9f);
  auto caption = label(page, eng::tr("corner.language"), 0, 0, ts(16), kSoft);
  caption->setAnchor(0.5, 0.5);
  caption->x = x + w / 2;
  caption->y = top + 16 * h / 66;
  fitWidth(*caption, w - 110);
  const eng::Locale& l = eng::locale();
  std::string name = l.code();
  for (const auto& lang : l.languages())
    if (lang.code == l.code()) name = lang.name;
  languageName = label(page, name, 0, 0, ts(26), kBrown, "Gothm Rounded Medium");
  languageName->setAnchor(0.5, 0.5);
  languageName->x = x + w / 2;
  languageName->y = top + 44 * h / 66;
  fitWidth(*languageName, w - 110);
  for (int side = 0; side < 2; ++side) {
    auto arrow = label(page, side == 0 ? "<" : ">", 0, 0, 34, kBlue, "Gothm Rounded Medium");
    arrow->setAnchor(0.5, 0.5);
    arrow->x = side == 0 ? x + 24 : x + w - 24;
    arrow->y = top + h / 2;
    int step = side == 0 ? -1 : 1;
    tapArea(page, x + w / 2 * side, top, w / 2, h, [step] { sceneOverlayGrownups().stepLanguage(step); });
  }
}

void SceneOverlayGrownups::stepLanguage(int step) {
  const auto& all = eng::locale().languages();
  if (all.size() < 2 || switchingLanguage) return;
  size_t at = 0;
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].code == eng::locale().code()) at = i;
  const auto n = static_cast<long>(all.size());
  std::string code = all[static_cast<size_t>(((static_cast<long>(at) + step) % n + n) % n)].code;
  // In the page the language's files are fetched first; on the desktop they are on disk.
  switchingLanguage = true;
  eng::web::fetchLanguage(code, [code](bool ok) {
    auto& self = sceneOverlayGrownups();
    self.switchingLanguage = false;
    if (!ok) {
      eng::logError("scene_overlay_grownups::stepLanguage cannot fetch the files of " + code);
      self.setStatus(eng::tr("corner.languageFailed"));
      return;
    }
    self.useLanguage(code);
  });
}

void SceneOverlayGrownups::useLanguage(const std::string& code) {
  if (!eng::locale().set(code)) return;
  auto& local = eng::engine().localSettings();
  local.set("lang", code);
  if (!local.save()) setStatus(eng::tr("corner.settingFailed"));
  eng::logInfo("scene_overlay_grownups::useLanguage " + code);
  eventManager().dispatchEvent(events::LANGUAGE_CHANGED, {{"lang", code}});
  if (eng::engine().scenes().overlayName() != scenes::SCENE_OVERLAY_GROWNUPS || !page) return;
  drawTabs();
  drawPage();
}

double SceneOverlayGrownups::drawVolumes(double top) {
  sliders.clear();
  const Sound::Kind kinds[] = {Sound::Kind::Voice, Sound::Kind::Effects, Sound::Kind::Music};
  const char* names[] = {"corner.voice", "corner.effects", "corner.music"};
  for (size_t i = 0; i < 3; ++i) {
    double y = top + pitch(44) * static_cast<double>(i);
    Slider s;
    s.kind = kinds[i];
    s.title = label(page, eng::tr(names[i]), 40, y, ts(22), kBrown, "Gothm Rounded Medium");
    fitWidth(*s.title, kSliderLeft - 17 - 40 - 4);  // clear of the knob at zero
    s.track = box(page, kSliderLeft, y - 5, kSliderWidth, 10, 0.86f, 0.78f, 0.64f);
    s.fill = box(page, kSliderLeft, y - 5, 1, 10, 96 / 255.0f, 186 / 255.0f, 56 / 255.0f);
    s.knob = eng::newImage(page, "images/slideoutMenu/radiobuttonIsOn.png", 34, 34);
    s.knob->setAnchor(0.5, 0.5);
    s.knob->y = y;
    s.value = label(page, "", kSliderLeft + kSliderWidth + 26, y, ts(20));
    size_t index = i;
    auto area = eng::newRect(page, 0, 0, kSliderWidth + 40, pitch(44) - 4);
    area->setAnchor(0, 0);
    area->x = kSliderLeft - 20;
    area->y = y - (pitch(44) - 4) / 2;
    area->isVisible = false;
    area->isHitTestable = true;
    area->addTouchListener([this, index](const eng::TouchEvent& e) {
      if (index >= sliders.size()) return true;
      auto& in = eng::engine().input();
      if (e.phase == eng::TouchPhase::Began) in.setFocus(sliders[index].area.lock(), e.id);
      if (e.phase == eng::TouchPhase::Ended || e.phase == eng::TouchPhase::Cancelled) in.setFocus(nullptr, e.id);
      if (e.phase != eng::TouchPhase::Cancelled)
        setVolume(index, (e.x - panel->x - kSliderLeft) / kSliderWidth);
      return true;
    });
    s.area = area;
    sliders.push_back(s);
    showVolume(i);
  }
  markSlider();
  return top + pitch(44) * 2;
}

void SceneOverlayGrownups::showVolume(size_t index) {
  if (index >= sliders.size()) return;
  Slider& s = sliders[index];
  double v = sound().volume(s.kind);
  s.fill->setSize(std::max(1.0, v * kSliderWidth), 10);
  s.knob->x = kSliderLeft + v * kSliderWidth;
  s.value->setText(percent(v));
}

void SceneOverlayGrownups::setVolume(size_t index, double v) {
  if (index >= sliders.size()) return;
  sound().setVolume(sliders[index].kind, std::clamp(v, 0.0, 1.0));
  showVolume(index);
}

void SceneOverlayGrownups::markSlider() {
  for (size_t i = 0; i < sliders.size(); ++i) {
    const Ink& ink = i == sliderIndex ? kBlue : kBrown;
    sliders[i].title->setFillColor(ink.r, ink.g, ink.b);
  }
}

bool SceneOverlayGrownups::saveCsv() {
  const std::string path = csvPath();
  const std::string factsPath =
      path.empty() ? "" : (std::filesystem::path(path).parent_path() / kFactsCsvFileName).string();
  const std::string text = csvText();
  auto& native = eng::engine().native();
  const bool written =
      !path.empty() && eng::writeFileAtomic(path, text) && eng::writeFileAtomic(factsPath, factsCsvText());
  if (eng::web::inBrowser()) {
    // The page's own folder is out of a parent's reach: the file is downloaded or shared.
    if (!native.offerFile(kCsvFileName, "text/csv", text)) {
      eng::logError("scene_overlay_grownups::saveCsv the page could not hand over the file");
      setStatus(eng::tr("corner.csvFailed"));
      return false;
    }
    eng::logInfo("scene_overlay_grownups::saveCsv offered " + std::string(kCsvFileName));
    setStatus(eng::tr("corner.csvOffered", {{"name", kCsvFileName}}));
    return true;
  }
  if (!written) {
    eng::logError("scene_overlay_grownups::saveCsv cannot write " + path);
    setStatus(eng::tr("corner.csvFailed"));
    return false;
  }
  eng::logInfo("scene_overlay_grownups::saveCsv " + path);
  setStatus("");
  showCsvCard(path);
  return true;
}

// Where the file went, in full, and the folder a tap away where the system can show it.
void SceneOverlayGrownups::showCsvCard(const std::string& path) {
  closeConfirm();
  confirm = eng::newGroup(panel);
  auto shade = box(confirm, 0, 0, kPanelWidth, kPanelHeight, 0, 0, 0, 0.45f);
  shade->addTouchListener([](const eng::TouchEvent&) { return true; });
  const double cardW = 640, x = (kPanelWidth - cardW) / 2, room = cardW - 60;
  // The path is broken after a "/" so that every line fits at a readable size.
  std::vector<std::string> lines;
  std::string words = eng::tr("corner.csvSaved", {{"path", path}}), line;
  auto fits = [&](const std::string& t) { return eng::measureTextWidth(t, "Gothm", ts(24)) <= room; };
  size_t from = 0;
  while (from < words.size()) {
    size_t cut = words.find_first_of("/ ", from);
    std::string piece = words.substr(from, cut == std::string::npos ? std::string::npos : cut + 1 - from);
    from = cut == std::string::npos ? words.size() : cut + 1;
    if (!line.empty() && !fits(line + piece)) {
      lines.push_back(line);
      line.clear();
    }
    line += piece;
    // A folder name longer than the card's line is broken between its letters.
    if (!fits(line)) {
      auto parts = wrapped(line, "Gothm", ts(24), room);
      lines.insert(lines.end(), parts.begin(), parts.end() - 1);
      line = parts.back();
    }
  }
  if (!line.empty()) lines.push_back(line);
  const double lineH = std::ceil(ts(24) * 1.4), cardH = 60 + lineH * static_cast<double>(lines.size()) + 130;
  const double top = std::max(kRowsTop, (kPanelHeight - cardH) / 2);
  auto card = box(confirm, x, top, cardW, cardH, 1.0f, 0.98f, 0.93f);
  card->addTouchListener([](const eng::TouchEvent&) { return true; });
  for (size_t i = 0; i < lines.size(); ++i)
    fitWidth(*label(confirm, lines[i], x + 30, top + 48 + lineH * static_cast<double>(i), ts(24)), room);
  const double by = top + cardH - 100;
  auto textButton = [&](const std::string& words, double bx, double bw, std::function<void()> fn) {
    box(confirm, bx, by, bw, 76, kBlue.r, kBlue.g, kBlue.b);
    auto t = label(confirm, words, 0, 0, ts(26), Ink{1, 1, 1}, "Gothm Rounded Medium");
    t->setAnchor(0.5, 0.5);
    t->x = bx + bw / 2;
    t->y = by + 38;
    fitWidth(*t, bw - 24);
    tapArea(confirm, bx, by, bw, 76, std::move(fn));
  };
  if (eng::engine().native().canOpenFolder()) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    textButton(eng::tr("corner.openFolder"), x + 30, 340, [folder] {
      if (!eng::engine().native().openFolder(folder)) {
        eng::logError("scene_overlay_grownups::openFolder cannot show " + folder);
        sceneOverlayGrownups().setStatus(eng::tr("corner.folderFailed"));
      }
      sceneOverlayGrownups().closeConfirm();
    });
  }
  textButton(eng::tr("alert.ok"), x + cardW - 30 - 200, 200, [] { sceneOverlayGrownups().closeConfirm(); });
}

void SceneOverlayGrownups::askStartOver() {
  closeConfirm();
  confirm = eng::newGroup(panel);
  askingStartOver = true;
  auto shade = box(confirm, 0, 0, kPanelWidth, kPanelHeight, 0, 0, 0, 0.45f);
  shade->addTouchListener([](const eng::TouchEvent&) { return true; });
  auto card = eng::newImage(confirm, "images/sceneGrownups/confirm.png", 600, 400);
  card->setAnchor(0, 0);
  card->x = (kPanelWidth - 600) / 2;
  card->y = 280;
  card->addTouchListener([](const eng::TouchEvent&) { return true; });
  auto who = label(confirm, players().profile(selected).displayName(), 0, 0, ts(26), kBrown, "Gothm Rounded Medium");
  fitWidth(*who, 560);
  who->setAnchor(0.5, 0.5);
  who->x = kPanelWidth / 2;
  who->y = 280 + 240;
  double left = (kPanelWidth - 300 - 240 - kButtonGap) / 2;
  button(confirm, "images/sceneGrownups/btnStartOver", left, 280 + 290, [] { sceneOverlayGrownups().startOver(); });
  button(confirm, "images/sceneGrownups/btnCancel", left + 300 + kButtonGap, 280 + 287,
         [] { sceneOverlayGrownups().closeConfirm(); });
}

void SceneOverlayGrownups::closeConfirm() {
  if (confirm) confirm->removeSelf();
  confirm.reset();
  askingStartOver = false;
}

void SceneOverlayGrownups::startOver() {
  closeConfirm();
  bool current = selected == players().current();
  // The level in play must not write into the cleared record.
  if (current && hooks().stopPlay) hooks().stopPlay();
  figuresKept.erase(selected);
  if (!players().startOver(selected, clearForStartOver)) {
    setStatus(eng::tr("corner.startOverFailed"));
    return;
  }
  setStatus(eng::tr("corner.startedOver", {{"name", players().profile(selected).displayName()}}));
  if (current) eventManager().dispatchEvent(events::SCENE_CHANGE, {{"sceneName", scenes::SCENE_START}});
  drawPage();
}

bool SceneOverlayGrownups::undoStartOver() {
  bool current = selected == players().current();
  if (!players().hasUndo(selected)) return false;
  if (current && hooks().stopPlay) hooks().stopPlay();
  figuresKept.erase(selected);
  if (!players().undoStartOver(selected)) {
    setStatus(eng::tr("corner.undoFailed"));
    return false;
  }
  setStatus(eng::tr("corner.undone", {{"name", players().profile(selected).displayName()}}));
  if (current) eventManager().dispatchEvent(events::SCENE_CHANGE, {{"sceneName", scenes::SCENE_START}});
  drawTabs();
  drawPage();
  return true;
}

void SceneOverlayGrownups::toggleSetting(const std::string& name) {
  json rec = players().record(selected);
  json g = rec.is_object() && rec.contains("grownups") && rec["grownups"].is_object() ? rec["grownups"] : json::object();
  for (const auto& n : grownupSettingNames())
    if (!g.contains(n) || !g[n].is_boolean()) g[n] = false;
  if (!g.contains(name)) return;
  g[name] = !g[name].get<bool>();
  figuresKept.erase(selected);
  if (!players().setKey(selected, "grownups", g)) setStatus(eng::tr("corner.settingFailed"));
  drawPage();
}

void SceneOverlayGrownups::setUpForTheYoungest() {
  json rec = players().record(selected);
  json g = rec.is_object() && rec.contains("grownups") && rec["grownups"].is_object() ? rec["grownups"] : json::object();
  for (const auto& n : grownupSettingNames())
    if (!g.contains(n) || !g[n].is_boolean()) g[n] = false;
  for (const char* n : kForTheYoungest) g[n] = true;
  if (!players().setKey(selected, "grownups", g)) setStatus(eng::tr("corner.settingFailed"));
  drawPage();
}

void SceneOverlayGrownups::chooseFruit(const std::string& fruit) {
  PlayerProfile p = players().profile(selected);
  players().setProfile(selected, p.name, fruit);
  drawTabs();
  drawPage();
}

void SceneOverlayGrownups::focusName() {
  if (nameField) eng::engine().native().setKeyboardFocus(nameField);
}

void SceneOverlayGrownups::onNameInput(const eng::TextField::Notice& n) {
  if (n.phase == "editing" && nameField) {
    // Kept to what a name tag can show while typing.
    std::string clean = Players::cleanName(n.text);
    if (clean != n.text && n.text.size() > clean.size() + 1) nameField->setText(clean);
    return;
  }
  if (n.phase != "submitted" && n.phase != "ended") return;
  PlayerProfile p = players().profile(selected);
  std::string name = Players::cleanName(n.text);
  if (name != p.name) {
    players().setProfile(selected, name, p.fruit);
    drawTabs();
  }
  if (n.phase == "submitted") eng::engine().native().setKeyboardFocus(nullptr);
}

bool SceneOverlayGrownups::onKey(const eng::KeyEvent& k) {
  if (k.phase != "up" || eng::engine().scenes().overlayName() != scenes::SCENE_OVERLAY_GROWNUPS) return false;
  if (nameField && eng::engine().native().keyboardFocus() == nameField) return false;  // typing
  const std::string& key = k.keyName;
  if (confirm) {
    if (key == "return" && askingStartOver) startOver();
    else if (key == "return" || key == "back") closeConfirm();
    return true;
  }
  if (key == "pagedown" || key == "pageup") scrollTo(scrollY + (key == "pagedown" ? 1 : -1) * (kViewBottom - kViewTop) * 0.8);
  else if (key == "wheeldown" || key == "wheelup") scrollTo(scrollY + (key == "wheeldown" ? 1 : -1) * 80);
  else if (key.size() == 1 && key[0] >= '1' && key[0] <= '4') select(key[0] - '0');
  else if (key == "back") close();
  else if (key == "s") {
    shown = shown == Page::Figures ? Page::Settings : Page::Figures;
    drawPage();
  } else if (key == "c") saveCsv();
  else if (key == "o") askStartOver();
  else if (key == "u") undoStartOver();
  else if (shown == Page::Settings && key == "n") focusName();
  else if (shown == Page::Settings && key == "l") stepLanguage(1);
  else if (shown == Page::Settings && key == "y") setUpForTheYoungest();
  else if (shown == Page::Settings && !sliders.empty() && (key == "up" || key == "down" || key == "tab")) {
    sliderIndex = key == "up" ? (sliderIndex + sliders.size() - 1) % sliders.size() : (sliderIndex + 1) % sliders.size();
    markSlider();
  } else if (shown == Page::Settings && sliderIndex < sliders.size() && (key == "left" || key == "right")) {
    setVolume(sliderIndex, sound().volume(sliders[sliderIndex].kind) + (key == "left" ? -0.1 : 0.1));
  }
  else if (shown == Page::Settings) {
    for (const auto& row : kSettings)
      if (key == row.key) toggleSetting(row.name);
  } else {
    return false;
  }
  return true;
}

void makeSceneOverlayGrownups(eng::Scene& scene) {
  scene.create = [](eng::Scene& s) { sceneOverlayGrownups().create(s); };
  scene.show = [](eng::Scene& s, eng::Phase p) {
    if (p == eng::Phase::Will) sceneOverlayGrownups().showWill(s);
  };
  scene.hide = [](eng::Scene& s, eng::Phase p) {
    if (p == eng::Phase::Will) sceneOverlayGrownups().hideWill(s);
    else sceneOverlayGrownups().hideDid(s);
  };
}

}  // namespace tf
