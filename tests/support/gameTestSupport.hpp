#pragma once
// What every whole-game test fixture does: a folder of its own for the saved record, a
// fresh headless engine, and every long-lived module back to a new run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/engine.hpp"
#include "libs/databox.hpp"
#include "libs/players.hpp"
#include "modules/app/app.hpp"
#include "modules/app/eventManager.hpp"
#include "modules/app/sound.hpp"

namespace tftest {

// An empty folder named after the running test (and the process, so that test runs of
// several build folders never share one).
inline std::string freshTestFolder(const std::string& prefix) {
  auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string leaf = prefix + "-" + info->test_suite_name() + "-" + info->name() + "-" + std::to_string(::getpid());
  for (char& c : leaf)
    if (c == '/') c = '_';
  std::string dir = (std::filesystem::temp_directory_path() / leaf).string();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir);
  return dir;
}

// A new headless engine on `device` with its documents in `dir`, an empty bus and record,
// every gate category unsolved and no start-up hooks: what a new start of the app finds.
inline void freshGameState(const std::string& device, const std::string& dir) {
  eng::Engine::initForTests(device, dir);
  eng::setQuiet(true);
  tf::eventManager().clear();
  tf::databox().clear();
  tf::players().setCurrent(1);
  tf::app().resetState();
  tf::hooks() = tf::Hooks{};
}

inline void releaseGameState(const std::string& dir) {
  tf::eventManager().setTrace(nullptr);
  tf::sound().setPlayObserver(nullptr);
  tf::databox().clear();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace tftest
