#include "modules/menu/rating.hpp"

#include "engine/engine.hpp"
#include "libs/record.hpp"
#include "libs/device.hpp"
#include "modules/app/app.hpp"
#include "modules/app/consts.hpp"
#include "modules/app/events.hpp"
#include "modules/app/scenes.hpp"
#include "modules/app/settings.hpp"

namespace tf {

using nlohmann::json;

Rating& rating() {
  static Rating r;
  return r;
}

void Rating::init() {
  // Counters that are missing or no number (a hand-edited file) read as their fallbacks.
  const RatingState state = record().rating(0, kStartsBetweenOffers);
  starts_ = state.gameStarts + 1;
  record().setRatingStarts(starts_);
  // A second init (a fresh engine in tests) must not leave two listeners behind.
  if (listener_) eventManager().removeEventListener(events::RATING_ACTION, listener_);
  listener_ = eventManager().addEventListener(events::RATING_ACTION, [this](const Event& e) { onRatingResponse(e); });
  if (state.status == "notrated" && state.nextCheck <= starts_)
    eventManager().dispatchEvent(events::SHOW_OVERLAY, {{"sceneName", scenes::SCENE_OVERLAY_RATE}});
}

void Rating::onRatingResponse(const Event& e) {
  std::string answer = e.data.is_string() ? e.data.get<std::string>() : "";
  if (answer == RATE_NEVER) {
    record().setRatingStatus("rated");
  } else if (answer == RATE_LATER) {
    record().setRatingNextCheck(starts_ + kStartsBetweenOffers);
  } else if (answer == RATE_NOW) {
    doRateApp();
  } else {
    eng::logError("rating::onRatingResponse unknown answer " + e.data.dump());
  }
}

void Rating::doRateApp() {
  if (device().isApple) doRateApple();
  else doRateAndroid();
}

void Rating::doRateApple() {
  // The controller puts the parental gate in front and marks the status once it works.
  eventManager().dispatchEvent(events::OPEN_RATING_APPSTORE, appStoreReviewAddress());
}

void Rating::doRateAndroid() {
  // The store is outside the game: a grown-up answers the gate first, as on Apple. The
  // answer is held and carried out once the gate is solved.
  if (!app().isSolved(consts::PARENTAL_CATEGORY_APPSTORE_RATING)) {
    app().eventAfterParental = Event{events::RATING_ACTION, RATE_NOW};
    eventManager().dispatchEvent(events::SHOW_OVERLAY,
                                 {{"sceneName", scenes::SCENE_OVERLAY_PARENTAL},
                                  {"params", {{"parentalCategory", consts::PARENTAL_CATEGORY_APPSTORE_RATING}}}});
    return;
  }
  record().setRatingStatus("rated");
  auto& native = eng::engine().native();
  if (native.showStoreRating("")) return;
  if (!native.openUrl(googlePlayMarketAddress()))
    eng::logError("rating::doRateAndroid neither the rating form nor the market page could be opened");
}

std::string Rating::appStoreReviewAddress() {
  return "itms-apps://" + settings().appStoreHost +
         "/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=" + settings().iosAppId;
}

std::string Rating::googlePlayMarketAddress() { return "market://details?id=" + settings().androidAppId; }

}  // namespace tf
