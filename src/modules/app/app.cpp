/*
 * Runs the game's control flow from events: start-up loads settings and a player's record,
 * subscribes the handlers to the bus and sends the first scene change through that same bus.
 * Handlers check the payload, then act on the scene manager, the audio, the native layer or the
 * saved record. Outbound actions and overlays with a known parental category first go through
 * passGate, which holds one event and puts up the gate; onParentalSolved dispatches that event
 * again, so its handler runs a second time and gets past. Settings must be loaded and listeners
 * added before the first scene change is sent.
 */
#include "modules/app/app.hpp"
#include "data/levelsData.hpp"
#include "engine/locale.hpp"

#include "modules/app/saveNotice.hpp"
#include "modules/app/sound.hpp"

#include <filesystem>

#include "engine/engine.hpp"
#include "libs/databox.hpp"
#include "libs/record.hpp"
#include "libs/device.hpp"
#include "libs/fileUtils.hpp"
#include "libs/players.hpp"
#include "modules/app/consts.hpp"
#include "modules/app/events.hpp"
#include "modules/app/scenes.hpp"
#include "modules/app/settings.hpp"

namespace tf {

using nlohmann::json;

// One shared table, filled by assignment. Calling an empty std::function throws, so each use here
// tests its hook first.
Hooks& hooks() {
  static Hooks h;
  return h;
}

// resetState runs inside the one-time initialiser, so the first caller already finds each category
// present and unsolved.
App& app() {
  static App* a = [] {
    auto* p = new App();  // lives for the whole run
    p->resetState();
    return p;
  }();
  return *a;
}

// Five rows with an empty name and value 0, built anew on each call, so the caller may change its
// copy freely.
json App::emptyTopScores() {
  json t = json::array();
  for (int i = 0; i < 5; ++i) t.push_back({{"name", ""}, {"value", 0}});
  return t;
}

json App::defaults() {
  return {
      {"currentLevelId", 1},
      {"scoreTotal", 0},
      {"scoreTotalPrevious", 0},
      {"levels", json::object()},
      {"rating_gameStarts", 0},
      {"rating_ratingStatus", "notrated"},
      {"rating_nextCheck", 5},
      {"isSound", true},
      {"topScores", emptyTopScores()},
  };
}

// Clears the gate state and the scene name only; startOptions and the registered listeners stay as
// they are.
void App::resetState() {
  isParentalChallengeSolved.clear();
  for (const char* c : consts::PARENTAL_CATEGORIES) isParentalChallengeSolved[c] = false;
  passOnce.clear();
  eventAfterParental.reset();
  currentScene.clear();
}

// The left side is a std::string, so this compares text and not addresses.
bool App::isKnownCategory(const std::string& category) {
  for (const char* c : consts::PARENTAL_CATEGORIES)
    if (category == c) return true;
  return false;
}

bool App::asksEveryTime(const std::string& category) { return category == consts::PARENTAL_CATEGORY_GROWNUPS; }

// Looks up with find, so asking about an unknown category gives false and adds no entry. The
// grown-ups' category stays false here even after a right answer, because onParentalSolved records
// that one in passOnce.
bool App::isSolved(const std::string& category) const {
  auto it = isParentalChallengeSolved.find(category);
  return it != isParentalChallengeSolved.end() && it->second;
}

// The order matters: the record is loaded before anything can read it, and initEvents comes before
// the first SCENE_CHANGE, which onSceneChange would otherwise not hear.
void App::init() {
  initSettings();
  // What a step changed in the record is written once, at the step's end.
  eng::engine().setStepEndHook([] {
    databox().pollSaves();
    databox().saveIfChanged();
  });
  initEvents();
  if (hooks().scoreInit) hooks().scoreInit();
  if (hooks().sharingInit) hooks().sharingInit();
  if (hooks().menuInitialize) hooks().menuInitialize();
  currentScene = scenes::SCENE_START;
  json change = {{"sceneName", currentScene}};
  // --level N starts at that level's instructions (developer runs).
  if (auto level = startOptions.level; level && *level >= 1 && *level <= LevelsData::kLevelCount)
    change = {{"sceneName", scenes::SCENE_INSTRUCTIONS}, {"level", *level}};
  eventManager().dispatchEvent(events::SCENE_CHANGE, change);
  if (hooks().ratingInit) hooks().ratingInit();
}

// Picks the player, then loads that record. A start option wins over the device's last choice, and
// one out of range means player 1 without looking at that choice. With no option, a stored 3 gives
// player 3 if that file exists, otherwise player 1.
void App::initSettings() {
  const std::string& folder = eng::engine().files().documentsDir;
  int player = 1;
  if (const auto& chosen = startOptions.player) {
    if (*chosen >= 1 && *chosen <= Players::kMaxPlayers) player = *chosen;
    else eng::logError("app::initSettings no player " + std::to_string(*chosen) + "; playing as player 1");
  } else if (const json& last = eng::engine().localSettings().get("player"); last.is_number_integer()) {
    // The child last picked on this device plays on, as long as their record is there.
    long long n = last.get<long long>();
    // With an error code the file check reports failure as false instead of throwing, so an
    // unreadable folder ends at player 1.
    std::error_code ec;
    // Starts at 2 because player 1 is already the fallback and needs no file. The range is tested
    // on the wide value before it is narrowed to int.
    if (n >= 2 && n <= Players::kMaxPlayers && !folder.empty() &&
        std::filesystem::is_regular_file(std::filesystem::path(folder) / Players::fileName(static_cast<int>(n)), ec))
      player = static_cast<int>(n);
  }
  // Takes away a notice left from an earlier start. The callback is set before init, so a problem
  // reported while the record is opened can be shown too.
  showSaveNotice("");
  databox().onSaveProblem([](const std::string& why) { showSaveNotice(why); });
  databox().init(defaults(), folder, Players::fileName(player));
  players().setCurrent(player);
}

// The bus needs both name and id to remove a listener, hence the stored pairs. Handles are emptied
// afterwards, so a second call does nothing.
void App::removeListeners() {
  for (auto& [name, id] : listeners_) eventManager().removeEventListener(name, id);
  listeners_.clear();
  auto& input = eng::engine().input();
  if (keyHandle_) input.removeKeyListener(*keyHandle_);
  if (systemHandle_) input.removeSystemListener(*systemHandle_);
  keyHandle_.reset();
  systemHandle_.reset();
}

void App::initEvents() {
  removeListeners();  // a second init (a fresh engine in tests) starts over
  // Wraps a member function as a bus listener and notes its id for removeListeners. A listener
  // added without this helper would stay registered and run twice after a second init.
  auto add = [this](const char* name, void (App::*fn)(const Event&)) {
    listeners_.emplace_back(name, eventManager().addEventListener(name, [this, fn](const Event& e) { (this->*fn)(e); }));
  };
  add(events::SCENE_CHANGE, &App::onSceneChange);
  add(events::SHOW_OVERLAY, &App::onShowOverlay);
  add(events::SOUND_OPTION_CHANGE, &App::onSoundOptionChange);
  add(events::OPEN_URL, &App::onUrlOpen);
  add(events::SHARE_EMAIL_REQUEST, &App::onShareEmailRequest);
  add(events::ON_PARENTAL_GATE_SOLVED, &App::onParentalSolved);
  add(events::APPLICATION_SUSPEND, &App::onApplicationSuspend);
  add(events::APPLICATION_RESUME, &App::onApplicationResume);
  add(events::RESET_GAME, &App::onReset);
  add(events::OPEN_RATING_APPSTORE, &App::openRatingIos);
  add(events::PLAYER_SWITCH, &App::onPlayerSwitch);
  auto& input = eng::engine().input();
  keyHandle_ = input.addKeyListener([this](const eng::KeyEvent& k) { return onKeyEvent(k); });
  systemHandle_ = input.addSystemListener([this](const std::string& t) { onSystemEvent(t); });
}

void App::onSceneChange(const Event& e) {
  const json& d = e.data;
  if (!d.is_object() || !d.contains("sceneName") || !d["sceneName"].is_string()) {
    eng::logError("app::onSceneChange no sceneName in " + d.dump());
    return;
  }
  std::string name = d["sceneName"];
  auto& sm = eng::engine().scenes();
  if (name == scenes::SCENE_INSTRUCTIONS) {
    if (d.contains("level")) {
      const json& lv = d["level"];
      if (lv.is_number_integer() && lv.get<long long>() >= 1 && lv.get<long long>() <= LevelsData::kLevelCount) {
        // The level travels in the record and not as a scene parameter. A bad level is only
        // logged: the scene still opens, with the level id the record already had.
        record().setCurrentLevelId(lv.get<int>());
      } else {
        eng::logError("app::onSceneChange level out of range: " + lv.dump());
      }
    }
    sm.gotoScene(name, kSceneFadeMs);
    databox().saveIfChanged();
    return;
  }
  // Reading a missing key from a const json object is undefined, so contains is asked first;
  // without params the scene gets null.
  sm.gotoScene(name, kSceneFadeMs, d.contains("params") ? d["params"] : json(nullptr));
  databox().saveIfChanged();
}

// Returns true when the action may go on. For an unsolved link: the open_url event is held, the
// gate overlay is requested and false comes back, so the caller must stop at once. After the right
// answer the same event arrives again and isSolved lets it through.
bool App::passGate(const Event& e, const std::string& category) {
  if (asksEveryTime(category)) {
    if (passOnce[category]) {
      // Used up before the action runs, so the next opening asks again.
      passOnce[category] = false;
      return true;
    }
  } else if (isSolved(category)) {
    return true;
  }
  // There is one slot: a second blocked event replaces the first, and only the latest is sent on
  // after the answer.
  eventAfterParental = e;
  eventManager().dispatchEvent(events::SHOW_OVERLAY,
                               {{"sceneName", scenes::SCENE_OVERLAY_PARENTAL},
                                {"params", {{"parentalCategory", category}}}});
  return false;
}

void App::onShowOverlay(const Event& e) {
  const json& d = e.data;
  if (!d.is_object()) {
    eng::logError("app::onShowOverlay not a record: " + d.dump());
    return;
  }
  std::string target = d.contains("sceneName") && d["sceneName"].is_string() ? d["sceneName"].get<std::string>() : "";
  const json params = d.contains("params") ? d["params"] : json(nullptr);
  // The gate's own overlay request carries a parentalCategory too. Without the first test it would
  // be gated itself, and passGate would request it again without end.
  if (target != scenes::SCENE_OVERLAY_PARENTAL && params.is_object() && params.contains("parentalCategory") &&
      params["parentalCategory"].is_string()) {
    std::string category = params["parentalCategory"];
    // An unknown category opens the overlay without the gate.
    if (isKnownCategory(category) && !passGate(e, category)) return;
  }
  if (target.empty()) return;
  auto& sm = eng::engine().scenes();
  sm.hideOverlay();  // one overlay at a time
  sm.showOverlay(target, kOverlayFadeMs, params);
}

void App::onSoundOptionChange(const Event& e) {
  if (e.data.is_null()) return;
  if (!e.data.is_boolean()) {
    eng::logError("app::onSoundOptionChange not a boolean: " + e.data.dump());
    return;
  }
  bool on = e.data.get<bool>();
  startOptions.sound.reset();  // the player's choice ends a --sound override
  record().setSound(on);
  if (!on) eng::engine().audio().stopAll();
  else sound().resumeMusic();
}

// The gate comes before the payload check, so a payload that is not text is reported only once the
// gate is solved.
void App::onUrlOpen(const Event& e) {
  if (!passGate(e, consts::PARENTAL_CATEGORY_EXTERNAL_LINKS)) return;
  if (!e.data.is_string()) {
    eng::logError("app::onUrlOpen not a link: " + e.data.dump());
    return;
  }
  if (!eng::engine().native().openUrl(e.data.get<std::string>()))
    eng::logError("app::onUrlOpen cannot open " + e.data.dump());
}

void App::onShareEmailRequest(const Event& e) {
  if (!passGate(e, consts::PARENTAL_CATEGORY_EMAIL_SHARING)) return;
  if (hooks().onShareEmail) hooks().onShareEmail();
  else eng::logError("app::onShareEmailRequest no sharing module");
}

// Tries the store's own rating first, then the link in the payload if the device can open it. Both
// mark the record as rated; if neither works, an alert is shown and the status stays as it was.
void App::openRatingIos(const Event& e) {
  if (!passGate(e, consts::PARENTAL_CATEGORY_APPSTORE_RATING)) return;
  auto& native = eng::engine().native();
  if (native.showStoreRating(settings().iosAppId)) {
    record().setRatingStatus("rated");
    return;
  }
  if (e.data.is_string() && native.canOpenUrl(e.data.get<std::string>())) {
    record().setRatingStatus("rated");
    native.openUrl(e.data.get<std::string>());
    return;
  }
  native.alert("Tallyfruit", eng::tr("alert.store"), {eng::tr("alert.ok")}, nullptr);
}

void App::onParentalSolved(const Event& e) {
  if (!e.data.is_string() || !isKnownCategory(e.data.get<std::string>())) {
    eng::logError("app::onParentalSolved unknown category " + e.data.dump());
    return;
  }
  const std::string category = e.data.get<std::string>();
  if (asksEveryTime(category)) passOnce[category] = true;  // this opening only
  else isParentalChallengeSolved[category] = true;
  if (eventAfterParental) {
    Event held = *eventAfterParental;
    // Emptied before dispatching, because the held event runs synchronously and may meet a gate
    // and be stored again; a reset afterwards would wipe that new entry.
    eventAfterParental.reset();
    eventManager().dispatchEvent(held);
  }
}

void App::onApplicationSuspend(const Event&) {
  // A new top score whose name is being typed is not lost to a phone call.
  if (hooks().keepPendingEntry) hooks().keepPendingEntry();
  eng::engine().scenes().hideOverlay();
  eng::engine().native().setKeyboardFocus(nullptr);
}

void App::onApplicationResume(const Event&) {
  eng::engine().scenes().hideOverlay();
  eng::engine().native().setKeyboardFocus(nullptr);
  // Comes last, so that hiding the overlay and dropping the keyboard focus cannot undo what the
  // hook opens.
  if (hooks().reopenPendingEntry) hooks().reopenPendingEntry();
}

void App::onSystemEvent(const std::string& type) {
  if (type == "applicationSuspend") {
    // Listeners run before dispatchEvent returns, so what they change in the record is part of the
    // flush that follows.
    eventManager().dispatchEvent(events::APPLICATION_SUSPEND);
    // The game may not come back, and no step runs while it is away: on disk before it goes.
    databox().flush();
  }
  else if (type == "applicationResume") eventManager().dispatchEvent(events::APPLICATION_RESUME);
  else if (type == "applicationExit") databox().flush();  // what changed since the last save stays
}

// Works on the record passed in and saves nothing itself. Keys not named here, such as the sound
// setting, the rating fields and the current level, keep their values.
void App::clearProgress(json& r) {
  r["levels"] = json::object();
  r["topScores"] = emptyTopScores();
  r["scoreTotal"] = 0;
  r["scoreTotalPrevious"] = 0;
}

// The undo copy must be taken before clearing, or it would hold the emptied record. The save comes
// before the scene change, so the cleared state is stored before the level list opens.
void App::onReset(const Event&) {
  // The record as it was stays beside the file, so the grown-ups' corner can undo this once.
  databox().keepForUndo();
  clearProgress(databox().record());
  databox().saveData();
  eventManager().dispatchEvent(events::SCENE_CHANGE, {{"sceneName", scenes::SCENE_CHOOSE_LEVEL}});
}

void App::onPlayerSwitch(const Event& e) {
  // The type test stands first because the later reads need a number, and the range is checked as
  // long long so a huge value cannot wrap into 1..4 when cut to int.
  if (!e.data.is_number_integer() || e.data.get<long long>() < 1 || e.data.get<long long>() > Players::kMaxPlayers) {
    eng::logError("app::onPlayerSwitch no player " + e.data.dump());
    return;
  }
  int number = e.data.get<int>();
  auto& sm = eng::engine().scenes();
  sm.hideOverlay();
  if (hooks().menuHide) hooks().menuHide();
  // Picking the current player only closes the overlay and the menu; the level in play goes on.
  if (number == players().current()) return;
  // Nothing of the level in play may write after this point: what it has is saved already.
  if (hooks().stopPlay) hooks().stopPlay();
  eng::engine().audio().stopAll();
  sound().cancelSequences();
  players().switchTo(number);
  auto& local = eng::engine().localSettings();
  // Stored on the device, outside the player's record, so initSettings can find it at the next
  // start.
  local.set("player", number);
  local.save();
  // Sent after switchTo, so listeners that read the record get the new player's.
  eventManager().dispatchEvent(events::PLAYER_CHANGED, number);
  currentScene = scenes::SCENE_START;
  // When the start scene is already current, the way leads through the proxy scene, which is given
  // the start scene's name as its target.
  if (sm.currentSceneName() == scenes::SCENE_START)
    sm.gotoScene(scenes::SCENE_PROXY, kSceneFadeMs, json{{"sceneName", scenes::SCENE_START}});
  else
    eventManager().dispatchEvent(events::SCENE_CHANGE, {{"sceneName", scenes::SCENE_START}});
}

// Acts on key release, so holding a key down does not repeat the action. False leaves the key
// unhandled.
bool App::onKeyEvent(const eng::KeyEvent& k) {
  // The desktop keyboard opens the side menu (the finger swipes it in).
  if (k.keyName == "m" && k.phase == "up" && device().isSimulator &&
      eng::engine().scenes().overlayName().empty()) {
    eventManager().dispatchEvent(events::SLIDEOUT_MENU_TOGGLE);
    return true;
  }
  if (k.keyName == "back" && k.phase == "up") {
    // One press does one thing: close the overlay, else the menu, else go one scene back. On
    // Android a level goes to its instructions, then to the level list, then to the start; from
    // any other scene the app asks to exit.
    auto& sm = eng::engine().scenes();
    std::string current = sm.currentSceneName();
    auto go = [](const char* name) { eventManager().dispatchEvent(events::SCENE_CHANGE, {{"sceneName", name}}); };
    // Escape or back closes what stands over the game on every device; walking back through
    // the scenes is the Android back key's alone.
    if (!sm.overlayName().empty()) sm.hideOverlay();
    else if (hooks().menuIsShown && hooks().menuIsShown()) {
      if (hooks().menuHide) hooks().menuHide();
    } else if (!device().isAndroid) return false;
    else if (current == scenes::SCENE_LEVEL) go(scenes::SCENE_INSTRUCTIONS);
    else if (current == scenes::SCENE_INSTRUCTIONS) go(scenes::SCENE_CHOOSE_LEVEL);
    else if (current == scenes::SCENE_CHOOSE_LEVEL) go(scenes::SCENE_START);
    else eng::engine().native().requestExit();
    return true;
  }
  if (k.keyName == "x" && k.phase == "up" && device().isSimulator) {
    // Returns false although the screenshot is taken, so the key still counts as unhandled.
    fileUtils().screenShot();
    return false;
  }
  return false;
}

}  // namespace tf
