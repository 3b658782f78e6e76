#pragma once
// The pictures and sounds each scene and overlay draws and says, and what the child will
// probably want after each scene: the engine hands these to a backend whose files arrive
// while the game runs (the web page), which fetches a scene's files before it is shown and
// the rest in this order.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tf {

// Paths under the assets folder; a folder ends with "/". English paths: a language's own
// file of the same path counts with it.
std::vector<std::string> sceneAssets(const std::string& scene, const nlohmann::json& params);
std::vector<std::string> assetsAfter(const std::string& scene);

}  // namespace tf
