// The settings page: the player's name, fruit and switches, the device's volumes and language.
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
#include "modules/scenery/mirroring.hpp"
#include "modules/scenery/uiAppControls.hpp"
#include "modules/scenery/uiBackground.hpp"
#include "scenes/scene_overlay_players.hpp"
#include "scenes/scene_overlay_grownups_drawing.hpp"

namespace tf {

using nlohmann::json;
using namespace corner;

namespace {

// What "For ages 3 to 4" turns on; each stays a switch of its own.
const char* const kForTheYoungest[] = {"relaxed", "listenFirst", "hints", "readAll"};

}  // namespace

// Lays the page out from the top down, with y as the running top edge: each block is drawn at y
// and then adds its own height, so a block that grows pushes everything below it. The profile and
// record are read afresh on each call, which is why the tap handlers only store their change and
// then call drawPage.
void SceneOverlayGrownups::drawSettings() {
  PlayerProfile p = players().profile(selected);
  json rec = players().record(selected);
  // Stays a null value when the record has no "grownups" entry; isOn below then answers false for
  // every switch.
  const json g = rec.is_object() && rec.contains("grownups") ? rec["grownups"] : json();
  double y = kRowsTop + 20;
  // The title starts at 40 and the field at 150, so 102 units are left for it once 8 are kept as a
  // gap.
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
  // The centre of the first fruit, not its left edge. By default all fruits share one row.
  double fruitsLeft = 180;
  size_t perRow = Players::fruits().size();
  // pitch gives back more than 72 only where a finger needs more room than that; the title then
  // gets a line of its own and the fruits start below it.
  if (cell > 72) {
    fitWidth(*label(page, eng::tr("corner.fruit"), 40, y + ts(24) * 0.6, ts(24), kBrown, "Gothm Rounded Medium"),
             kRight - 40);
    y += ts(24) * 1.3;
    fruitsLeft = 40 + cell / 2;
    // At least one fruit stands in a row however wide the cell is; a perRow of zero would break
    // the division and remainder below.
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
  // Rounds up so a part-filled last row counts: 5 fruits at 2 in a row give (5 + 1) / 2 = 3 rows.
  const size_t fruitRows = (Players::fruits().size() + perRow - 1) / perRow;
  // Steps over the rows above the last, then over the last one with its margin. With the plain
  // cell of 72 and one row this is 0 + max(100, 100) = 100.
  y += cell * static_cast<double>(fruitRows - 1) + std::max(100.0, cell + 28);

  // The switches share the room the first four had; more of them stand closer together.
  auto isOn = [&g](const std::string& n) { return g.is_object() && g.contains(n) && g[n].is_boolean() && g[n].get<bool>(); };
  // One row more than the settings themselves, for the "youngest" row that stands first.
  const double rows = static_cast<double>(std::size(kSettings) + 1);
  // The room is 4 x 64 = 256 units: up to four rows keep 64 each, while eight would get 32 each.
  const double rowHeight = std::min(64.0, 4 * 64.0 / rows);
  // On a phone each row still stands a finger from the next; its words as large as the row allows.
  const double rowH = pitch(rowHeight), k = std::min(1.0, rowH / 64);
  // Draws one row at the current y and then moves y below it, so the order of the calls is the
  // order on the page. It captures by reference and must not be kept beyond this method; only
  // tapped lives on, in the tap area.
  auto switchRow = [&](bool on, const char* title, const char* detail, std::function<void()> tapped) {
    const double markSize = std::min(40.0, rowHeight - 10);
    // The words shrink by the square root of the row's shrinking, so they stay larger than the row
    // alone would suggest: a rowH of 32 gives k = 0.5, and the title is sized from 24 x 0.71,
    // about 17.
    const double titleSize = ts(24 * std::sqrt(k)), detailSize = ts(18 * std::sqrt(k));
    const std::string titleText = eng::tr(title), detailText = eng::tr(detail);
    // Words that would shrink below a readable size take more lines, and their row grows.
    const size_t titleLines = linesFor(titleText, "Gothm Rounded Medium", titleSize, kRight - 96);
    const size_t detailLines = linesFor(detailText, "Gothm", detailSize, kRight - 96);
    const double titleGap = std::ceil(titleSize * 1.1), detailGap = std::ceil(detailSize * 1.15);
    // Only lines after the first add height, so a row with one line of each keeps exactly rowH.
    const double extra = titleGap * static_cast<double>(titleLines - 1) + detailGap * static_cast<double>(detailLines - 1);
    // mid is the middle of the row before it grew. The words are placed from it, so their first
    // line stays put and further lines run downwards, while the mark is centred on the full height
    // h.
    const double h = rowH + extra, mid = y + rowH / 2;
    auto mark = eng::newImage(page, on ? "images/slideoutMenu/radiobuttonIsOn.png" : "images/slideoutMenu/radiobuttonIsOff.png",
                              markSize, markSize);
    mark->setAnchor(0.5, 0.5);
    mark->x = 62;
    mark->y = y + h / 2 - 2 * k;
    labelIn(page, titleText, 96, mid - ts(18 * std::sqrt(k)) * 0.6 - 2 * k, titleSize, kRight - 96, titleGap, kBrown,
            "Gothm Rounded Medium");
    // The detail moves down by the title's additional lines, or the two would overlap.
    labelIn(page, detailText, 96, mid + ts(24 * std::sqrt(k)) * 0.58 + titleGap * static_cast<double>(titleLines - 1),
            detailSize, kRight - 96, detailGap, kSoft);
    tapArea(page, 30, y, kPanelWidth - 60, h, std::move(tapped));
    y += h;
  };
  // This row has no stored value of its own: it shows on only while every setting in
  // kForTheYoungest is on, so turning one of them off clears it too.
  bool youngest = true;
  for (const char* n : kForTheYoungest) youngest = youngest && isOn(n);
  switchRow(youngest, "corner.youngest", "corner.youngestNote", [] { sceneOverlayGrownups().setUpForTheYoungest(); });
  for (const auto& row : kSettings) {
    // The tap handler captures its own copy of the name, because it runs after this loop has
    // ended.
    std::string name = row.name;
    switchRow(isOn(name), row.title, row.detail, [name] { sceneOverlayGrownups().toggleSetting(name); });
  }
  const double noteGap = std::ceil(ts(18) * 1.15);
  y += 8;  // apart from the last switch's words
  // labelIn reports how many lines the note took, and the step below needs that count to clear a
  // note that wraps.
  const size_t noteLines = labelIn(page, eng::tr("corner.switchesNote"), 40, y + ts(18) / 2 + 1, ts(18), kRight - 40, noteGap, kSoft);
  // The note stands clear of the first slider's knob and of the finger's reach around it.
  y += ts(18) + noteGap * static_cast<double>(noteLines - 1) + std::max(22.0, pitch(44) / 2) + 12;
  // The centre line of the last slider, not its lower edge; the space below it is added in the
  // next step.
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
  // Normally 66 high, and higher only when the two lines of words need it: sizes 16 and 26 take
  // 18.4 + 29.9, which rounds up to 49, so 66 stands. The caption and the name sit at 16/66 and
  // 44/66 of the height and spread with it.
  const double w = kLanguageWidth, h = std::max(66.0, std::ceil(ts(16) * 1.15 + ts(26) * 1.15)), x = 40;
  box(page, x, top, w, h, 1, 1, 1, 0.9f);
  auto caption = label(page, eng::tr("corner.language"), 0, 0, ts(16), kSoft);
  caption->setAnchor(0.5, 0.5);
  caption->x = x + w / 2;
  caption->y = top + 16 * h / 66;
  // Leaves 55 units at each side for the arrows, whose centres are 24 from the edges.
  fitWidth(*caption, w - 110);
  const eng::Locale& l = eng::locale();
  // The code itself is shown if no entry in the list of languages matches it.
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
    // The whole half of the box is the target, not just the arrow: side 0 starts at x, side 1 at x
    // + w / 2.
    tapArea(page, x + w / 2 * side, top, w / 2, h, [step] { sceneOverlayGrownups().stepLanguage(step); });
  }
}

// Moves one place through the list of languages and wraps at both ends. It does nothing with fewer
// than two languages, or while an earlier step is still waiting for its files, so quick taps
// cannot start two switches at once.
void SceneOverlayGrownups::stepLanguage(int step) {
  const auto& all = eng::locale().languages();
  if (all.size() < 2 || switchingLanguage) return;
  size_t at = 0;
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].code == eng::locale().code()) at = i;
  // Signed on purpose: at + step can be -1, which an unsigned type would turn into a huge number.
  const auto n = static_cast<long>(all.size());
  // The remainder of a negative number is negative in C++, hence the added n. With 3 languages,
  // stepping back from 0 gives -1 % 3 = -1, then -1 + 3 = 2, the last one.
  std::string code = all[static_cast<size_t>(((static_cast<long>(at) + step) % n + n) % n)].code;
  // In the page the language's files are fetched first; on the desktop they are on disk.
  switchingLanguage = true;
  // The flag is set before this call and cleared first thing in the callback, so both outcomes
  // allow another step. On failure the language in use is left as it was.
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

