// The sound module on the headless audio clock.
#include <string>
#include <utility>
#include <vector>

#include "modules/app/sound.hpp"
#include "playFixture.hpp"

using tf::sound;

namespace {

// Each start the sound module reports lands in `plays` with its key and its time on the audio
// clock, so a test can check the order and timing of sounds without hearing them. The tests start
// sounds through the shared sound(), move the clock by hand with advance(), then compare.
class PlaySound : public tfplay::PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    sound().setPlayObserver([this](const std::string& key, const std::string&, double t) { plays.emplace_back(key, t); });
  }
  // The observer holds `this`, and the shared sound object outlives the test, so it has to be let
  // go before the fixture is destroyed.
  void TearDown() override { sound().setPlayObserver(nullptr); }
  // Length in milliseconds, or 0 when the key has no entry or the entry has no handle yet.
  double duration(const std::string& key) {
    auto* e = sound().entry(key);
    return e && e->handle ? eng::engine().audio().durationMs(e->handle) : 0;
  }
  std::vector<std::pair<std::string, double>> plays;
};

}  // namespace

TEST_F(PlaySound, CatalogueHoldsTheFixedKeysAndGrowsByOneEntryPerNumber) {
  // May already count number entries from earlier tests, so the later check is relative: one more
  // if "187" was new, the same if it was there.
  size_t fixed = sound().catalogueSize();
  for (const char* key : {"soundButtonClick", "soundSqueak", "gameStart", "giggling", "plus", "minus",
                          "level1_instructions", "level8_instructions", "your_total_score"})
    EXPECT_TRUE(sound().hasEntry(key)) << key;
  EXPECT_EQ(sound().entry("level3_instructions")->src, "voiceovers/human/level_3.mp3");
  EXPECT_EQ(sound().entry("wrongAnswer")->src, "sounds/snd-wrongAnswer.mp3");
  // Number entries are made on demand, once each (earlier tests may have added some).
  bool had = sound().hasEntry("187");
  sound().voiceOverNumber(187);
  auto handle = sound().entry("187")->handle;
  sound().voiceOverNumber(187);
  EXPECT_EQ(sound().entry("187")->handle, handle) << "loaded once";
  EXPECT_EQ(sound().entry("187")->src, "voiceovers/numbers/187.mp3");
  EXPECT_EQ(sound().catalogueSize(), fixed + (had ? 0 : 1));
  // Comes after the size check because it can add an entry of its own.
  sound().voiceOverNumber(0);
  EXPECT_EQ(sound().entry("0")->src, "voiceovers/numbers/0.mp3");
}

TEST_F(PlaySound, FixedCatalogueHasFortyThreeKeys) {
  // An object of its own, since the shared one may hold number entries that would raise the count.
  tf::Sound fresh;
  EXPECT_EQ(fresh.catalogueSize(), 43u);  // the 33 of play, the name prompt and the 9 of hints
  EXPECT_EQ(fresh.entry("type_your_name")->src, "voiceovers/human/type_your_name.mp3");
  EXPECT_EQ(fresh.entry("hint_counton")->src, "voiceovers/human/hint_counton.mp3");
}

TEST_F(PlaySound, ReadAloudSplitsOnPlusAndMinus) {
  using V = std::vector<std::string>;
  // Digits that stand together stay one item, so "12+3-4" gives five items, not six.
  EXPECT_EQ(tf::Sound::readAloudItems("12+3-4"), (V{"12", "plus", "3", "minus", "4"}));
  EXPECT_EQ(tf::Sound::readAloudItems("7"), (V{"7"}));
  EXPECT_EQ(tf::Sound::readAloudItems("40-7+2"), (V{"40", "minus", "7", "plus", "2"}));
}

TEST_F(PlaySound, QuestionIsReadItemAfterItemOnTheAudioClock) {
  sound().voiceOverCloudContent("12+3-4");
  eng::engine().advance(20000);
  std::vector<std::string> keys;
  for (auto& p : plays) keys.push_back(p.first);
  ASSERT_EQ(keys, (std::vector<std::string>{"12", "plus", "3", "minus", "4"}));
  // Each item starts exactly when the one before it has ended.
  for (size_t i = 1; i < plays.size(); ++i)
    EXPECT_NEAR(plays[i].second, plays[i - 1].second + duration(plays[i - 1].first), 0.01) << keys[i];
  // With every length 0, items all starting at the same moment would pass the loop above.
  EXPECT_GT(duration("12"), 0) << "real recordings have a length";
}

TEST_F(PlaySound, SoundOffCompletesAtOnceAndPlaysNothing) {
  setSound(false);
  int done = 0;
  sound().playSound("correctAnswerPop", [&] { ++done; });
  // The clock has not been advanced since the call, so only a completion run inside it can have
  // counted.
  EXPECT_EQ(done, 1) << "completion runs inside the call";
  sound().voiceOverNumber(5, [&] { ++done; });
  EXPECT_EQ(done, 2);
  sound().voiceOverCloudContent("3+4+5");
  EXPECT_TRUE(plays.empty());
  EXPECT_EQ(eng::engine().audio().playingCount(), 0);
  // A record without the setting counts as sound on.
  tf::databox().record().erase("isSound");
  // The muted calls above recorded nothing, so the one play counted below is this one.
  sound().playSound("correctAnswerPop");
  EXPECT_EQ(plays.size(), 1u);
}

