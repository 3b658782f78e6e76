/*
 * Starts the whole app on a headless engine and checks how its event handlers steer scenes,
 * overlays, the parental gate, sound, the back key and the stored record. A test dispatches an
 * event as the game would, then reads the scene manager, the native layer's journal, the file on
 * disk or the trace of events. Time matters: scene changes fade, and several checks of the file
 * first advance one step so that the record gets written. Solved gate categories last for the run,
 * so later steps of a test build on earlier ones until boot() begins a new run.
 */
#include <sstream>

#include "engine/native.hpp"
#include "libs/databox.hpp"
#include "modules/app/consts.hpp"
#include "modules/app/events.hpp"
#include "modules/app/scenes.hpp"
#include "scenes/startup.hpp"
#include "spineFixture.hpp"

using nlohmann::json;
using tf::eventManager;
namespace scenes = tf::scenes;
namespace events = tf::events;

namespace {

// Adds the app on top of the bare engine of the base class. A test that needs another device, or a
// run that remembers nothing, calls boot() again.
class SpineAppTest : public tfspine::SpineTest {
 protected:
  // Replaces the base SetUp without calling it, because boot() already calls start().
  void SetUp() override { boot("iPad"); }
  void boot(const std::string& device) {
    start(device);
    // The trace is attached after start() has made the bus fresh and before startup(), so the
    // first scene change is caught too.
    eventManager().setTrace(&trace);
    tf::startup();
    settle();
  }
  // One second outlasts the 200 ms fade of a scene change.
  void settle() { eng::engine().advance(1000); }
  eng::SceneManager& sm() { return eng::engine().scenes(); }
  // The cast is unchecked; it holds because the fixture runs a headless engine.
  eng::HeadlessNative& native() { return static_cast<eng::HeadlessNative&>(eng::engine().native()); }
  int count(const std::string& what) const {
    int n = 0;
    // Adds 1 for an entry equal to the whole text and 0 otherwise; an entry that merely starts
    // with it does not count.
    for (auto& j : native_journal()) n += j == what;
    return n;
  }
  // Returns a copy, so entries added later do not show up in a list already taken.
  std::vector<std::string> native_journal() const {
    return eng::engine().native().journal;
  }
  void go(const std::string& scene) {
    eventManager().dispatchEvent(events::SCENE_CHANGE, {{"sceneName", scene}});
    settle();
  }
  // The gate overlay reports a right answer the way the real one does: it closes itself.
  void solveGate() {
    // A failed ASSERT leaves this helper only; the calling test carries on.
    ASSERT_EQ(sm().overlayName(), scenes::SCENE_OVERLAY_PARENTAL);
    // The category is copied out before the overlay, and its params with it, is closed.
    std::string category = sm().scene(scenes::SCENE_OVERLAY_PARENTAL)->params["parentalCategory"];
    // Hiding comes before the event. The handler replays the held action, which may open an
    // overlay of its own, and a later hide would close that one instead of the gate.
    sm().hideOverlay();
    eventManager().dispatchEvent(events::ON_PARENTAL_GATE_SOLVED, category);
  }
  // Collects one JSON object per line. It is not emptied by boot(), so a test with several runs
  // finds them all in it.
  std::ostringstream trace;
};

TEST_F(SpineAppTest, FirstStartMakesTheDefaultFileAndFadesInTheStartScene) {
  // Exactly the defaults, but for the rating logic counting this first start.
  json expected = tf::App::defaults();
  // The count is expected just when the rating hook is set, so the test also holds without rating
  // logic.
  if (tf::hooks().ratingInit) expected["rating_gameStarts"] = 1;
  EXPECT_EQ(onDisk(), expected);
  EXPECT_EQ(sm().currentSceneName(), scenes::SCENE_START);
  // The first line of the trace is the first event of the run.
  auto first = json::parse(trace.str().substr(0, trace.str().find('\n')));
  EXPECT_EQ(first["name"], "scene_change");
  EXPECT_EQ(first["data"]["sceneName"], "scenes.scene_start");
  EXPECT_TRUE(sm().overlayName().empty());

  // The fade lasts 200 ms.
  go(scenes::SCENE_CHOOSE_LEVEL);
  // Dispatched directly, since go() would settle past the fade under test.
  eventManager().dispatchEvent(events::SCENE_CHANGE, {{"sceneName", scenes::SCENE_START}});
  // 150 ms is still inside the fade; the next 60 bring it to 210, just past its end.
  eng::engine().advance(150);
  EXPECT_TRUE(sm().isTransitioning());
  eng::engine().advance(60);
  EXPECT_FALSE(sm().isTransitioning());
}

TEST_F(SpineAppTest, OpenUrlShowsTheGateOnceThenOpensAndReplays) {
  const std::string link = "https://example.com/more";
  eventManager().dispatchEvent(events::OPEN_URL, link);
  EXPECT_EQ(sm().overlayName(), scenes::SCENE_OVERLAY_PARENTAL);
  EXPECT_EQ(sm().scene(scenes::SCENE_OVERLAY_PARENTAL)->params["parentalCategory"], "pg_external_links");
  // The gate holds the link back: nothing has reached the native layer yet.
  EXPECT_EQ(count("openUrl:" + link), 0);
  solveGate();
  // The held link is opened by the answer itself, without a second request.
  EXPECT_EQ(count("openUrl:" + link), 1);
  // A second link in the same run passes without the gate.
  eventManager().dispatchEvent(events::OPEN_URL, link);
  EXPECT_EQ(count("openUrl:" + link), 2);
  EXPECT_TRUE(sm().overlayName().empty());
  // The trace shows the gate before the link is opened.
  std::string t = trace.str();
  // The trace grows in order of dispatch, so a smaller position in the text means an earlier
  // event.
  EXPECT_LT(t.find("scenes.scene_overlay_parental"), t.find("on_parental_gate_solved"));

  // A new run forgets what was solved.
  boot("iPad");
  eventManager().dispatchEvent(events::OPEN_URL, link);
  EXPECT_EQ(sm().overlayName(), scenes::SCENE_OVERLAY_PARENTAL);
}

TEST_F(SpineAppTest, CategoriesAreSolvedSeparately) {
  int shares = 0;
  // The hook is replaced by a counter, which shows how often the share action really runs.
  tf::hooks().onShareEmail = [&] { ++shares; };
  eventManager().dispatchEvent(events::OPEN_URL, "https://example.com/a");
  solveGate();
  eventManager().dispatchEvent(events::SHARE_EMAIL_REQUEST);
  EXPECT_EQ(sm().overlayName(), scenes::SCENE_OVERLAY_PARENTAL);
  // The links are solved by now, yet e-mail sharing is asked about under its own category.
  EXPECT_EQ(sm().scene(scenes::SCENE_OVERLAY_PARENTAL)->params["parentalCategory"], "pg_email_sharing");
  EXPECT_EQ(shares, 0);
  solveGate();
  EXPECT_EQ(shares, 1);
  eventManager().dispatchEvent(events::SHARE_EMAIL_REQUEST);
  // Solved once, the category lets the second request straight through.
  EXPECT_EQ(shares, 2);
}

// The grown-ups' corner can start a child's record over: its gate is asked at every opening,
// also after a suspend, while the links keep their once-a-run answer.
TEST_F(SpineAppTest, TheCornersGateIsAskedAtEveryOpening) {
  // The category inside params is what puts the gate in front of this overlay.
  const json corner = {{"sceneName", scenes::SCENE_OVERLAY_GROWNUPS},
                       {"params", {{"parentalCategory", tf::consts::PARENTAL_CATEGORY_GROWNUPS}}}};
  eventManager().dispatchEvent(events::OPEN_URL, "https://example.com/a");
  solveGate();
  // Each word says how that round's corner is closed. In the second round the suspend notice does
  // it, and the third round shows that the gate still comes back.
  for (const char* between : {"close", "applicationSuspend", "close"}) {
    eventManager().dispatchEvent(events::SHOW_OVERLAY, corner);
    settle();
    ASSERT_EQ(sm().overlayName(), scenes::SCENE_OVERLAY_PARENTAL) << "after " << between;
    EXPECT_EQ(sm().scene(scenes::SCENE_OVERLAY_PARENTAL)->params["parentalCategory"], "pg_grownups");
    // The answer lets through the one opening that was waiting, not the next.
    solveGate();
    settle();
    EXPECT_EQ(sm().overlayName(), scenes::SCENE_OVERLAY_GROWNUPS);
    if (std::string(between) == "close") sm().hideOverlay();
    else eng::engine().input().systemEvent(between);
    settle();
  }
  // A gate put up and dismissed lets nothing through later.
  eventManager().dispatchEvent(events::SHOW_OVERLAY, corner);
  settle();
  sm().hideOverlay();
  settle();
  eventManager().dispatchEvent(events::SHOW_OVERLAY, corner);
  settle();
  EXPECT_EQ(sm().overlayName(), scenes::SCENE_OVERLAY_PARENTAL);
  sm().hideOverlay();
  settle();
  eventManager().dispatchEvent(events::OPEN_URL, "https://example.com/b");
  // The links were solved at the top of the test, and neither the corner's gates nor the suspend
  // has undone that.
  EXPECT_EQ(count("openUrl:https://example.com/b"), 1);
  EXPECT_TRUE(sm().overlayName().empty());
}

TEST_F(SpineAppTest, DismissedGateOpensNothingAndTheNewerActionWins) {
  int shares = 0;
  tf::hooks().onShareEmail = [&] { ++shares; };
  eventManager().dispatchEvent(events::OPEN_URL, "https://example.com/a");
  // Closing the gate this way sends no solved event, so the link stays unopened.
  sm().hideOverlay();  // dismissed without an answer
  settle();
  EXPECT_EQ(count("openUrl:https://example.com/a"), 0);
  eventManager().dispatchEvent(events::SHARE_EMAIL_REQUEST);
  // The answer belongs to the newer request: sharing runs once, and the dismissed link must not be
  // opened along with it.
  solveGate();
  EXPECT_EQ(shares, 1);
  EXPECT_EQ(count("openUrl:https://example.com/a"), 0);
  // Solving e-mail sharing leaves the links' category unsolved.
  EXPECT_FALSE(tf::app().isSolved(tf::consts::PARENTAL_CATEGORY_EXTERNAL_LINKS));
}

TEST_F(SpineAppTest, OverlayWithACategoryIsGatedUnknownCategoryIsNot) {
  // The value 10 rides along in params to show that the request survives the detour through the
  // gate complete.
  json req = {{"sceneName", scenes::SCENE_OVERLAY_VIEW_HIGH_SCORES},
              {"params", {{"parentalCategory", "pg_external_links"}, {"value", 10}}}};
  eventManager().dispatchEvent(events::SHOW_OVERLAY, req);
  EXPECT_EQ(sm().overlayName(), scenes::SCENE_OVERLAY_PARENTAL);
  solveGate();
  EXPECT_EQ(sm().overlayName(), scenes::SCENE_OVERLAY_VIEW_HIGH_SCORES);
  EXPECT_EQ(sm().scene(scenes::SCENE_OVERLAY_VIEW_HIGH_SCORES)->params["value"], 10);

  // The high scores are still up here. A category the app does not know is shown without a gate,
  // and the new overlay takes the place of the old one.
  eventManager().dispatchEvent(events::SHOW_OVERLAY,
                               {{"sceneName", scenes::SCENE_OVERLAY_RESET}, {"params", {{"parentalCategory", "pg_other"}}}});
  EXPECT_EQ(sm().overlayName(), scenes::SCENE_OVERLAY_RESET);  // one overlay at a time
}

TEST_F(SpineAppTest, InstructionsWithLevelStoreTheLevelFirst) {
  std::string seenLevel;
  // Registering the name again puts a probe in place of the real scene.
  sm().registerScene(scenes::SCENE_INSTRUCTIONS, [&](eng::Scene& s) {
    s.show = [&](eng::Scene& sc, eng::Phase p) {
      // Records the stored level and the scene's params in the Will phase, before the scene is on
      // screen. Storing the level any later would show up here as an old value.
      if (p == eng::Phase::Will) seenLevel = tf::databox().get("currentLevelId").dump() + "|" + sc.params.dump();
    };
  });
  eventManager().dispatchEvent(events::SCENE_CHANGE, {{"sceneName", scenes::SCENE_INSTRUCTIONS}, {"level", 6}});
  // The level goes into the record and not into params, which stay null.
  EXPECT_EQ(seenLevel, "6|null");
  // No engine time has passed since the dispatch, so the level must already be in the file.
  EXPECT_EQ(onDisk()["currentLevelId"], 6);
  go(scenes::SCENE_CHOOSE_LEVEL);
  go(scenes::SCENE_INSTRUCTIONS);
  // Entering without a level leaves the stored 6 in place.
  EXPECT_EQ(seenLevel, "6|null");
  eventManager().dispatchEvent(events::SCENE_CHANGE, {{"sceneName", scenes::SCENE_LEVEL}, {"params", {{"a", 1}}}});
  EXPECT_EQ(sm().scene(scenes::SCENE_LEVEL)->params["a"], 1);
}

TEST_F(SpineAppTest, SoundOffStopsPlayingSoundAndIsSavedAtOnce) {
  auto& audio = eng::engine().audio();
  // Played straight on the audio device, past the game's own sound module, so switching off has to
  // silence more than what that module started.
  int ch = audio.play(audio.load("sounds/goodScore.mp3"), -1, nullptr);
  ASSERT_TRUE(audio.isPlaying(ch));
  // Switching on while the sound is on must not interrupt what is playing.
  eventManager().dispatchEvent(events::SOUND_OPTION_CHANGE, true);
  EXPECT_TRUE(audio.isPlaying(ch));
  eventManager().dispatchEvent(events::SOUND_OPTION_CHANGE, false);
  EXPECT_EQ(audio.playingCount(), 0);
  eng::engine().advance(1000.0 / 60.0);  // the record is written at the end of the step
  EXPECT_EQ(onDisk()["isSound"], false);
  eventManager().dispatchEvent(events::SOUND_OPTION_CHANGE);  // no payload: nothing changes
  // Text is no boolean, so it is ignored just as a missing payload is.
  eventManager().dispatchEvent(events::SOUND_OPTION_CHANGE, "on");
  eng::engine().advance(1000.0 / 60.0);  // the record is written at the end of the step
  EXPECT_EQ(onDisk()["isSound"], false);
}

TEST_F(SpineAppTest, BackKeyLadderOnAndroid) {
  boot("AndroidPhone");
  bool menuShown = false;
  // The hooks are replaced after boot() so that the back key meets a menu the test can open and
  // close through a flag.
  tf::hooks().menuIsShown = [&] { return menuShown; };
  tf::hooks().menuHide = [&] { menuShown = false; };
  // Returns whether the key was taken, as told at the press, after letting the scene change
  // finish.
  auto back = [&] {
    bool handled = eng::engine().input().key("back", "up");
    settle();
    return handled;
  };
  struct Step {
    const char* from;
    const char* to;
  };
  const Step ladder[] = {{scenes::SCENE_LEVEL, scenes::SCENE_INSTRUCTIONS},
                         {scenes::SCENE_INSTRUCTIONS, scenes::SCENE_CHOOSE_LEVEL},
                         {scenes::SCENE_CHOOSE_LEVEL, scenes::SCENE_START}};
  for (const Step& s : ladder) {
    // Each rung is entered afresh, so a wrong step fails for its own rung and does not upset the
    // next.
    go(s.from);
    EXPECT_TRUE(back());
    EXPECT_EQ(sm().currentSceneName(), s.to) << s.from;
  }
  // Kept to show below that closing an overlay leaves the chosen level alone.
  int stored = tf::databox().get("currentLevelId");
  // The menu closes first and the scene stays.
  go(scenes::SCENE_LEVEL);
  menuShown = true;
  EXPECT_TRUE(back());
  EXPECT_FALSE(menuShown);
  EXPECT_EQ(sm().currentSceneName(), scenes::SCENE_LEVEL);
  // An overlay closes alone, even with the menu open.
  menuShown = true;
  eventManager().dispatchEvent(events::SHOW_OVERLAY, {{"sceneName", scenes::SCENE_OVERLAY_RESET}});
  settle();
  EXPECT_TRUE(back());
  EXPECT_TRUE(sm().overlayName().empty());
  // One press closes one thing, in the order overlay, menu, scene: with both up, the menu is left
  // for the next press.
  EXPECT_TRUE(menuShown);
  EXPECT_EQ(sm().currentSceneName(), scenes::SCENE_LEVEL);
  EXPECT_EQ(tf::databox().get("currentLevelId"), stored);
  // The start scene closes the app.
  menuShown = false;
  go(scenes::SCENE_START);
  // Walking back through the scenes must not have closed the app on the way.
  EXPECT_EQ(count("exit"), 0);
  EXPECT_TRUE(back());
  EXPECT_GE(native().journal.size(), 1u);
  EXPECT_EQ(native().journal.back(), "exit");
  // Other keys and phases are not ours.
  EXPECT_FALSE(eng::engine().input().key("back", "down"));
  EXPECT_FALSE(eng::engine().input().key("a", "up"));
}

TEST_F(SpineAppTest, BackKeyIsNotHandledOffAndroidAndXSavesAScreenshot) {
  go(scenes::SCENE_LEVEL);
  // The test runs on the iPad of SetUp, where the key is left unhandled and the scene stays.
  EXPECT_FALSE(eng::engine().input().key("back", "up"));
  EXPECT_EQ(sm().currentSceneName(), scenes::SCENE_LEVEL);
  // The key reports itself as not handled even though it asks for a screenshot.
  EXPECT_FALSE(eng::engine().input().key("x", "up"));
  // Gives the engine time to take the picture and write the file.
  eng::engine().advance(200);
  int pngs = 0;
  for (auto& f : std::filesystem::directory_iterator(dir))
    if (f.path().extension() == ".png" && f.path().filename().string().rfind("1536x2048_", 0) == 0) ++pngs;
  // Exactly one, so a single press must not save twice.
  EXPECT_EQ(pngs, 1);
}

TEST_F(SpineAppTest, SuspendClosesTheOverlayDropsFocusAndKeepsSolvedCategories) {
  eventManager().dispatchEvent(events::OPEN_URL, "https://example.com/a");
  solveGate();
  // Both notices have to do the same cleaning up, so the overlay and the focus are set up anew for
  // each.
  for (const char* notice : {"applicationSuspend", "applicationResume"}) {
    eventManager().dispatchEvent(events::SHOW_OVERLAY, {{"sceneName", scenes::SCENE_OVERLAY_VIEW_HIGH_SCORES}});
    // The test keeps the field alive itself, so a null focus below comes from the notice and not
    // from the field's end.
    auto field = std::make_shared<eng::TextField>(0, 0, 300, 60, eng::TextField::Input::Plain);
    native().setKeyboardFocus(field);
    eng::engine().input().systemEvent(notice);
    EXPECT_TRUE(sm().overlayName().empty()) << notice;
    EXPECT_EQ(native().keyboardFocus(), nullptr) << notice;
  }
  // The quotes are part of the search, so the match is the whole name and not a piece of a longer
  // one.
  EXPECT_NE(trace.str().find("\"application_suspend\""), std::string::npos);
  EXPECT_NE(trace.str().find("\"application_resume\""), std::string::npos);
  EXPECT_TRUE(tf::app().isSolved(tf::consts::PARENTAL_CATEGORY_EXTERNAL_LINKS));
  // There is nothing to compare afterwards; the call just has to come back without harm.
  eng::engine().input().systemEvent("applicationStart");  // ignored
}

TEST_F(SpineAppTest, ResetClearsProgressKeepsLevelSoundAndRating) {
  auto& box = tf::databox();
  // Progress and settings are both filled in first, so the checks can tell what the reset clears
  // from what it must keep.
  box.set("currentLevelId", 5);
  box.set("isSound", false);
  box.set("rating_gameStarts", 7);
  box.get("levels")["2"] = {{"score", 300}};
  box.get("topScores")[0] = {{"name", "Ann"}, {"value", 900}};
  box.set("scoreTotal", 900);
  box.set("scoreTotalPrevious", 800);
  eventManager().dispatchEvent(events::RESET_GAME, json::object());
  settle();
  json disk = onDisk();
  EXPECT_EQ(disk["levels"], json::object());
  // Compared with the app's own empty table, which need not be an empty array.
  EXPECT_EQ(disk["topScores"], tf::App::emptyTopScores());
  EXPECT_EQ(disk["scoreTotal"], 0);
  EXPECT_EQ(disk["scoreTotalPrevious"], 0);
  EXPECT_EQ(disk["currentLevelId"], 5);
  EXPECT_EQ(disk["isSound"], false);
  EXPECT_EQ(disk["rating_gameStarts"], 7);
  EXPECT_EQ(sm().currentSceneName(), scenes::SCENE_CHOOSE_LEVEL);
}

TEST_F(SpineAppTest, RatingOpensTheStoreViewOrTheLinkOrSaysWhyNot) {
  const std::string review = "https://example.com/review";
  struct Case {
    bool storeView, urlOpens;
    const char* status;
    const char* journalEntry;
  };
  // The rows follow the order of choice: the store view wins even if links open, then comes the
  // link, and with neither available an alert. The status becomes rated in the first two rows and
  // stays notrated in the third.
  const Case cases[] = {{true, true, "rated", "storeRating:"},
                        {false, true, "rated", "openUrl:https://example.com/review"},
                        {false, false, "notrated", "alert"}};
  bool first = true;
  for (const Case& c : cases) {
    // Put back for each row, since the row before may have left it at rated.
    tf::databox().set("rating_ratingStatus", "notrated");
    native().storeRatingAvailable = c.storeView;
    native().urlsOpen = c.urlOpens;
    native().journal.clear();
    eventManager().dispatchEvent(events::OPEN_RATING_APPSTORE, review);
    // The gate comes up in the first row; its category is then solved for the run, and later rows
    // go straight through.
    if (first) {
      EXPECT_EQ(sm().overlayName(), scenes::SCENE_OVERLAY_PARENTAL);
      solveGate();
      first = false;
    }
    eng::engine().advance(1000.0 / 60.0);  // the record is written at the end of the step
    EXPECT_EQ(onDisk()["rating_ratingStatus"], c.status) << c.journalEntry;
    bool seen = false;
    // The start of an entry is compared because the native layer may add details after it.
    for (auto& j : native().journal) seen |= j.rfind(c.journalEntry, 0) == 0;
    EXPECT_TRUE(seen) << c.journalEntry;
    if (std::string(c.journalEntry) == "alert") {
      std::string all;
      // The entries are joined so that title and message are found whichever entries hold them.
      for (auto& j : native().journal) all += j + "\n";
      EXPECT_NE(all.find("Tallyfruit"), std::string::npos) << all;
      EXPECT_NE(all.find("Can not connect to App Store. Please try later."), std::string::npos) << all;
    }
  }
}

TEST_F(SpineAppTest, ProxyEntersTheSameSceneAnew) {
  int shows = 0, hides = 0;
  sm().registerScene(scenes::SCENE_LEVEL, [&](eng::Scene& s) {
    // Counting the Did phase alone gives one per showing, although show is called for Will as
    // well.
    s.show = [&](eng::Scene&, eng::Phase p) { shows += p == eng::Phase::Did; };
    s.hide = [&](eng::Scene&, eng::Phase p) { hides += p == eng::Phase::Did; };
  });
  go(scenes::SCENE_LEVEL);
  EXPECT_EQ(shows, 1);
  // The proxy is entered first and passes on to the scene named in its params. The level is
  // therefore hidden once and shown a second time, which gives two shows and one hide.
  eventManager().dispatchEvent(events::SCENE_CHANGE, {{"sceneName", scenes::SCENE_PROXY},
                                                      {"params", {{"sceneName", scenes::SCENE_LEVEL}}}});
  settle();
  EXPECT_EQ(sm().currentSceneName(), scenes::SCENE_LEVEL);
  EXPECT_EQ(shows, 2);
  EXPECT_EQ(hides, 1);
}

TEST_F(SpineAppTest, EveryCatalogueSceneIsRegisteredAndReachable) {
  for (const char* name : scenes::ALL) {
    EXPECT_TRUE(sm().hasScene(name)) << name;
  }
  // These four are entered by a scene change; overlays are opened through their own event, so for
  // them registration is what is checked here.
  for (const char* name : {scenes::SCENE_CHOOSE_LEVEL, scenes::SCENE_INSTRUCTIONS, scenes::SCENE_LEVEL, scenes::SCENE_START}) {
    go(name);
    EXPECT_EQ(sm().currentSceneName(), name);
  }
}

}  // namespace
