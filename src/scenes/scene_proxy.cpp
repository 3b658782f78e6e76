/*
 * Once fully shown, sends a SCENE_CHANGE for the scene named in its params; without a text
 * sceneName it logs the params and asks for nothing.
 */
#include "scenes/scene_proxy.hpp"

#include "engine/log.hpp"
#include "modules/app/eventManager.hpp"
#include "modules/app/events.hpp"

namespace tf {

void makeSceneProxy(eng::Scene& scene) {
  scene.show = [](eng::Scene& s, eng::Phase phase) {
    if (phase != eng::Phase::Did) return;
    const auto& p = s.params;
    if (!p.is_object() || !p.contains("sceneName") || !p["sceneName"].is_string()) {
      eng::logError("scene_proxy::show no sceneName in " + p.dump());
      return;
    }
    eventManager().dispatchEvent(events::SCENE_CHANGE, {{"sceneName", p["sceneName"]}});
  };
}

}  // namespace tf
