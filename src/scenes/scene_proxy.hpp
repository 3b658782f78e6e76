#pragma once
// A pass-through scene: once shown it asks for params.sceneName, so a scene can be left
// and entered anew (the level replay).
#include "engine/scenes.hpp"

namespace tf {

void makeSceneProxy(eng::Scene& scene);

}  // namespace tf
