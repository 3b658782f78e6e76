#pragma once
// A fresh headless engine, an empty bus and an empty record in a folder of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/engine.hpp"
#include "libs/databox.hpp"
#include "modules/app/app.hpp"
#include "modules/app/eventManager.hpp"
#include "support/gameTestSupport.hpp"

namespace tfspine {

class SpineTest : public ::testing::Test {
 protected:
  void SetUp() override { start("iPad"); }
  void TearDown() override { tftest::releaseGameState(dir); }
  void start(const std::string& device) {
    dir = tftest::freshTestFolder("tf-spine");
    tftest::freshGameState(device, dir);
  }
  std::string file() const { return dir + "/databox_custom.json"; }
  nlohmann::json onDisk() const {
    auto j = eng::readJsonFile(file());
    return j ? *j : nlohmann::json();
  }
  std::string dir;
};

}  // namespace tfspine
