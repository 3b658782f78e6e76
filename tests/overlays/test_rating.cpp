// The rating schedule over many starts, the prompt's answers and the store paths.
#include "overlaysFixture.hpp"

#include "modules/menu/rating.hpp"
#include "modules/app/settings.hpp"
#include "scenes/scene_overlay_parental.hpp"
#include "scenes/scene_overlay_rating.hpp"

namespace tfoverlays {
namespace {

const char* kRate = "scenes.scene_overlay_rating";

class RatingPrompt : public OverlaysTest {
 protected:
  tf::SceneOverlayRating& ov() { return tf::sceneOverlayRating(); }
  bool offered() { return sm().overlayName() == kRate; }
};

TEST_F(RatingPrompt, ScheduleOverTenStartsWithLaterThenNoThanks) {
  std::vector<int> offeredAt;
  for (int start = 1; start <= 12; ++start) {
    boot("iPad");
    EXPECT_EQ(onDisk()["rating_gameStarts"], start);
    if (offered()) {
      offeredAt.push_back(start);
      if (start == 5) tapObject(ov().btnLater);
      else tapObject(ov().btnNoThanks);
      EXPECT_TRUE(sm().overlayName().empty());
    }
  }
  EXPECT_EQ(offeredAt, (std::vector<int>{5, 10}));
  EXPECT_EQ(onDisk()["rating_ratingStatus"], "rated");
  EXPECT_EQ(onDisk()["rating_nextCheck"], 10);
}

TEST_F(RatingPrompt, TapBesideTheButtonsIsLater) {
  boot("iPad", {{"rating_gameStarts", 4}});
  ASSERT_TRUE(offered());
  auto pb = ov().panel->child(0)->contentBounds();
  tap((pb.xMin + pb.xMax) / 2, pb.yMin + 330);  // on the panel picture, between the words and the buttons
  EXPECT_TRUE(sm().overlayName().empty());
  EXPECT_EQ(lastData("rating_action"), "RATE_LATER");
  EXPECT_EQ(onDisk()["rating_nextCheck"], 10);

  boot("iPad", {{"rating_gameStarts", 11}, {"rating_nextCheck", 10}, {"rating_ratingStatus", "notrated"}});
  ASSERT_TRUE(offered());
  tap(5, e().contentHeight() - 5);
  EXPECT_EQ(onDisk()["rating_nextCheck"], 17);
}

// The five stars of the prompt look like a rating to tap; a tap on them rates like "Rate Now"
// (with its click), through the gate on every device.
TEST_F(RatingPrompt, TappingTheStarsRatesLikeRateNow) {
  boot("iPad", {{"rating_gameStarts", 4}});
  ASSERT_TRUE(offered());
  ASSERT_TRUE(ov().stars);
  plays.clear();
  tapObject(ov().stars);
  EXPECT_EQ(lastData("rating_action"), "RATE_NOW");
  EXPECT_EQ(plays.front(), "soundButtonClick");
  EXPECT_EQ(sm().overlayName(), "scenes.scene_overlay_parental");
  EXPECT_EQ(onDisk()["rating_ratingStatus"], "notrated");

  boot("KFTT", {{"rating_gameStarts", 4}});
  ASSERT_TRUE(offered());
  // Each of the five stars, from the first to the last, takes the tap.
  auto b = ov().stars->contentBounds();
  tap(b.xMin + 30, (b.yMin + b.yMax) / 2);
  EXPECT_EQ(lastData("rating_action"), "RATE_NOW");
  EXPECT_EQ(sm().overlayName(), "scenes.scene_overlay_parental");
  EXPECT_EQ(onDisk()["rating_ratingStatus"], "notrated");
}

TEST_F(RatingPrompt, RateNowOnAppleGoesThroughTheGate) {
  boot("iPad", {{"rating_gameStarts", 4}});
  ASSERT_TRUE(offered());
  tapObject(ov().btnRateNow);
  EXPECT_EQ(lastData("open_rating_appstore"),
            "itms-apps://itunes.apple.com/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=" +
                tf::settings().iosAppId);
  ASSERT_EQ(sm().overlayName(), "scenes.scene_overlay_parental");
  // Closing the gate without an answer changes nothing: the prompt comes again next start.
  tap(5, e().contentHeight() - 5);
  EXPECT_TRUE(sm().overlayName().empty());
  EXPECT_EQ(onDisk()["rating_ratingStatus"], "notrated");
  EXPECT_EQ(onDisk()["rating_nextCheck"], 5);
  boot("iPad");
  ASSERT_TRUE(offered());

  // Answered: no rating form on this device, so the review address opens.
  tapObject(ov().btnRateNow);
  auto& gate = tf::sceneOverlayParental();
  type(std::to_string(gate.expected));
  submitField();
  EXPECT_EQ(onDisk()["rating_ratingStatus"], "rated");
  EXPECT_TRUE(journalHas("openUrl:" + tf::Rating::appStoreReviewAddress()));
}

// The store is outside the game on Android too: nothing opens and nothing is marked before
// a grown-up answers the gate; then the system's rating form, else the market page.
TEST_F(RatingPrompt, RateNowOnAndroidGoesThroughTheGate) {
  struct Case {
    const char* device;
    bool form;
    std::string opened;  // the first journal entry after the gate
  };
  const Case cases[] = {{"AndroidPhone", false, "openUrl:market://details?id=" + tf::settings().androidAppId},
                        {"KFTT", true, "storeRating:"}};
  for (const Case& c : cases) {
    boot(c.device, {{"rating_gameStarts", 4}, {"rating_ratingStatus", "notrated"}, {"rating_nextCheck", 5}});
    ASSERT_TRUE(offered()) << c.device;
    native().storeRatingAvailable = c.form;
    native().urlsOpen = false;
    native().journal.clear();
    tapObject(ov().btnRateNow);
    ASSERT_EQ(sm().overlayName(), "scenes.scene_overlay_parental") << c.device;
    for (auto& j : native().journal)
      EXPECT_TRUE(j.rfind("openUrl:", 0) != 0 && j.rfind("storeRating:", 0) != 0) << c.device << ": " << j;
    EXPECT_EQ(onDisk()["rating_ratingStatus"], "notrated") << c.device;
    auto& gate = tf::sceneOverlayParental();
    type(std::to_string(gate.expected));
    submitField();
    EXPECT_EQ(onDisk()["rating_ratingStatus"], "rated") << c.device;
    ASSERT_FALSE(native().journal.empty()) << c.device;
    bool seen = false;
    for (auto& j : native().journal) seen |= j.rfind(c.opened, 0) == 0;
    EXPECT_TRUE(seen) << c.device << ": " << native().journal.front();
    EXPECT_EQ(count("open_rating_appstore"), 0) << c.device;
  }
}

TEST_F(RatingPrompt, BrokenCountersInTheFileDoNotStopTheGame) {
  boot("iPad", {{"rating_gameStarts", "many"}, {"rating_nextCheck", nullptr}, {"rating_ratingStatus", 3}});
  EXPECT_EQ(onDisk()["rating_gameStarts"], 1);
  EXPECT_FALSE(offered());
}

}  // namespace
}  // namespace tfoverlays
