#pragma once
// What the engine asks of the web page it runs in (browser builds; the page is web/index.html).
// Every function is a harmless no-op outside the browser, so callers need no platform test.
#include <functional>
#include <string>

#include "system.hpp"

namespace eng::web {

// True in a browser build.
bool inBrowser();
// The profile keeps its shape (and so its letterbox) and takes the page's pixel size: the
// largest rectangle of the profile's aspect that fits the viewport at the device pixel ratio.
void fitProfileToPage(DeviceProfile& profile);
// Pictures and sounds fetched after the start screen are all in the file system.
bool pageAssetsReady();
// One trace line (a JSON object) handed to the page, and logged when it asks for that.
void sendTraceLine(const std::string& line);
// The game stopped with this status; the page logs a last line.
void pageEnded(int status);
// Copy the data folder to the browser's lasting storage (coalesced with a copy under way).
void persistData();
// The files of language `code` (assets/lang/<code>/...) are fetched into the file system
// before the game switches to it; `ready(true)` runs once they are in, `ready(false)` when
// they could not be fetched. In the browser the page fetches them (and keeps them for offline
// starts) and `ready` runs on the game loop, at the start of a later frame, never inside this
// call. Outside the browser every language is on disk: ready(true) at once.
void fetchLanguage(const std::string& code, std::function<void(bool)> ready);

}  // namespace eng::web
