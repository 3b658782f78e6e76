#pragma once
// The start-up sequence of the game: the controller, every scene and the modules it calls.
#include "modules/app/app.hpp"

namespace tf {

// Run once after the engine is up (again for a fresh engine in tests).
void startup(const StartOptions& options = {});

}  // namespace tf
