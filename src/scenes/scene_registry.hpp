#pragma once
// One table of every scene and overlay of the game: name -> what builds it.
#include <string>
#include <utility>
#include <vector>

#include "engine/scenes.hpp"

namespace tf {

// The factory of every scene name.
const std::vector<std::pair<std::string, eng::SceneFactory>>& sceneTable();
// Registers every entry with the engine's scene manager.
void registerScenes();
// Fills the start-up hooks of modules that live outside the controller.
void installHooks();

}  // namespace tf
