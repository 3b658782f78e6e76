// The device's three volumes: what each kind of sound plays at, and where they are kept.
#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "modules/app/sound.hpp"
#include "support/gameTestSupport.hpp"
#include "support/programRun.hpp"

using nlohmann::json;
using tf::Sound;
using tf::sound;

namespace {

// Plays known sound keys and reads the volume back from the engine channel each one started on, so
// the checks cover what is heard and not just the stored number. Every fixture test starts from a
// fresh folder and game state, which settings.json is then read from. The last test drives the
// whole program with scripted input instead and looks only at the file it leaves.
class VolumesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = tftest::freshTestFolder("tf-volumes");
    tftest::freshGameState("iPad", dir);
  }
  void TearDown() override { tftest::releaseGameState(dir); }
  // Returns -1 when the key has no entry or no channel: no volume lies there, so the caller's
  // comparison fails too.
  double playedAt(const std::string& key) {
    sound().playSound(key);
    const tf::SoundEntry* e = sound().entry(key);
    EXPECT_TRUE(e && e->channel) << key;
    return e && e->channel ? eng::engine().audio().volume(*e->channel) : -1;
  }
  std::string dir;
};

TEST_F(VolumesTest, EachKindOfSoundPlaysAtItsOwnVolumeAndTheSettingIsKeptOnTheDevice) {
  struct Case {
    const char* key;
    Sound::Kind kind;
  } cases[] = {{"plus", Sound::Kind::Voice},         {"level3_instructions", Sound::Kind::Voice},
               {"soundButtonClick", Sound::Kind::Effects}, {"wrongAnswer", Sound::Kind::Effects},
               {"gameStart", Sound::Kind::Music},    {"perfectScore", Sound::Kind::Music}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(playedAt(c.key), 1.0) << c.key << " before any setting";
  sound().setVolume(Sound::Kind::Voice, 0.3);
  sound().setVolume(Sound::Kind::Effects, 0.0);
  sound().setVolume(Sound::Kind::Music, 7);  // kept within 0..1
  // Indexed by the enum's integer value, so the order must stay Voice, Effects, Music.
  const double want[] = {0.3, 0.0, 1.0};
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(playedAt(c.key), want[static_cast<int>(c.kind)]) << c.key;
  sound().voiceOverNumber(12);
  EXPECT_DOUBLE_EQ(eng::engine().audio().volume(*sound().entry("12")->channel), 0.3);
  json saved = tftest::readJson(dir + "/settings.json");
  EXPECT_EQ(saved["volumes"], (json{{"voice", 0.3}, {"effects", 0.0}, {"music", 1.0}}));
  // The records know nothing of it.
  EXPECT_FALSE(tf::databox().has("volumes"));
}

TEST_F(VolumesTest, AHandEditedVolumeOfTheWrongKindPlaysAsRecorded) {
  for (json bad : {json("loud"), json(nullptr), json::array({1}), json{{"voice", "x"}}, json{{"voice", -2}}}) {
    // Written past setVolume and its clamp, so the reading side has to cope with the bad value.
    eng::engine().localSettings().set("volumes", bad);
    // Only {"voice": -2} holds a number, and it is clamped to 0; the other four fall back to 1.
    // is_object() must come first, since indexing a string or an array by key throws.
    double want = bad.is_object() && bad["voice"].is_number() ? 0.0 : 1.0;
    EXPECT_DOUBLE_EQ(sound().volume(Sound::Kind::Voice), want) << bad.dump();
  }
}

TEST(VolumesRun, TheCornerSetsTheVolumesByDragAndByKeys) {
  tftest::RunFolder d, t;
  std::vector<json> lines = {
      {{"t", 1500}, {"event", "on_parental_gate_solved"}, {"data", "pg_grownups"}},
      {{"t", 1510},
       {"event", "show_overlay"},
       {"data", {{"sceneName", "scenes.scene_overlay_grownups"}, {"params", {{"parentalCategory", "pg_grownups"}}}}}},
      {{"t", 2200}, {"key", "s"}},
      // The voice slider's track runs from x 192 to 592 on an iPad; its row is at y 842.
      {{"t", 2500}, {"drag", {{500, 842}, {292, 842}}}, {"ms", 200}},
      {{"t", 2900}, {"key", "down"}},
      {{"t", 3000}, {"key", "left"}},
      {{"t", 3100}, {"key", "left"}},
      {{"t", 3200}, {"key", "left"}},
  };
  ASSERT_EQ(tftest::runProgram({"--headless", "--sound", "off", "--data-dir", d.path, "--run-ms", "3800", "--input",
                                tftest::writeInput(t, "in.jsonl", lines)}),
            0);
  json v = tftest::readJson(d / "settings.json")["volumes"];
  // The drag ends at x 292: (292 - 192) / 400 = 0.25.
  EXPECT_DOUBLE_EQ(v["voice"].get<double>(), 0.25);
  // "down" moves from voice to effects, then three "left" presses take 0.1 each from 1.0.
  EXPECT_DOUBLE_EQ(v["effects"].get<double>(), 0.7);
  // A volume nobody touched is not written.
  EXPECT_FALSE(v.contains("music"));
}

}  // namespace
