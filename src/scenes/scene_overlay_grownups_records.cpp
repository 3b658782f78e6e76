// The figures as CSV files, and starting a player over (and undoing it).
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

// What a start over clears: a new game's progress and this player's figures.
void clearForStartOver(json& record) {
  // Passed to players().startOver as the step that empties the record. The record must be a JSON
  // object, since erasing by key throws on other types; a missing "stats" is no problem.
  App::clearProgress(record);
  record.erase("stats");
}

// Every player who has a record: number, name and figures, one row each.
template <typename Row>
std::vector<Row> everyPlayer() {
  // Row is filled by position, so both row types must begin with number, name and figures in that
  // order. A player with a record but no figures still gets an entry, with a null value.
  std::vector<Row> rows;
  for (const auto& p : players().all()) {
    if (!p.exists) continue;
    json rec = players().record(p.number);
    rows.push_back({p.number, p.displayName(), rec.is_object() && rec.contains("stats") ? rec["stats"] : json()});
  }
  return rows;
}

}  // namespace

// An empty result means there is no folder to write to; saveCsv tests for it before writing.
std::string SceneOverlayGrownups::csvPath() {
  const std::string& folder = databox().folder();
  if (folder.empty()) return "";
  return (std::filesystem::path(folder) / kCsvFileName).string();
}

// The records are read afresh from players() rather than from figuresKept, so the file does not
// depend on which players have been looked at in the corner.
std::string SceneOverlayGrownups::csvText() { return stats::csv(everyPlayer<stats::PlayerFigures>()); }

std::string SceneOverlayGrownups::factsCsvText() { return facts::csv(everyPlayer<facts::PlayerFacts>()); }

bool SceneOverlayGrownups::saveCsv() {
  const std::string path = csvPath();
  // Without a path the second one stays empty too, rather than becoming a bare file name in the
  // working folder.
  const std::string factsPath =
      path.empty() ? "" : (std::filesystem::path(path).parent_path() / kFactsCsvFileName).string();
  const std::string text = csvText();
  auto& native = eng::engine().native();
  // The order of the tests matters: nothing is written without a path, and the facts are written
  // only after the figures succeeded. A failure of either file counts as a failure of the whole.
  const bool written =
      !path.empty() && eng::writeFileAtomic(path, text) && eng::writeFileAtomic(factsPath, factsCsvText());
  // In a browser the result is decided by offerFile alone, whatever became of the files written
  // above, and the file handed over is the one with the figures.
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
  // An older message is wiped from the status line, since the card now says where the file went.
  setStatus("");
  showCsvCard(path);
  return true;
}

// Where the file went, in full, and the folder a tap away where the system can show it.
void SceneOverlayGrownups::showCsvCard(const std::string& path) {
  // The card and the start-over question share the one confirm group, so whatever is open is
  // removed before a new one is made.
  closeConfirm();
  confirm = eng::newGroup(panel);
  auto shade = box(confirm, 0, 0, kPanelWidth, kPanelHeight, 0, 0, 0, 0.45f);
  // The shade covers the whole panel and takes the touches itself, as does the card, so the
  // buttons of the page behind stay out of play until the card is closed.
  shade->addTouchListener([](const eng::TouchEvent&) { return true; });
  const double cardW = 640, x = (kPanelWidth - cardW) / 2, room = cardW - 60;
  // The path is broken after a "/" so that every line fits at a readable size.
  std::vector<std::string> lines;
  std::string words = eng::tr("corner.csvSaved", {{"path", path}}), line;
  auto fits = [&](const std::string& t) { return eng::measureTextWidth(t, "Gothm", ts(24)) <= room; };
  size_t from = 0;
  while (from < words.size()) {
    // Each piece keeps the "/" or space that ends it, so joining the pieces gives the text back
    // unchanged: "/data/fruit/a.csv" is split into "/", "data/", "fruit/" and "a.csv".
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
      // All parts but the last are finished lines; the last stays open so that the next piece can
      // go on behind it. wrapped returns at least one line, so back() is valid.
      auto parts = wrapped(line, "Gothm", ts(24), room);
      lines.insert(lines.end(), parts.begin(), parts.end() - 1);
      line = parts.back();
    }
  }
  if (!line.empty()) lines.push_back(line);
  // The 130 at the bottom holds the buttons, which start 100 above the card's lower edge and are
  // 76 high. Two lines at size 24 give 60 + 68 + 130 = 258 and a top of 371; a card taller than
  // 476 stops at kRowsTop and grows downwards.
  const double lineH = std::ceil(ts(24) * 1.4), cardH = 60 + lineH * static_cast<double>(lines.size()) + 130;
  const double top = std::max(kRowsTop, (kPanelHeight - cardH) / 2);
  auto card = box(confirm, x, top, cardW, cardH, 1.0f, 0.98f, 0.93f);
  card->addTouchListener([](const eng::TouchEvent&) { return true; });
  for (size_t i = 0; i < lines.size(); ++i)
    fitWidth(*label(confirm, lines[i], x + 30, top + 48 + lineH * static_cast<double>(i), ts(24)), room);
  const double by = top + cardH - 100;
  auto textButton = [&](const std::string& words, double bx, double bw, std::function<void()> fn) {
    box(confirm, bx, by, bw, 76, kBlue.r, kBlue.g, kBlue.b);
    // The label is moved to a centred anchor before it is shrunk, so long words stay in the middle
    // of the button; the tap area is laid over box and label last.
    auto t = label(confirm, words, 0, 0, ts(26), Ink{1, 1, 1}, "Gothm Rounded Medium");
    t->setAnchor(0.5, 0.5);
    t->x = bx + bw / 2;
    t->y = by + 38;
    fitWidth(*t, bw - 24);
    tapArea(confirm, bx, by, bw, 76, std::move(fn));
  };
  if (eng::engine().native().canOpenFolder()) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    // The folder is captured by value because the tap comes long after this method has returned.
    textButton(eng::tr("corner.openFolder"), x + 30, 340, [folder] {
      if (!eng::engine().native().openFolder(folder)) {
        eng::logError("scene_overlay_grownups::openFolder cannot show " + folder);
        sceneOverlayGrownups().setStatus(eng::tr("corner.folderFailed"));
      }
      // The card closes whether or not the folder opened, which leaves the failure message on the
      // status line in view. This comes last, as it removes the very button that was tapped.
      sceneOverlayGrownups().closeConfirm();
    });
  }
  textButton(eng::tr("alert.ok"), x + cardW - 30 - 200, 200, [] { sceneOverlayGrownups().closeConfirm(); });
  // Mirroring comes after everything has been placed, because it works on the finished layout; a
  // child added later would keep its unmirrored position.
  mirrorLayout(confirm, kPanelWidth);
}