// The locale changes first, so that listeners to LANGUAGE_CHANGED and the redraw below already get
// the new words. A language that cannot be set stops everything here; a choice that cannot be
// saved is only reported and still applies.
void SceneOverlayGrownups::useLanguage(const std::string& code) {
  if (!eng::locale().set(code)) return;
  auto& local = eng::engine().localSettings();
  local.set("lang", code);
  if (!local.save()) setStatus(eng::tr("corner.settingFailed"));
  eng::logInfo("scene_overlay_grownups::useLanguage " + code);
  eventManager().dispatchEvent(events::LANGUAGE_CHANGED, {{"lang", code}});
  // The fetch may finish after this overlay was left, and then there is no page to redraw.
  if (eng::engine().scenes().overlayName() != scenes::SCENE_OVERLAY_GROWNUPS || !page) return;
  placeFrame();
  drawTabs();
  drawPage();
}

// Takes the centre line of the first slider and returns that of the third, two pitches lower. The
// old sliders are dropped first, as their parts belonged to the page drawn before.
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
    // The touch area reaches 20 units beyond each end of the track, so the knob can be caught at 0
    // and at full. It is 4 units lower than the pitch, which keeps neighbouring areas apart.
    auto area = eng::newRect(page, 0, 0, kSliderWidth + 40, pitch(44) - 4);
    area->setAnchor(0, 0);
    area->x = kSliderLeft - 20;
    area->y = y - (pitch(44) - 4) / 2;
    // Not drawn, yet it must still receive touches, so hit testing is switched on separately.
    area->isVisible = false;
    area->isHitTestable = true;
    // One listener serves press, drag and release: the focus is taken for this touch's id at the
    // start and given back at the end or on cancel. The index is checked because the list of
    // sliders is emptied at each redraw.
    area->addTouchListener([this, index](const eng::TouchEvent& e) {
      if (index >= sliders.size()) return true;
      auto& in = eng::engine().input();
      if (e.phase == eng::TouchPhase::Began) in.setFocus(sliders[index].area.lock(), e.id);
      if (e.phase == eng::TouchPhase::Ended || e.phase == eng::TouchPhase::Cancelled) in.setFocus(nullptr, e.id);
      // A cancelled touch leaves the volume where the last movement put it. Otherwise the position
      // is mirrored back where needed and turned into a share of the track, so its middle gives
      // 0.5.
      if (e.phase != eng::TouchPhase::Cancelled)
        setVolume(index, (mirroredX(e.x - panel->x, kPanelWidth) - kSliderLeft) / kSliderWidth);
      return true;
    });
    // Held weakly here; the listener locks it when a touch begins.
    s.area = area;
    sliders.push_back(s);  // drawPage shows each volume once the page is laid out
  }
  markSlider();
  return top + pitch(44) * 2;
}

