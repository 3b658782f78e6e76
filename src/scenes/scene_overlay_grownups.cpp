// The corner's frame: the panel, the players' tabs, the status line, the page's scrolling window and the keys.
#include "scenes/scene_overlay_grownups.hpp"
#include "scenes/scene_overlay_frame.hpp"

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
#include "scenes/scene_overlay_players.hpp"
#include "scenes/scene_overlay_grownups_drawing.hpp"

namespace tf {

using nlohmann::json;
using namespace corner;

SceneOverlayGrownups& sceneOverlayGrownups() {
  static SceneOverlayGrownups s;
  return s;
}

void SceneOverlayGrownups::create(eng::Scene& s) {
  nameField.reset();
  confirm.reset();
  // Only the X closes.
  auto frame = makeOverlayFrame(s, "images/sceneGrownups/image.png", kPanelWidth, kPanelHeight);
  dim = frame.dim;
  panel = frame.panel;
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
  closeArea = tapArea(panel, kPanelWidth - 60 - 41, 55 - 41, 82, 82, [] { sceneOverlayGrownups().close(); });
  tabs = eng::newGroup(panel);
  status = label(panel, "", 40, kStatusY, ts(19), kBlue);
}

void SceneOverlayGrownups::placeFrame() {
  if (closeArea) closeArea->x = mirroredLeft(kPanelWidth - 60 - 41, 82, kPanelWidth);
  if (status) {
    status->anchorX = readsFromRight() ? 1 : 0;
    status->x = mirroredX(40, kPanelWidth);
  }
}

void SceneOverlayGrownups::showWill(eng::Scene&) {
  figuresKept.clear();  // play since the last showing may have changed them
  selected = players().current();
  shown = Page::Figures;
  setStatus("");
  placeFrame();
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
  mirrorChildren(tabs, kPanelWidth);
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
  // Laid out from the left; a language read from the right has it mirrored, the name field
  // moved whole (it places its own text), then the sliders' knobs set on their mirrored tracks.
  std::vector<eng::ObjectPtr> whole;
  if (nameField) whole.push_back(nameField->view());
  mirrorChildren(page, kPanelWidth, whole);
  for (size_t i = 0; i < sliders.size(); ++i) showVolume(i);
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
