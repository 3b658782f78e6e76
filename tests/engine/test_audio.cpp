#include <gtest/gtest.h>

#include <filesystem>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/engine.hpp"

using namespace eng;

// Headless audio plays every sound for its real duration on the game clock. The test
// uses whatever sound files exist; a missing file is silent and completes at once.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override { Engine::initForTests(); }
};

TEST_F(AudioTest, MissingSoundIsSilentButCompletes) {
  auto& a = engine().audio();
  auto s = a.load("sounds/does-not-exist.mp3");
  bool done = false;
  a.play(s, 0, [&] { done = true; });
  engine().advance(20);
  EXPECT_TRUE(done);
}

TEST_F(AudioTest, CompletionsInOrderAndAStoppedSoundNeverReports) {
  auto& a = engine().audio();
  std::string any;
  for (const char* p : {"voiceovers/numbers/12.mp3", "sounds/snd-button-click.mp3", "voiceovers/human/plus.mp3"})
    if (engine().files().resourceExists(p)) any = p;
  if (any.empty()) GTEST_SKIP() << "no sound files yet";
  auto s = a.load(any);
  double d = a.durationMs(s);
  ASSERT_GT(d, 10);
  std::vector<std::string> order;
  a.play(s, 0, [&] { order.push_back("first"); });
  engine().advance(d / 2);
  a.play(s, 0, [&] { order.push_back("second"); });
  int third = a.play(s, -1, [&] { order.push_back("looping"); });
  int fourth = a.play(s, 2, [&] { order.push_back("stopped"); });
  a.stop(fourth);
  engine().advance(d * 1.5);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(a.isPlaying(third));
  a.stopAll();
  engine().advance(d * 5);
  EXPECT_EQ(order.size(), 2u);
  EXPECT_EQ(a.playingCount(), 0);
}

TEST_F(AudioTest, RepeatCountPlaysTheSoundThatManyMoreTimes) {
  auto& a = engine().audio();
  if (!engine().files().resourceExists("voiceovers/numbers/7.mp3")) GTEST_SKIP() << "no number files yet";
  auto s = a.load("voiceovers/numbers/7.mp3");
  double d = a.durationMs(s);
  double doneAt = -1;
  a.play(s, 2, [&] { doneAt = engine().now(); });
  engine().advance(d * 4);
  EXPECT_NEAR(doneAt, 3 * d, 1.0);
}

// Headless runs take every sound's length from the manifest and never open the mixer: no
// audio device is opened or closed by a headless run or a test that does not decode.
TEST_F(AudioTest, HeadlessLengthsComeFromTheManifestWithoutADevice) {
  auto manifest = readJsonFile(engine().files().resourcePath("manifest.json"));
  ASSERT_TRUE(manifest && manifest->contains("sounds"));
  auto& a = engine().audio();
  int checked = 0;
  for (const char* p : {"voiceovers/numbers/7.mp3", "sounds/snd-button-click.mp3", "sounds/perfectScore.mp3"}) {
    if (!(*manifest)["sounds"].contains(p)) continue;
    double expected = 1000.0 * (*manifest)["sounds"][p]["duration"].get<double>();
    EXPECT_DOUBLE_EQ(a.durationMs(a.load(p)), expected) << p;
    ++checked;
  }
  EXPECT_GT(checked, 0);
  int freq = 0, channels = 0;
  Uint16 format = 0;
  EXPECT_EQ(Mix_QuerySpec(&freq, &format, &channels), 0) << "the mixer was opened headless";
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}
