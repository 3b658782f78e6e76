// SDL's events as the game's: touches from the mouse and the first finger, keys by name, text
// typed into the focused field, the window going away and coming back. Shared by the
// platforms with a window or a canvas.
#include <SDL.h>

#include "engine/engine.hpp"
#include "engine/sdl/platform.hpp"
#include "engine/sdl/renderer.hpp"

namespace eng {

namespace {

// Keys the game knows by name besides the back key: letters and digits by themselves,
// and the keys that move and choose on a desktop keyboard.
const char* keyName(SDL_Keycode sym) {
  static const char* const letters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                        "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
  static const char* const digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  if (sym >= SDLK_a && sym <= SDLK_z) return letters[sym - SDLK_a];
  if (sym >= SDLK_0 && sym <= SDLK_9) return digits[sym - SDLK_0];
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return "return";
    case SDLK_SPACE: return "space";
    case SDLK_TAB: return "tab";
    case SDLK_LEFT: return "left";
    case SDLK_RIGHT: return "right";
    case SDLK_UP: return "up";
    case SDLK_DOWN: return "down";
    case SDLK_PAGEUP: return "pageup";
    case SDLK_PAGEDOWN: return "pagedown";
    default: return nullptr;
  }
}

}  // namespace

void Engine::pumpSdlEvents() {
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT:
        input_.systemEvent("applicationExit");
        requestQuit(0);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        fingerEvent(ev.type == SDL_FINGERDOWN ? TouchPhase::Began
                    : ev.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved,
                    static_cast<long long>(ev.tfinger.fingerId), ev.tfinger.x, ev.tfinger.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
        // Mouse events SDL makes from a finger are already handled as that finger.
        if (ev.button.which == SDL_TOUCH_MOUSEID) break;
        if (ev.button.button == SDL_BUTTON_LEFT && !fingerDown_) {
          mouseDown_ = true;
          Point p = windowToContent(ev.button.x, ev.button.y);
          input_.touch(TouchPhase::Began, p.x, p.y);
        }
        break;
      case SDL_MOUSEMOTION:
        if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
        if (mouseDown_) {
          Point p = windowToContent(ev.motion.x, ev.motion.y);
          input_.touch(TouchPhase::Moved, p.x, p.y);
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (ev.button.which == SDL_TOUCH_MOUSEID) break;
        if (ev.button.button == SDL_BUTTON_LEFT && mouseDown_) {
          mouseDown_ = false;
          Point p = windowToContent(ev.button.x, ev.button.y);
          input_.touch(TouchPhase::Ended, p.x, p.y);
        }
        break;
      case SDL_TEXTINPUT:
        if (auto f = native_->keyboardFocus()) f->typed(ev.text.text);
        break;
      case SDL_MOUSEWHEEL:
        // A wheel's notch is a key of its own, so a page that scrolls takes it as it takes
        // the page keys; it is never a touch.
        if (ev.wheel.y != 0) {
          const char* name = ev.wheel.y > 0 ? "wheelup" : "wheeldown";
          input_.key(name, "down");
          input_.key(name, "up");
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const char* phase = ev.type == SDL_KEYDOWN ? "down" : "up";
        auto sym = ev.key.keysym.sym;
        bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
        if (sym == SDLK_F11 || (enter && (ev.key.keysym.mod & KMOD_ALT))) {
          // The window's own command, also while a text field has the keyboard.
          if (ev.type == SDL_KEYDOWN && !ev.key.repeat) toggleFullscreen();
          break;
        }
        if (auto f = native_->keyboardFocus()) {
          if (ev.type == SDL_KEYDOWN && sym == SDLK_BACKSPACE) f->backspace();
          if (ev.type == SDL_KEYDOWN && enter) f->submit();
          if (sym != SDLK_ESCAPE && sym != SDLK_AC_BACK) break;  // typing is not a key command
        }
        if (ev.key.repeat) break;
        if (sym == SDLK_ESCAPE || sym == SDLK_AC_BACK)
          input_.key("back", phase);
        else if (const char* name = keyName(sym))
          input_.key(name, phase);
        break;
      }
      case SDL_APP_WILLENTERBACKGROUND:
        setSuspended(true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        setSuspended(false);
        break;
      case SDL_WINDOWEVENT:
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_MINIMIZED:
            // Only minimising: a window is also hidden and shown again while SDL makes its
            // renderer, and an alert takes the focus; neither is the player leaving.
            setSuspended(true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_MAXIMIZED:
            setSuspended(false);
            break;
          case SDL_WINDOWEVENT_MOVED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            platform_->windowEvent(ev);  // the window's place, kept for the next run
            break;
          default:
            break;
        }
        break;
      default:
        break;
    }
  }
}

// The first finger down is the one that plays, as on a phone: later fingers are ignored until
// it lifts, so a second finger can neither steal its touch nor end it early.
void Engine::fingerEvent(TouchPhase phase, long long id, double fx, double fy) {
  if (phase == TouchPhase::Began) {
    if (fingerDown_ || mouseDown_) return;
    fingerDown_ = true;
    finger_ = id;
  } else if (!fingerDown_ || id != finger_) {
    return;
  } else if (phase == TouchPhase::Ended) {
    fingerDown_ = false;
  }
  // Finger positions are fractions of the window; the renderer maps them past any letterbox.
  auto [px, py] = renderer_ ? renderer_->windowFractionToPixels(fx, fy)
                            : std::pair<double, double>{fx * system_.pixelWidth(), fy * system_.pixelHeight()};
  input_.touch(phase, px / content_.pixelsPerUnit, py / content_.pixelsPerUnit);
}

}  // namespace eng
