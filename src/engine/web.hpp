#pragma once
// What the engine asks of the web page it runs in (browser builds; the page is web/index.html,
// and engine/web/ answers). Every function is a harmless no-op outside the browser
// (engine/desktop/no_page.cpp), so callers need no platform test.
#include <functional>
#include <string>

#include "scenes.hpp"
#include "system.hpp"

namespace eng::web {

// True in a browser build.
bool inBrowser();
// A file under the assets folder that the page has not written yet but will (it is fetched
// before the rest from this call on); false outside the browser and for a file it cannot fetch.
bool assetComing(const std::string& path);
// From now on a scene change or overlay waits for its own files, which the page fetches before
// the rest (the browser: before the game starts, so its first scene waits too when it must).
void waitForPageFiles(SceneManager& scenes);
// One trace line (a JSON object) handed to the page, and logged when it asks for that.
void sendTraceLine(const std::string& line);
// The game stopped with this status; the page logs a last line.
void pageEnded(int status);
// Copy the data folder to the browser's lasting storage (coalesced with a copy under way):
// what changed in it, removals and renames too.
void persistData();
// A whole file was just written into the data folder: the page copies that one file to
// lasting storage at once, then reconciles the folder (for removals and renames).
void dataFileWritten(const std::string& path);
// Moves the page's text input to where the focused field is now, when it moved (once a frame).
void followInputField();
// The files of language `code` (assets/lang/<code>/...) are fetched into the file system
// before the game switches to it; `ready(true)` runs once they are in, `ready(false)` when
// they could not be fetched. In the browser the page fetches them (and keeps them for offline
// starts) and `ready` runs on the game loop, at the start of a later frame, never inside this
// call. Outside the browser every language is on disk: ready(true) at once.
void fetchLanguage(const std::string& code, std::function<void(bool)> ready);

}  // namespace eng::web
