#pragma once
// A fresh headless engine, an empty bus and an empty record in a folder of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/engine.hpp"
#include "libs/databox.hpp"
#include "modules/app.hpp"
#include "modules/eventManager.hpp"

namespace tfspine {

class SpineTest : public ::testing::Test {
 protected:
  void SetUp() override { start("iPad"); }
  void TearDown() override {
    tf::eventManager().setTrace(nullptr);
    tf::databox().clear();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void start(const std::string& device) {
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string leaf = "tf-spine-" + std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : leaf)
      if (c == '/') c = '_';
    dir = (std::filesystem::temp_directory_path() / leaf).string();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    eng::Engine::initForTests(device, dir);
    tf::eventManager().clear();
    tf::databox().clear();
    tf::app().resetState();
    tf::hooks() = tf::Hooks{};
  }
  std::string file() const { return dir + "/databox_custom.json"; }
  nlohmann::json onDisk() const {
    auto j = eng::readJsonFile(file());
    return j ? *j : nlohmann::json();
  }
  std::string dir;
};

}  // namespace tfspine
