// With no sound card the game says so in one line of its own; the system sound library's own
// messages (ALSA prints nine lines to stderr when it finds no card) stay out of the terminal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "reliability/programRun.hpp"

TEST(QuietSoundLog, OnlyTheGamesOwnLineWhenNoCardAnswers) {
  tfrun::TempDir dir;
  // A window on SDL's dummy video driver and a real sound device asked of ALSA: where the
  // machine has a card the device opens and nothing is printed either way.
  const char* was = std::getenv("SDL_AUDIODRIVER");
  std::string before = was ? was : "";
  ::setenv("SDL_AUDIODRIVER", "alsa", 1);
  const std::string data = (std::filesystem::path(dir.path) / "data").string();
  const std::string errFile = (std::filesystem::path(dir.path) / "err.txt").string();
  int rc = tfrun::runProgram({"--run-ms", "300", "--data-dir", data}, errFile, 60);
  if (was) {
    ::setenv("SDL_AUDIODRIVER", before.c_str(), 1);
  } else {
    ::unsetenv("SDL_AUDIODRIVER");
  }
  ASSERT_EQ(rc, 0);
  tfrun::Run r;
  r.errFile = errFile;
  std::string err = r.stderrText();
  EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
  // When the device could not be opened the notice is there, once.
  const std::string notice = "audio::open no sound device";
  auto at = err.find(notice);
  if (at != std::string::npos) {
    EXPECT_EQ(err.find(notice, at + 1), std::string::npos) << err;
  }
}
