#include "modules/menu/rating.hpp"

#include "engine/engine.hpp"
#include "libs/databox.hpp"
#include "libs/device.hpp"
#include "modules/app/app.hpp"
#include "modules/app/consts.hpp"
#include "modules/app/events.hpp"
#include "modules/app/scenes.hpp"
#include "modules/app/settings.hpp"

namespace tf {

using nlohmann::json;

namespace {

// A whole number from the record; anything else (a hand-edited file) reads as `fallback`.
long long wholeField(const char* key, long long fallback) {
  const json& v = databox().get(key);
  if (v.is_number_integer()) return v.get<long long>();
  if (v.is_number()) return static_cast<long long>(v.get<double>());
  if (!v.is_null()) eng::logError(std::string("rating::init ") + key + " is not a number: " + v.dump());
  return fallback;
}

}  // namespace

Rating& rating() {
  static Rating r;
  return r;
}

void Rating::init() {
  starts_ = wholeField("rating_gameStarts", 0) + 1;
  databox().set("rating_gameStarts", starts_);
  // A second init (a fresh engine in tests) must not leave two listeners behind.
  if (listener_) eventManager().removeEventListener(events::RATING_ACTION, listener_);
  listener_ = eventManager().addEventListener(events::RATING_ACTION, [this](const Event& e) { onRatingResponse(e); });
  const json& status = databox().get("rating_ratingStatus");
  bool notRated = status.is_string() && status.get<std::string>() == "notrated";
  if (notRated && wholeField("rating_nextCheck", kStartsBetweenOffers) <= starts_)
    eventManager().dispatchEvent(events::SHOW_OVERLAY, {{"sceneName", scenes::SCENE_OVERLAY_RATE}});
}

void Rating::onRatingResponse(const Event& e) {
  std::string answer = e.data.is_string() ? e.data.get<std::string>() : "";
  if (answer == RATE_NEVER) {
    databox().set("rating_ratingStatus", "rated");
  } else if (answer == RATE_LATER) {
    databox().set("rating_nextCheck", starts_ + kStartsBetweenOffers);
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
  databox().set("rating_ratingStatus", "rated");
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
