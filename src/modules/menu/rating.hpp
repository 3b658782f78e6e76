#pragma once
// Counts the starts of the game, offers the rate-the-app prompt from time to time and
// carries out the player's answer. The counters live in the saved record.
#include <string>

#include "modules/app/eventManager.hpp"

namespace tf {

class Rating {
 public:
  static constexpr char RATE_NOW[] = "RATE_NOW";
  static constexpr char RATE_LATER[] = "RATE_LATER";
  static constexpr char RATE_NEVER[] = "RATE_NEVER";
  static constexpr int kStartsBetweenOffers = 5;
  // Once at start-up: counts this start, listens to "rating_action" and may open the prompt.
  void init();
  void onRatingResponse(const Event& e);
  void doRateApp();
  void doRateApple();
  void doRateAndroid();
  // The App Store's review page and the Google Play market page of the game.
  static std::string appStoreReviewAddress();
  static std::string googlePlayMarketAddress();
  // This run's start number.
  long long starts() const { return starts_; }

 private:
  long long starts_ = 0;
  ListenerId listener_ = 0;
};

Rating& rating();

}  // namespace tf