// Reads the volume back from sound() rather than taking it as an argument, so the slider shows
// what is really set. The fill keeps a width of 1 even at zero, and the knob's place is mirrored
// here because this runs after the page's layout.
void SceneOverlayGrownups::showVolume(size_t index) {
  if (index >= sliders.size()) return;
  Slider& s = sliders[index];
  double v = sound().volume(s.kind);
  s.fill->setSize(std::max(1.0, v * kSliderWidth), 10);
  s.knob->x = mirroredX(kSliderLeft + v * kSliderWidth, kPanelWidth);
  s.value->setText(percent(v));
}

// Touches beyond the ends of the track arrive as values outside 0 to 1: 10 units left of it is
// below zero and becomes 0.
void SceneOverlayGrownups::setVolume(size_t index, double v) {
  if (index >= sliders.size()) return;
  sound().setVolume(sliders[index].kind, std::clamp(v, 0.0, 1.0));
  showVolume(index);
}

// Only the title's colour tells which slider sliderIndex points at, so this must follow each
// change of that index.
void SceneOverlayGrownups::markSlider() {
  for (size_t i = 0; i < sliders.size(); ++i) {
    const Ink& ink = i == sliderIndex ? kBlue : kBrown;
    sliders[i].title->setFillColor(ink.r, ink.g, ink.b);
  }
}

