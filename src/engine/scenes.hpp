#pragma once
// Named scenes with create / show(will, did) / hide(will, did) / destroy, fades between
// them, and one modal overlay at a time.
#include <functional>
#include <map>
#include <memory>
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
  // The pictures and sounds a scene or overlay draws and says, as paths under the assets
  // folder (a folder ends with "/"): the game's answer for a name and its params.
  using AssetList = std::vector<std::string>;
  std::function<AssetList(const std::string& name, const nlohmann::json& params)> assetsOf;
  // What the child will probably want next after this scene comes on, most urgent first.
  std::function<AssetList(const std::string& name)> assetsAhead;
  // A backend whose files arrive after start-up (the browser): whether these are all in
  // (when not, it fetches them before anything else), and where the rest should go next.
  std::function<bool(const AssetList&)> assetsIn;
  std::function<void(const AssetList&)> fetchAhead;
  // A change or overlay whose files are not in waits, with the clock stopped where it was
  // asked for (the scheduler's step is cut), and later requests queue behind it; each is
  // made, in the order asked, by retryHeld on the first frame its files are in.
  void retryHeld();
  bool waiting() const { return !held_.empty(); }
  // Called with the scene's name whenever a change is made (at once or after waiting).
  std::function<void(const std::string&)> onSceneMade;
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
    bool overlay;
    std::string name;
    double fadeMs;
    nlohmann::json params;
  };
  // True when the request may go ahead now; otherwise it is queued and the clock stopped.
  bool goesAhead(bool overlay, const std::string& name, double fadeMs, const nlohmann::json& params);
  bool filesIn(const std::string& name, const nlohmann::json& params) const;
  void lookAhead(const std::string& name);
  void changeNow(const std::string& name, double fadeMs, const nlohmann::json& params);
  void overlayNow(const std::string& name, double fadeMs, const nlohmann::json& params);
  std::vector<Held> held_;
};

}  // namespace eng
