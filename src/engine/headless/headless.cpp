// The headless platform (tests, benchmarks, tools, --headless): no window and no sound device;
// the game clock is virtual and steps as fast as the processor allows, sounds last their
// manifest lengths on it, and frames are drawn offscreen (for screenshots, or every step when
// asked).
#include <SDL.h>

#include "engine/engine.hpp"
#include "engine/sdl/platform.hpp"
#include "engine/step_loop.hpp"

namespace eng {

namespace {

class HeadlessPlatform : public Platform {
 public:
  explicit HeadlessPlatform(Engine& e) : engine_(e) {}
  void prepare(DeviceProfile&) override {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  bool showsFrames() const override { return false; }
  bool open(const DeviceProfile&, std::string*) override { return true; }
  // Frames are drawn only for screenshots, unless every one is (benchmarks, --stats).
  bool preloadsPictures() const override { return engine_.renderEveryFrame; }
  std::unique_ptr<Audio> makeAudio(bool) override { return makeHeadlessAudio(); }
  std::unique_ptr<Native> makeNative() override { return makeHeadlessNative(); }

  std::optional<int> run(StepLoop& loop) override {
    while (!loop.ended()) {
      loop.elapse(StepLoop::kStepMs);
      loop.pass(engine_.renderEveryFrame);
      engine_.stopOnSignal();
    }
    return engine_.exitStatus();
  }

 private:
  Engine& engine_;
};

}  // namespace

std::unique_ptr<Platform> makeHeadlessPlatform(Engine& e) { return std::make_unique<HeadlessPlatform>(e); }

}  // namespace eng
