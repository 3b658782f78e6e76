// The desktop program runs in no web page: what the engine would ask of one is done here at
// once or not at all.
#include "engine/web.hpp"

namespace eng::web {

bool inBrowser() { return false; }
void waitForPageFiles(SceneManager&) {}
bool assetComing(const std::string&) { return false; }
void sendTraceLine(const std::string&) {}
void pageEnded(int) {}
void persistData() {}
void dataFileWritten(const std::string&) {}
void followInputField() {}
void fetchLanguage(const std::string&, std::function<void(bool)> ready) {
  if (ready) ready(true);
}

}  // namespace eng::web
