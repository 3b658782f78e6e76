/*
 * Runs the title screen and decides where its start button leads. create builds the background and
 * buttons, showWill starts the tune and places the characters, and showDid begins a jump cycle
 * that sets its own next timer until hideWill cancels it. Taps meet in onButton, which sends
 * events instead of changing scenes itself. jumpTimer is 0 whenever no jump is waiting, so
 * cancelJump can be called at any time.
 */
#include "scenes/scene_start.hpp"

#include "engine/engine.hpp"
#include "libs/record.hpp"
#include "libs/gameUtils.hpp"
#include "libs/tableUtils.hpp"
#include "modules/app/eventManager.hpp"
#include "modules/app/events.hpp"
#include "modules/app/scenes.hpp"
#include "modules/app/settings.hpp"
#include "modules/app/sound.hpp"
#include "modules/celebrate/uiAnimationsStart.hpp"
#include "modules/scenery/uiAppControls.hpp"

namespace tf {

using nlohmann::json;

SceneStart& sceneStart() {
  static SceneStart s;
  return s;
}

namespace {

struct ButtonPlace {
  const char* id;
  double height;
  const char* image;
  double gapFromPrevious;  // top to top; the first is the design y of its top
};

// The gaps add up from the first entry, so the tops are 530, 620 and 705. Changing one moves the
// buttons after it too.
const ButtonPlace kButtons[] = {
    {"buttonStart", 73, "images/sceneStart/btnStart", 530},
    {"buttonScore", 68, "images/sceneStart/btnHighScore", 90},
    {"buttonMore", 68, "images/sceneStart/btnMoreGames", 85},
};

constexpr double kButtonWidth = 327;

// A missing or non-numeric entry gives the fallback; a fraction is cut off, so 2.9 reads as 2.
long long wholeOr(const json& j, const char* key, long long fallback) {
  if (!j.is_object() || !j.contains(key) || !j[key].is_number()) return fallback;
  return j[key].get<long long>();
}

}  // namespace

// A level counts once it is past its first screen, or past the first question of that screen:
// screen 1 with question 1 is no progress, screen 1 with question 2 is. Levels and screens may
// each be an object or an array, and malformed levels are passed over.
bool SceneStart::isGameInProgress(const json& levels) {
  if (!levels.is_object() && !levels.is_array()) return false;
  for (const json& level : levels) {
    if (!level.is_object() || !level.contains("screens") || !level.contains("currentScreenId")) continue;
    const json& screens = level["screens"];
    if (!(screens.is_object() || screens.is_array()) || screens.empty()) continue;
    if (!level["currentScreenId"].is_number()) continue;
    if (level["currentScreenId"].get<double>() > 1) return true;
    const json* first = nullptr;
    // The first screen is key "1" in an object but index 0 in an array, which exists because empty
    // screens were skipped above.
    if (screens.is_object() && screens.contains("1")) first = &screens["1"];
    if (screens.is_array()) first = &screens[0];
    if (first && wholeOr(*first, "currentQuestionId", 1) > 1) return true;
  }
  return false;
}

void SceneStart::create(eng::Scene& s) {
  auto& e = eng::engine();
  // Drops the sprites of an earlier build, which character would otherwise hand out again.
  characters.clear();
  jumpTimer = 0;
  background = uiBackground().getSceneStartBackground();
  s.view->insert(background);

  btnMenu = uiAppControls().getBtnHamburger();
  s.view->insert(btnMenu);

  double top = 0;
  for (const ButtonPlace& b : kButtons) {
    ImageButtonOptions options;
    options.id = b.id;
    options.defaultFile = std::string(b.image) + ".png";
    options.overFile = std::string(b.image) + "Over.png";
    options.width = kButtonWidth;
    options.height = b.height;
    options.onEvent = [](ImageButton& button, eng::TouchPhase phase) {
      if (phase == eng::TouchPhase::Ended) sceneStart().onButton(button.id);
    };
    auto button = newImageButton(std::move(options));
    button->x = (e.contentWidth() - kButtonWidth) / 2;
    // Compared as a std::string, because == on two plain C strings would compare their addresses.
    top = b.id == std::string("buttonStart") ? b.gapFromPrevious : top + b.gapFromPrevious;
    gameUtils().positionGroup(button, top);
    s.view->insert(button);
    if (b.id == std::string("buttonStart")) buttonStart = button;
    else if (b.id == std::string("buttonScore")) buttonScore = button;
    else buttonMore = button;
  }
}

// Looks in the map first and asks for an animation only once per level. A null result is
// remembered as well, so callers test for it.
std::shared_ptr<eng::Sprite> SceneStart::character(int levelId) {
  auto it = characters.find(levelId);
  if (it != characters.end()) return it->second;
  auto sprite = uiAnimationsStart().getAnimation(levelId);
  characters[levelId] = sprite;
  return sprite;
}

void SceneStart::placeCharacters(eng::Scene& s) {
  for (int levelId : {1, 3}) {
    auto c = character(levelId);
    if (!c) continue;
    // Level 1 stands at the left, any other level further right and a little lower.
    c->x = levelId == 1 ? 200 : 540;
    gameUtils().positionGroup(c, levelId == 1 ? 895 : 910);
    // hideWill hid the characters, and the same sprites come back at the next show.
    c->isVisible = true;
    s.view->insert(c);
  }
}

void SceneStart::showWill(eng::Scene& s) {
  sound().playSound("gameStart", nullptr, -1);
  placeCharacters(s);
}

void SceneStart::showDid(eng::Scene&) { jumpCycle(); }

void SceneStart::jumpCycle() {
  // The timer that led here has fired, so its id is dropped before a new one is set.
  jumpTimer = 0;
  sound().playSound("soundSqueak", nullptr, 2);
  for (int levelId : {1, 3}) {
    auto it = characters.find(levelId);
    if (it == characters.end() || !it->second) continue;
    it->second->setSequence("jumping");
    it->second->play();
  }
  // Assuming random01 gives 0.5, the wait is 3000 + 0.5 * 2000 = 4000 ms.
  double wait = kJumpBaseMs + tableUtils().random01() * kJumpSpreadMs;
  jumpTimer = eng::engine().scheduler().timer(wait, [] { sceneStart().jumpCycle(); });
}

void SceneStart::cancelJump() {
  if (jumpTimer) eng::engine().scheduler().cancelTimer(jumpTimer);
  jumpTimer = 0;
}

void SceneStart::hideWill(eng::Scene&) {
  cancelJump();
  // The music and the squeaks stop; the start button's click sounds to its end over the fade.
  sound().stopAllExcept("soundButtonClick");
  for (auto& [id, c] : characters) {
    if (!c) continue;
    // Paused and hidden but kept in the map, ready for placeCharacters.
    c->pause();
    c->isVisible = false;
  }
}

void SceneStart::destroy(eng::Scene&) {
  // Does nothing if hideWill has already cancelled the timer.
  cancelJump();
  if (background) {
    background->clean();
    background.reset();
  }
}

// The click sounds for any id; one that matches no branch does nothing more.
void SceneStart::onButton(const std::string& id) {
  sound().playSound("soundButtonClick");
  if (id == "buttonStart") {
    startDecision();
  } else if (id == "buttonMore") {
    eventManager().dispatchEvent(events::OPEN_URL, settings().urlMoreGames);
  } else if (id == "buttonScore") {
    eventManager().dispatchEvent(events::SHOW_OVERLAY, {{"sceneName", scenes::SCENE_OVERLAY_VIEW_HIGH_SCORES}});
  }
}

void SceneStart::startDecision() {
  // The saved levels are read at each tap, so the choice follows the progress made since the
  // screen was built.
  if (isGameInProgress(record().levelsJson()))
    eventManager().dispatchEvent(events::SHOW_OVERLAY, {{"sceneName", scenes::SCENE_OVERLAY_RESET}});
  else
    eventManager().dispatchEvent(events::SCENE_CHANGE, {{"sceneName", scenes::SCENE_CHOOSE_LEVEL}});
}

void makeSceneStart(eng::Scene& scene) {
  scene.create = [](eng::Scene& s) { sceneStart().create(s); };
  scene.show = [](eng::Scene& s, eng::Phase p) {
    if (p == eng::Phase::Will) sceneStart().showWill(s);
    else sceneStart().showDid(s);
  };
  scene.hide = [](eng::Scene& s, eng::Phase p) {
    if (p == eng::Phase::Will) sceneStart().hideWill(s);
  };
  scene.destroy = [](eng::Scene& s) { sceneStart().destroy(s); };
}

}  // namespace tf
