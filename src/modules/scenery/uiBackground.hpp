#pragma once
// Painted scenery behind every scene: the sky gradient, drifting clouds, the ground of the
// level or the start screen with its flowers and, in the level scene, the tree. Also the
// dimming rectangle the overlays put behind their panels.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display.hpp"
#include "libs/colorUtils.hpp"
#include "modules/scenery/clouds.hpp"
#include "modules/scenery/sceneryTable.hpp"
#include "modules/scenery/flower.hpp"

namespace tf {

// Ground, flowers and (when built with one) the tree of one scene.
class SceneryGroup : public eng::Group {
 public:
  // Stops the flowers and the glow pulse and removes every part; safe to call twice.
  void clean();
  // Hides the plain top, shows the glow and pulses it for 2100 ms (tag "treeAnim").
  // Does nothing without a tree.
  void animateTreeTop();
  bool hasTree() const { return static_cast<bool>(glow); }

  std::shared_ptr<eng::Image> treeTop, glow;
  std::vector<std::shared_ptr<Flower>> flowers;
  ScaleXY glowSecondStep{0.95, 0.9};
};

using SceneryGroupPtr = std::shared_ptr<SceneryGroup>;

// Builds one row of the scenery table; the tree only when withTree.
SceneryGroupPtr buildScenery(const SceneryRow& row, bool withTree);

// The scenery of one level (uiLevel1 .. uiLevel8).
class UiLevel {
 public:
  explicit UiLevel(int id) : levelId(id) {}
  // With the tree only for the level scene.
  SceneryGroupPtr getBackground(const std::string& sceneName) const;
  int levelId;
};

// Level 1 to 8; any other id is logged and gives level 1.
const UiLevel& uiLevel(int levelId);
inline const UiLevel& uiLevel1() { return uiLevel(1); }
inline const UiLevel& uiLevel2() { return uiLevel(2); }
inline const UiLevel& uiLevel3() { return uiLevel(3); }
inline const UiLevel& uiLevel4() { return uiLevel(4); }
inline const UiLevel& uiLevel5() { return uiLevel(5); }
inline const UiLevel& uiLevel6() { return uiLevel(6); }
inline const UiLevel& uiLevel7() { return uiLevel(7); }
inline const UiLevel& uiLevel8() { return uiLevel(8); }

class UiScreenStart {
 public:
  // Ground, two swaying flowers, the tree and the lawn of the start screen.
  SceneryGroupPtr getBackground() const;
};

UiScreenStart& uiScreenStart();

// What the scenes stand on: gradient, clouds, then the scenery and any extras.
class SceneBackground : public eng::Group {
 public:
  // Stops and removes the clouds and the scenery, then removes the group; safe to call twice.
  void clean();
  // The scenery's glow pulse; nothing on a background without a tree.
  void animateTreeTop();

  std::shared_ptr<eng::Image> gradient;
  CloudsGroupPtr clouds;
  SceneryGroupPtr scenery;  // none on the level chooser
};

using SceneBackgroundPtr = std::shared_ptr<SceneBackground>;

struct WholeScreenRectOptions {
  std::optional<Rgb> color;     // black
  std::optional<double> alpha;  // 0.8
};

class UiBackground {
 public:
  // Gradient and scenery of the saved record's current level, built for `sceneName`.
  SceneBackgroundPtr getSceneLevelBackground(const std::string& sceneName,
                                             const CloudOptions& options = {});
  SceneBackgroundPtr getSceneStartBackground();
  SceneBackgroundPtr getSceneBackgroundChooseLevel();
  // The level's own gradient for the level and instructions scenes, the start one otherwise.
  std::shared_ptr<eng::Image> addGradientImage(const eng::GroupPtr& group, const std::string& sceneName);
  // Content-area rectangle behind an overlay's panel.
  std::shared_ptr<eng::Rect> getWholeScreenRect(const eng::GroupPtr& group,
                                                const WholeScreenRectOptions& options = {});
  // The saved current level, 1 to 8 (anything else is logged and gives 1).
  int currentLevelId() const;
};

UiBackground& uiBackground();

}  // namespace tf
