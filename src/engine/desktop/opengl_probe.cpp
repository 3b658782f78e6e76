// The OpenGL probe of the desktop window: the graphics card's name, asked in a child process.
#include <SDL.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>

#include "engine/gl_probe.hpp"

namespace eng {

namespace {
double wallMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The OpenGL renderer's name (GL_RENDERER) from a hidden window of its own; "" without OpenGL.
std::string openGlRenderer() {
  SDL_Window* w = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!w) return "";
  std::string name;
  if (SDL_GLContext c = SDL_GL_CreateContext(w)) {
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kGlRenderer = 0x1F01;
    if (auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")))
      if (const unsigned char* s = get(kGlRenderer)) name = reinterpret_cast<const char*>(s);
    SDL_GL_DeleteContext(c);
  }
  SDL_DestroyWindow(w);
  return name;
}

// The name is asked in a short-lived child process, started before SDL opens the display and
// read when the window is made: OpenGL's libraries (tens of megabytes with an emulated card)
// are then loaded in the game only when it draws with them.
struct GlProbe {
  pid_t pid = -1;
  int fd = -1;
};
GlProbe g_glProbe;
}  // namespace

void startGlProbe() {
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return;
  }
  if (pid == 0) {
    close(fds[0]);
    std::string name = SDL_Init(SDL_INIT_VIDEO) == 0 ? openGlRenderer() : "";
    if (!name.empty() && write(fds[1], name.data(), name.size()) < 0) name.clear();
    _exit(0);
  }
  close(fds[1]);
  g_glProbe = {pid, fds[0]};
}

std::string finishGlProbe() {
  std::string name;
  if (g_glProbe.fd < 0) return name;
  double until = wallMs() + 3000;  // a driver that hangs does not hold up the game
  char buf[256];
  for (;;) {
    int left = static_cast<int>(until - wallMs());
    pollfd pf{g_glProbe.fd, POLLIN, 0};
    int r = left > 0 ? poll(&pf, 1, left) : 0;
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      kill(g_glProbe.pid, SIGKILL);
      name.clear();
      break;
    }
    ssize_t n = read(g_glProbe.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || name.size() > 1024) break;
    name.append(buf, static_cast<size_t>(n));
  }
  close(g_glProbe.fd);
  waitpid(g_glProbe.pid, nullptr, 0);
  g_glProbe = {};
  return name;
}

}  // namespace eng
