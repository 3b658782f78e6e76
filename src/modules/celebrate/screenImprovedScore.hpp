#pragma once
// The result screen of a replay that beat the level's last result: the character walks in,
// boards a hot-air balloon, rises out of view while the sky scrolls in, and floats back up
// waving while the title shows. Birds, small balloons and clouds move throughout.
#include <memory>
#include <vector>

#include "engine/display.hpp"
#include "engine/scheduler.hpp"
#include "modules/scenery/clouds.hpp"
#include "modules/celebrate/resultScreen.hpp"

namespace tf {

class SmallBaloons : public eng::Group {
 public:
  static constexpr double kRiseSpeed = 1.1;   // units per frame
  static constexpr double kDriftSpeed = 0.3;  // units per frame, to the right
  // Speeds the rise up fivefold so they clear the sky.
  void hide() { riseSpeed *= 5; }
  // Stops them and removes them; harmless twice.
  void clean();
  void move();

  double riseSpeed = kRiseSpeed;
  std::vector<std::shared_ptr<eng::Sprite>> baloons;
  eng::FrameId frame = 0;
};

using SmallBaloonsPtr = std::shared_ptr<SmallBaloons>;

// Birds crossing the picture's height in nine bands; each is removed when it arrives.
struct Bird {
  std::shared_ptr<eng::Sprite> sprite;
  bool fromRight = false;
  double startX = 0, endX = 0, scale = 1, flightMs = 0, delayMs = 0;
};

class ImprovedScoreScreen : public ResultScreen {
 public:
  static constexpr double kPictureHeight = 1800;
  static constexpr double kWalkMs = 1500;
  static constexpr double kRiseMs = 4500;         // rise and scroll, to t = 6000
  static constexpr double kReturnDelay = 500, kReturnMs = 2000;  // t = 6500 to 8500
  static constexpr double kTextMs = 500;
  static constexpr double kReturnDesignY = 500;
  static constexpr double kRockAngle = 7;
  static constexpr double kBoardAt = kWalkMs;
  static constexpr double kSkyAt = kBoardAt + kRiseMs;                        // 6000
  static constexpr double kBackAt = kSkyAt + kReturnDelay + kReturnMs;        // 8500
  static constexpr double kEndAt = kBackAt + 500 + kTextMs;                   // 9500

  void play() override;
  void clean() override;

  int levelId = 1;
  eng::GroupPtr background, baloonGroup, birdsGroup;
  std::shared_ptr<eng::Image> picture, baloon, text;
  CloudsGroupPtr clouds;
  SmallBaloonsPtr smallBaloons;
  std::shared_ptr<eng::Sprite> character;
  std::vector<Bird> birds;

 private:
  void board();
  void rock();
  void skyReached();
};

class ScreenImprovedScore {
 public:
  std::shared_ptr<ImprovedScoreScreen> getScreen(int levelId);
  SmallBaloonsPtr getSmallBaloons(const eng::GroupPtr& parent);
  std::vector<Bird> addBirds(const eng::GroupPtr& parent, double pictureHeight);
};

ScreenImprovedScore& screenImprovedScore();

}  // namespace tf