// Fills in each known setting that is missing or not a boolean as false before flipping one, so a
// complete set is stored. A name found neither in the list nor in the record changes nothing.
void SceneOverlayGrownups::toggleSetting(const std::string& name) {
  json rec = players().record(selected);
  json g = rec.is_object() && rec.contains("grownups") && rec["grownups"].is_object() ? rec["grownups"] : json::object();
  for (const auto& n : grownupSettingNames())
    if (!g.contains(n) || !g[n].is_boolean()) g[n] = false;
  if (!g.contains(name)) return;
  g[name] = !g[name].get<bool>();
  figuresKept.erase(selected);
  // A failed store is reported, and the redraw that follows reads the record again instead of
  // assuming the new value.
  if (!players().setKey(selected, "grownups", g)) setStatus(eng::tr("corner.settingFailed"));
  drawPage();
}

// Only ever turns settings on: a second tap does not undo the first, and each has to be switched
// off in its own row. Settings outside the group keep their values.
void SceneOverlayGrownups::setUpForTheYoungest() {
  json rec = players().record(selected);
  json g = rec.is_object() && rec.contains("grownups") && rec["grownups"].is_object() ? rec["grownups"] : json::object();
  for (const auto& n : grownupSettingNames())
    if (!g.contains(n) || !g[n].is_boolean()) g[n] = false;
  for (const char* n : kForTheYoungest) g[n] = true;
  if (!players().setKey(selected, "grownups", g)) setStatus(eng::tr("corner.settingFailed"));
  drawPage();
}

// setProfile takes name and fruit together, so the present name is read first and passed along
// unchanged.
void SceneOverlayGrownups::chooseFruit(const std::string& fruit) {
  PlayerProfile p = players().profile(selected);
  players().setProfile(selected, p.name, fruit);
  drawTabs();
  drawPage();
}

void SceneOverlayGrownups::focusName() {
  if (nameField) eng::engine().native().setKeyboardFocus(nameField);
}

// While typing, only the field's text is tidied; the profile is written on "submitted" or "ended".
// Comparing with the stored name first spares a write and a redraw of the tabs when nothing
// changed.
void SceneOverlayGrownups::onNameInput(const eng::TextField::Notice& n) {
  if (n.phase == "editing" && nameField) {
    // Kept to what a name tag can show while typing.
    std::string clean = Players::cleanName(n.text);
    // Text a single byte longer than its cleaned form is left alone, so the field is not rewritten
    // under the typist for so little: 5 bytes against 4 stay, 6 against 4 are replaced.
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
  // Only "submitted" gives up the keyboard; at "ended" the focus is left as it is.
  if (n.phase == "submitted") eng::engine().native().setKeyboardFocus(nullptr);
}

}  // namespace tf