TEST_F(PlaySound, UnknownKeysAreProgrammingErrors) {
  try {
    sound().playSound("nope");
    // Reached only when nothing was thrown; it ends the test there, so initSound is then not
    // tried. The two messages differ: only playSound names the key.
    FAIL() << "no error";
  } catch (const tf::SoundError& e) {
    EXPECT_STREQ(e.what(), "Sound not found: nope");
  }
  try {
    sound().initSound("nope");
    FAIL() << "no error";
  } catch (const tf::SoundError& e) {
    EXPECT_STREQ(e.what(), "Sound not found!");
  }
}

TEST_F(PlaySound, StopByKeyStopsOnlyThatPlayOtherwiseEverything) {
  sound().playSound("gameStart", nullptr, -1);
  sound().playSound("giggling", nullptr, -1);
  sound().stopSound("giggling");
  EXPECT_FALSE(sound().isPlaying("giggling"));
  EXPECT_TRUE(sound().isPlaying("gameStart"));
  // Two sounds are on again, so a playing count of 0 shows that both were stopped.
  sound().playSound("giggling", nullptr, -1);
  sound().stopSound("improvedScore");  // never played: everything stops
  EXPECT_EQ(eng::engine().audio().playingCount(), 0);
  sound().playSound("gameStart", nullptr, -1);
  sound().stopSound();
  EXPECT_EQ(eng::engine().audio().playingCount(), 0);
}

TEST_F(PlaySound, RepeatCountAndSpokenNumberCutsOffWhatSounds) {
  double endedAt = -1;
  // The count is of repeats after the first play: 2 gives three plays. The end time is compared
  // with 3 * d directly, which takes the clock to stand at 0 here.
  sound().playSound("soundSqueak", [&] { endedAt = eng::engine().now(); }, 2);
  double d = duration("soundSqueak");
  ASSERT_GT(d, 0);
  // One length more than the three plays need. With d = 500 the clock goes to 2000 and the end is
  // expected at 1500, give or take 20.
  eng::engine().advance(d * 4);
  EXPECT_NEAR(endedAt, 3 * d, 20) << "played three times";

  bool musicEnded = false;
  sound().playSound("gameStart", [&] { musicEnded = true; }, -1);
  sound().voiceOverNumber(9);
  EXPECT_FALSE(sound().isPlaying("gameStart"));
  EXPECT_TRUE(sound().isPlaying("9"));
  // Time for a late completion of the stopped music to show itself.
  eng::engine().advance(5000);
  EXPECT_FALSE(musicEnded) << "a stopped sound does not report";
}

TEST_F(PlaySound, SentencePartsFollowEachOtherAfterABreathAndAStopEndsTheSentence) {
  const std::vector<std::string> words = {"6", "plus", "what", "minus", "9", "equals", "3"};
  sound().voiceOverSentence(words);
  eng::engine().advance(20000);
  std::vector<std::string> keys;
  for (auto& p : plays) keys.push_back(p.first);
  ASSERT_EQ(keys, (std::vector<std::string>{"sentence_6", "sentence_plus", "sentence_what", "sentence_minus",
                                            "sentence_9", "sentence_equals", "sentence_3"}));
  for (size_t i = 1; i < plays.size(); ++i) {
    // Silence between the end of one part and the start of the next. A part starting at 0 and
    // lasting 400, followed by one at 600, gives 200, inside the allowed 150 to 250.
    double gap = plays[i].second - (plays[i - 1].second + duration(plays[i - 1].first));
    EXPECT_GE(gap, 150) << keys[i];
    EXPECT_LE(gap, 250) << keys[i];
  }
  // Stopped between two parts (a tapped fruit, a player switch): nothing more of it plays.
  for (bool direct : {false, true}) {
    // The observer keeps appending, so each round has to begin with an empty list.
    plays.clear();
    sound().voiceOverSentence(words);
    // 60 ms past the end of the first word falls inside the pause, which the loop above showed to
    // be at least 150 ms.
    eng::engine().advance(duration("sentence_6") + 60);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_TRUE(sound().betweenParts()) << "silent, yet the sentence is not over";
    if (direct) {
      // In the pause no part is sounding for stopAll to end, so the waiting rest of the sentence
      // is cancelled separately. stopSound in the other branch does both in one call.
      eng::engine().audio().stopAll();
      sound().cancelSequences();
    } else {
      sound().stopSound();
    }
    // The same span was enough for the whole sentence above, so a part still waiting would turn up
    // as a second play.
    eng::engine().advance(20000);
    EXPECT_EQ(plays.size(), 1u) << (direct ? "audio stopped directly" : "stopSound");
    EXPECT_FALSE(sound().betweenParts());
  }
  // Sound off: the sentence runs through at once, silently.
  setSound(false);
  plays.clear();
  sound().voiceOverSentence(words);
  EXPECT_TRUE(plays.empty());
  EXPECT_EQ(eng::engine().audio().playingCount(), 0);
}
