#pragma once
// The rate-the-app prompt: rate now, later, no thanks.
#include <memory>
#include <string>

#include "engine/scenes.hpp"
#include "modules/scenery/uiButtons.hpp"

namespace tf {

struct SceneOverlayRating {
  static constexpr double kPanelWidth = 684, kPanelHeight = 668;
  // The row of five stars in the panel picture.
  static constexpr double kStarsX = 110, kStarsY = 145, kStarsWidth = 464, kStarsHeight = 100;

  eng::GroupPtr panel;
  std::shared_ptr<eng::Rect> dim, stars;
  ImageButtonPtr btnRateNow, btnLater, btnNoThanks;

  void create(eng::Scene& s);
  // A button: close, then report its answer.
  void answer(const std::string& answer);
  // A tap anywhere else: report "later", then close.
  void answerLater();
};

SceneOverlayRating& sceneOverlayRating();
void makeSceneOverlayRating(eng::Scene& scene);

}  // namespace tf
