#pragma once
// The players' data kept where an earlier version of the game left it.
#include <string>

namespace tf {

// Earlier versions kept the data in <data home>/Tallyfruit/tallyfruit. When `folder` (the
// per-user data folder) holds no saved record and that old folder does, its files are moved
// over (once, logged). Run at start-up before the engine reads anything from `folder`.
void adoptEarlierDataFolder(const std::string& folder, const char* xdgDataHome, const char* home);

}  // namespace tf
