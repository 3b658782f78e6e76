#pragma once
// Named scenes with create / show(will, did) / hide(will, did) / destroy, fades between
// them, and one modal overlay at a time.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "display.hpp"
#include "scheduler.hpp"

namespace eng {

enum class Phase { Will, Did };

// A scene is a set of handlers around its own display group (`view`).
struct Scene {
  std::string name;
  GroupPtr view;
  nlohmann::json params;  // the params of the latest show
  std::function<void(Scene&)> create;
  std::function<void(Scene&, Phase)> show;
  std::function<void(Scene&, Phase)> hide;
  std::function<void(Scene&)> destroy;
  bool created = false;
};

using SceneFactory = std::function<void(Scene&)>;  // fills in the handlers

class SceneManager {
 public:
  void registerScene(const std::string& name, SceneFactory factory);
  bool hasScene(const std::string& name) const;

  // Hide phases of the old scene and show phases of the new one around a fade of fadeMs.
  // Order: old hide(will), new create (first time), new show(will), fade, old hide(did),
  // new show(did). A change asked for while another still fades completes that one first,
  // so every scene that stops being current gets its hide(did) exactly once.
  void gotoScene(const std::string& name, double fadeMs, const nlohmann::json& params = nullptr);
  // A modal overlay fading in over fadeMs; touches do not reach the scene below.
  void showOverlay(const std::string& name, double fadeMs, const nlohmann::json& params = nullptr);
  // Close the overlay at once (hide will, hide did); no-op without one.
  void hideOverlay();
  void removeScene(const std::string& name);  // destroy

  std::string currentSceneName() const { return current_; }
  std::string overlayName() const { return overlay_; }
  bool isTransitioning() const { return transitioning_; }
  Scene* scene(const std::string& name);

  // Layers of the stage: scenes, then the overlay, then a top layer that stays above both.
  GroupPtr scenesLayer() const { return scenesLayer_; }
  GroupPtr overlayLayer() const { return overlayLayer_; }
  GroupPtr topLayer() const { return topLayer_; }
  // A backend whose pictures arrive after start-up (the browser) holds scene changes until
  // they are in: a held change is made by retryHeldChange on the first frame this says yes.
  std::function<bool()> readyForChange;
  void retryHeldChange();
  bool hasHeldChange() const { return held_.has_value(); }
  void attach(const GroupPtr& stage);
  void reset();  // drop every scene and factory (tests)

 private:
  Scene& ensure(const std::string& name);
  void finishTransition();  // complete the running change at once, if any
  struct Pending {
    std::function<void()> finish;
    std::vector<TweenId> tweens;
    TimerId timer = 0;
  };
  Pending pending_;
  std::map<std::string, SceneFactory> factories_;
  std::map<std::string, std::unique_ptr<Scene>> scenes_;
  std::string current_, overlay_;
  bool transitioning_ = false;
  GroupPtr scenesLayer_, overlayLayer_, topLayer_, overlayBlocker_;
  unsigned transitionSerial_ = 0, overlaySerial_ = 0;
  struct Held {
    std::string name;
    double fadeMs;
    nlohmann::json params;
  };
  std::optional<Held> held_;
};

}  // namespace eng
