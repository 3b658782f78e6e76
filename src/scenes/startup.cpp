#include "scenes/startup.hpp"

#include "engine/engine.hpp"
#include "libs/appValues.hpp"
#include "libs/facts.hpp"
#include "libs/swipe.hpp"
#include "libs/tableUtils.hpp"
#include "modules/app/eventManager.hpp"
#include "scenes/scene_registry.hpp"

namespace tf {

void startup(const StartOptions& options) {
  app().startOptions = options;
  appValues().swipeDistanceThreshold = 180;
  // A fixed seed fixes the shared random generator for reproducible runs.
  if (options.seed) tableUtils().seed(*options.seed);
  facts::setToday(options.today);
#ifdef TALLYFRUIT_RELEASE
  eng::setQuiet(true);
#endif
  // Loading the controller: every category unsolved, the scenes known, the modules it
  // calls hooked in, and the swipe detector listening with the threshold set above.
  app().resetState();
  registerScenes();
  installHooks();
  swipe().start([](const char* name) { eventManager().dispatchEvent(name); });
  eng::engine().native().hideStatusBar();
  eng::setDefaultAnchor(0, 0);
  if (hooks().loadParticles) hooks().loadParticles();
  app().init();
}

}  // namespace tf
