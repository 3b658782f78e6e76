#pragma once
// Where the game's files are on a desktop: its assets, and the player's data folder.
#include <string>

namespace eng {

// The folder of pictures, sounds and fonts: `asked` (--assets) when given; else assets/
// beside the program (a build folder); else ../share/tallyfruit/assets beside its bin/
// folder (installed, wherever the prefix was moved); else the source tree's (developer
// builds); else the configured install prefix's.
std::string locateAssets(const std::string& asked, const std::string& programDir);

// The folder of the program itself (the real file, links resolved), "" if unknown.
std::string programFolder();

// <data home>, the folder the XDG rules name for per-user data: $XDG_DATA_HOME when it is an
// absolute path, else $HOME/.local/share; "" when neither is known.
std::string userDataHome(const char* xdgDataHome, const char* home);

// The per-user data folder: $XDG_DATA_HOME/tallyfruit when XDG_DATA_HOME is an absolute
// path, else $HOME/.local/share/tallyfruit; "" when neither is known.
std::string userDataFolder(const char* xdgDataHome, const char* home);

}  // namespace eng