void SceneOverlayGrownups::askStartOver() {
  closeConfirm();
  confirm = eng::newGroup(panel);
  // Set only after closeConfirm, which resets the flag. It tells this question apart from the
  // CSV's card, as both live in confirm.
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
  // The name between the card's words (three or four lines in most languages, down to 258)
  // and the buttons, clear of both.
  who->x = kPanelWidth / 2;
  who->y = 280 + 274;
  // The two buttons, 300 and 240 wide with a gap of 12, are centred as a pair: they start at 96
  // and 408.
  double left = (kPanelWidth - 300 - 240 - kButtonGap) / 2;
  button(confirm, "images/sceneGrownups/btnStartOver", left, 280 + 303, [] { sceneOverlayGrownups().startOver(); });
  button(confirm, "images/sceneGrownups/btnCancel", left + 300 + kButtonGap, 280 + 300,
         [] { sceneOverlayGrownups().closeConfirm(); });
  mirrorLayout(confirm, kPanelWidth);
}

void SceneOverlayGrownups::closeConfirm() {
  // Calling this with nothing open is fine, and the methods that open a card count on that.
  if (confirm) confirm->removeSelf();
  confirm.reset();
  askingStartOver = false;
}

void SceneOverlayGrownups::startOver() {
  closeConfirm();
  bool current = selected == players().current();
  // The level in play must not write into the cleared record.
  if (current && hooks().stopPlay) hooks().stopPlay();
  // The kept figures are dropped before the record changes, so the drawing at the end reads it
  // anew. If the start over fails, the only cost is working them out again.
  figuresKept.erase(selected);
  if (!players().startOver(selected, clearForStartOver)) {
    setStatus(eng::tr("corner.startOverFailed"));
    return;
  }
  setStatus(eng::tr("corner.startedOver", {{"name", players().profile(selected).displayName()}}));
  // The scene changes only when the player started over is the one now playing; for any other
  // player the running game is left alone.
  if (current) eventManager().dispatchEvent(events::SCENE_CHANGE, {{"sceneName", scenes::SCENE_START}});
  drawPage();
}

bool SceneOverlayGrownups::undoStartOver() {
  bool current = selected == players().current();
  // Asked here as well as when the button is drawn, because the undo key reaches this method
  // without the button. The game is not stopped when there is nothing to undo.
  if (!players().hasUndo(selected)) return false;
  if (current && hooks().stopPlay) hooks().stopPlay();
  figuresKept.erase(selected);
  if (!players().undoStartOver(selected)) {
    setStatus(eng::tr("corner.undoFailed"));
    return false;
  }
  // The name is read after the undo, so the message shows the one in the restored profile.
  setStatus(eng::tr("corner.undone", {{"name", players().profile(selected).displayName()}}));
  if (current) eventManager().dispatchEvent(events::SCENE_CHANGE, {{"sceneName", scenes::SCENE_START}});
  drawTabs();
  drawPage();
  return true;
}

}  // namespace tf
