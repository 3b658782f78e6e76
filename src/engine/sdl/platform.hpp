#pragma once
// Where the game runs: a desktop window, a web page's canvas, or nothing at all (headless).
// Each is one implementation of Platform, in a folder of its own: engine/desktop/, engine/web/
// and engine/headless/. The build compiles the headless one and the one of its target
// (desktop/ for the program, web/ for the page), so the engine's shared files never ask which
// build they are in.
// Private to the engine (it names SDL's window and events).
#include <memory>
#include <optional>
#include <string>

#include "engine/audio.hpp"
#include "engine/native.hpp"
#include "engine/system.hpp"
#include "engine/windowPlacement.hpp"

struct SDL_Window;
union SDL_Event;

namespace eng {

class Engine;
class StepLoop;

class Platform {
 public:
  virtual ~Platform() = default;

  // Before SDL starts: the profile may take the page's pixel size, and SDL's drivers or a
  // probe of the graphics card are set up.
  virtual void prepare(DeviceProfile& profile) = 0;
  // Whether SDL's video opens (a window or a canvas).
  virtual bool showsFrames() const { return true; }
  // The folder of the saved record when none is given: $XDG_DATA_HOME/tallyfruit, else
  // ~/.local/share/tallyfruit; "" when neither is known.
  virtual std::string dataFolder() const;

  // The window or canvas the frames go to, once SDL runs; false (with *error) when none opens.
  virtual bool open(const DeviceProfile& profile, std::string* error) = 0;
  // The window SDL draws into; nullptr without one (the renderer then draws offscreen).
  virtual SDL_Window* window() const { return nullptr; }
  // Its place is written (where it is kept) and it closes.
  virtual void close() {}
  // The renderer keeps the frame on screen and redraws what changed; a page's canvas is drawn
  // whole at every animation frame instead.
  virtual bool keepsFrame() const { return true; }
  // Pictures are decoded before a scene shows them (not where the page fetches them itself,
  // nor where frames are drawn only for screenshots).
  virtual bool preloadsPictures() const = 0;
  virtual std::unique_ptr<Audio> makeAudio(bool soundDevice) = 0;
  virtual std::unique_ptr<Native> makeNative() = 0;

  // Drives the loop until it ends and returns the exit status. A page's loop is driven by the
  // browser's animation frames: there it returns at once and the engine's end hook gets the
  // status when the game ends.
  virtual std::optional<int> run(StepLoop& loop) = 0;

  // The window's own commands and events (the desktop's; nothing elsewhere).
  virtual void toggleFullscreen() {}
  virtual bool fullscreen() const { return false; }
  virtual WindowGeometry geometry() const { return {}; }
  virtual void windowEvent(const SDL_Event&) {}
};

// No window, no sound device, a virtual clock stepped as fast as the processor allows.
std::unique_ptr<Platform> makeHeadlessPlatform(Engine& engine);
// The desktop's window or the page's canvas, whichever this build has.
std::unique_ptr<Platform> makeScreenPlatform(Engine& engine);

}  // namespace eng
