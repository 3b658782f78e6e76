/*
 * Puts up the rating prompt and turns a tap on it into a RATING_ACTION event carrying one of the
 * Rating answers. The three buttons and the star row go through answer, a tap on the dimmed area
 * through answerLater. The callbacks reach the single instance through sceneOverlayRating() and
 * hold no pointer into the scene.
 */
#include "scenes/scene_overlay_rating.hpp"
#include "scenes/scene_overlay_frame.hpp"

#include "engine/engine.hpp"
#include "modules/app/eventManager.hpp"
#include "modules/app/events.hpp"
#include "modules/app/sound.hpp"
#include "modules/menu/rating.hpp"

namespace tf {

SceneOverlayRating& sceneOverlayRating() {
  static SceneOverlayRating s;
  return s;
}

void SceneOverlayRating::create(eng::Scene& s) {
  // The panel takes no touches of its own: a tap on it reaches the dimmed area.
  auto frame = makeOverlayFrame(s, "images/sceneRating/image.png", kPanelWidth, kPanelHeight,
                                [] { sceneOverlayRating().answerLater(); }, false);
  dim = frame.dim;
  panel = frame.panel;

  auto button = [this](const char* key, const char* answer, double x, double y) {
    std::string a = answer;
    // The answer is copied into the callback, which runs long after create has returned.
    auto b = uiButtons().get(key, [a] { sceneOverlayRating().answer(a); });
    panel->insert(b);
    b->x = x;
    b->y = y;
    return b;
  };
  // The five stars of the picture look like something to tap: a tap on them rates, as the
  // rate-now button does.
  stars = eng::newRect(panel, kStarsX, kStarsY, kStarsWidth, kStarsHeight);
  // With the anchor at the top left, x and y are the corner: the area spans 110 to 574 across,
  // leaving 110 free on both sides of the 684 wide panel.
  stars->setAnchor(0, 0);
  stars->x = kStarsX;
  stars->y = kStarsY;
  stars->isVisible = false;
  stars->isHitTestable = true;
  stars->addTouchListener([](const eng::TouchEvent& ev) {
    if (ev.phase == eng::TouchPhase::Ended) {
      sound().playSound("soundButtonClick");
      sceneOverlayRating().answer(Rating::RATE_NOW);
    }
    // Every phase is taken, so a touch on the stars does not also reach the dimmed area and count
    // as "later".
    return true;
  });
  btnRateNow = button("images/sceneRating/rateNow", Rating::RATE_NOW, 95, 394);
  btnLater = button("images/sceneRating/later", Rating::RATE_LATER, 353, 394);
  btnNoThanks = button("images/sceneRating/noThanks", Rating::RATE_NEVER, 205, 485);
}

void SceneOverlayRating::answer(const std::string& a) {
  eng::engine().scenes().hideOverlay();
  eventManager().dispatchEvent(events::RATING_ACTION, a);
}

void SceneOverlayRating::answerLater() {
  eventManager().dispatchEvent(events::RATING_ACTION, Rating::RATE_LATER);
  eng::engine().scenes().hideOverlay();
}

void makeSceneOverlayRating(eng::Scene& scene) {
  scene.create = [](eng::Scene& s) { sceneOverlayRating().create(s); };
}

}  // namespace tf
