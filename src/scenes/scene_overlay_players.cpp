/*
 * Shows the existing players side by side, each with a fruit and a name, and lets one be picked by
 * touch or key. The frame is built once in create, while the slots are rebuilt at each showWill,
 * so new names and fruits appear at the next opening. Touch and keys both end in choose, which
 * announces the number as an event and leaves the switch to its listeners. The key listener lives
 * from showWill to hideDid, and keyIndex ties the highlighted slot to the one that return or space
 * picks.
 */
#include "scenes/scene_overlay_players.hpp"
#include "scenes/scene_overlay_frame.hpp"
#include "engine/locale.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"
#include "libs/players.hpp"
#include "modules/app/eventManager.hpp"
#include "modules/app/events.hpp"
#include "modules/app/scenes.hpp"
#include "modules/app/sound.hpp"
#include "modules/scenery/mirroring.hpp"
#include "modules/scenery/uiAppControls.hpp"

namespace tf {

namespace {

const eng::Color kInk{96 / 255.0f, 58 / 255.0f, 32 / 255.0f, 1};

// 13 points on this device, in content units (a phone's units are smaller than a point).
double readable() { return std::ceil(std::max(44.0, eng::engine().input().minHitSize) * 13 / 44); }

}  // namespace

// Scales the picture so its longer side equals box and its proportions stay: 200 x 100 in a box of
// 58 gives k = 0.29 and a size of 58 x 29. cx and cy are its centre.
std::shared_ptr<eng::Image> newFruitPicture(const eng::GroupPtr& parent, const std::string& fruit, double box,
                                            double cx, double cy) {
  auto [w, h] = Players::fruitPictureSize(fruit);
  double k = box / std::max(w, h);
  auto img = eng::newImage(parent, Players::fruitPicture(fruit), w * k, h * k);
  img->setAnchor(0.5, 0.5);
  img->x = cx;
  img->y = cy;
  return img;
}

SceneOverlayPlayers& sceneOverlayPlayers() {
  static SceneOverlayPlayers s;
  return s;
}

void SceneOverlayPlayers::create(eng::Scene& s) {
  slots.clear();
  auto frame = makeOverlayFrame(s, "images/scenePlayers/image.png", kPanelWidth, kPanelHeight,
                                [] { sceneOverlayPlayers().close(); });
  dim = frame.dim;
  panel = frame.panel;
  // A target 82 units square, centred 62 from the panel's right edge and 58 from its top.
  closeArea = tapArea(panel, kPanelWidth - 62 - 41, 58 - 41, 82, 82, [] { sceneOverlayPlayers().close(); });
}

void SceneOverlayPlayers::showWill(eng::Scene&) {
  for (auto& slot : slots) slot.group->removeSelf();
  slots.clear();
  if (hint) hint->removeSelf();
  hint.reset();
  std::vector<PlayerProfile> shown;
  for (const auto& p : players().all())
    if (p.exists) shown.push_back(p);
  double left = (kPanelWidth - kSlotWidth * static_cast<double>(shown.size())) / 2;
  // The first slot is marked for the keys unless the current player is found among those shown.
  keyIndex = 0;
  // The close mark stands at the top corner the language reads from the other end of.
  closeArea->x = mirroredLeft(kPanelWidth - 62 - 41, 82, kPanelWidth);
  for (size_t i = 0; i < shown.size(); ++i) {
    const PlayerProfile& p = shown[i];
    Slot slot;
    slot.number = p.number;
    slot.group = eng::newGroup(panel);
    slot.group->x = left + kSlotWidth * static_cast<double>(i);
    slot.group->y = kSlotTop;
    slot.highlight = eng::newRect(slot.group, 0, 0, kSlotWidth - 10, 230);
    slot.highlight->setAnchor(0, 0);
    slot.highlight->x = 5;
    slot.highlight->y = 0;
    slot.highlight->setFillColor(1.0f, 0.85f, 0.35f, 0.45f);
    slot.highlight->isVisible = p.number == players().current();
    if (p.number == players().current()) keyIndex = i;
    newFruitPicture(slot.group, p.fruit, kFruitBox, kSlotWidth / 2, 80);
    // A long name shrinks to its slot rather than run into the next one; one that would
    // shrink below a readable size goes on two lines.
    const double size = std::max(26.0, readable()), room = kSlotWidth - 14;
    std::vector<std::string> parts = {p.displayName()};
    const double width = eng::measureTextWidth(parts[0], "Gothm Rounded Medium", size);
    // Tests the size the name would have after shrinking to fit. With a size of 26 and a readable
    // size of 13, a name more than twice as wide as the room is split.
    if (width > room && size * room / width < readable()) {
      // Splits at the last space, so "Anna Maria Lee" becomes "Anna Maria" and "Lee". A name
      // without a space stays on one line and shrinks as far as it must.
      if (auto space = parts[0].rfind(' '); space != std::string::npos && space > 0)
        parts = {parts[0].substr(0, space), parts[0].substr(space + 1)};
    }
    for (size_t line = 0; line < parts.size(); ++line) {
      auto name = eng::newText(slot.group, parts[line], 0, 0, "Gothm Rounded Medium", size);
      name->setAnchor(0.5, 0.5);
      name->x = kSlotWidth / 2;
      // Centres the lines on 190 whatever their number: one line sits at 190, two lines of size 26
      // at 177 and 203.
      name->y = 190 + (static_cast<double>(line) - (static_cast<double>(parts.size()) - 1) / 2) * size;
      name->setFillColor(kInk.r, kInk.g, kInk.b);
      // Needed after a split too, since either part may still be wider than the slot.
      if (name->width() > room) name->xScale = name->yScale = room / name->width();
    }
    // Copied out because p refers into a list that is gone once this method returns, while the tap
    // handler stays.
    int number = p.number;
    slot.touchArea = tapArea(slot.group, 0, 0, kSlotWidth, 230, [number] { sceneOverlayPlayers().choose(number); });
    mirrorLayout(slot.group, kPanelWidth);  // the first player at the right where the language reads from there
    slots.push_back(slot);
  }
  if (shown.size() < 2) {
    hint = eng::newText(panel, eng::tr("players.hint"), 0, 0, "Gothm", std::max(24.0, readable()));
    hint->setAnchor(0.5, 0.5);
    hint->x = kPanelWidth / 2;
    hint->y = kSlotTop + 262;
    hint->setFillColor(kInk.r, kInk.g, kInk.b);
    if (hint->width() > kPanelWidth - 40) hint->xScale = hint->yScale = (kPanelWidth - 40) / hint->width();
  }
  auto& input = eng::engine().input();
  // An earlier listener is removed first, so that showing twice without a hide between does not
  // handle each key twice.
  if (keyHandle) input.removeKeyListener(*keyHandle);
  keyHandle = input.addKeyListener([this](const eng::KeyEvent& k) { return onKey(k); });
}

// The handle is dropped in any case, but the input is only asked to forget it while the engine is
// still running.
void SceneOverlayPlayers::hideDid(eng::Scene&) {
  if (keyHandle && eng::engine().initialized()) eng::engine().input().removeKeyListener(*keyHandle);
  keyHandle.reset();
}

void SceneOverlayPlayers::markKeyIndex() {
  for (size_t i = 0; i < slots.size(); ++i) slots[i].highlight->isVisible = i == keyIndex;
}

// Acts on release only, and only while this overlay is the one showing. True means the key was
// used here; false leaves it to others.
bool SceneOverlayPlayers::onKey(const eng::KeyEvent& k) {
  if (k.phase != "up" || eng::engine().scenes().overlayName() != scenes::SCENE_OVERLAY_PLAYERS) return false;
  // A digit means the player's number, not the place in the row: with players 1 and 3 shown, "3"
  // picks the second slot, and "2" picks nobody but still counts as used.
  if (k.keyName.size() == 1 && k.keyName[0] >= '1' && k.keyName[0] <= '4') {
    int n = k.keyName[0] - '0';
    for (const auto& slot : slots)
      if (slot.number == n) choose(n);
    return true;
  }
  if (slots.empty()) return false;
  if (k.keyName == "left" || k.keyName == "right" || k.keyName == "tab") {
    // The arrow moves the mark the way it points, the row's order read from the right or not.
    const bool back = k.keyName == "left" ? !readsFromRight() : k.keyName == "right" && readsFromRight();
    // The size is added before subtracting because the index is unsigned: back from 0 among 3
    // slots gives (0 + 3 - 1) % 3 = 2. Tab always takes the forward branch.
    keyIndex = back ? (keyIndex + slots.size() - 1) % slots.size() : (keyIndex + 1) % slots.size();
    markKeyIndex();
    return true;
  }
  if (k.keyName == "return" || k.keyName == "space") {
    choose(slots[std::min(keyIndex, slots.size() - 1)].number);
    return true;
  }
  if (k.keyName == "back") {
    close();
    return true;
  }
  return false;
}

void SceneOverlayPlayers::choose(int number) {
  sound().playSound("soundButtonClick");
  eventManager().dispatchEvent(events::PLAYER_SWITCH, number);
}

void SceneOverlayPlayers::close() { eng::engine().scenes().hideOverlay(); }

// Closing waits for the Did phase, so the listener remains until the overlay has gone; onKey's own
// check of the overlay's name covers the time between.
void makeSceneOverlayPlayers(eng::Scene& scene) {
  scene.create = [](eng::Scene& s) { sceneOverlayPlayers().create(s); };
  scene.show = [](eng::Scene& s, eng::Phase p) {
    if (p == eng::Phase::Will) sceneOverlayPlayers().showWill(s);
  };
  scene.hide = [](eng::Scene& s, eng::Phase p) {
    if (p == eng::Phase::Did) sceneOverlayPlayers().hideDid(s);
  };
}

}  // namespace tf
