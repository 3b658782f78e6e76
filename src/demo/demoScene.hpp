#pragma once
#include <string>

namespace tf {

// A small scene that exercises the engine: image, texts, tweens, a sprite, sound, a tap.
extern const char* const kDemoScene;
void registerDemoScene();

}  // namespace tf
