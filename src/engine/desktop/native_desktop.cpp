// The desktop's services: alerts as SDL message boxes, the share e-mail through xdg-email,
// folders through xdg-open and links through SDL_OpenURL, each program started with an
// argument vector (never through a shell).
#include <SDL.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/native.hpp"

extern char** environ;

namespace eng {

namespace {

std::string findInPath(const std::string& prog) {
  const char* path = std::getenv("PATH");
  if (!path) return "";
  std::string p = path;
  size_t start = 0;
  while (start <= p.size()) {
    size_t end = p.find(':', start);
    if (end == std::string::npos) end = p.size();
    std::string cand = p.substr(start, end - start) + "/" + prog;
    if (access(cand.c_str(), X_OK) == 0) return cand;
    start = end + 1;
  }
  return "";
}

// Start a program with an argument vector (never through a shell) and do not wait.
bool spawnDetached(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (rc != 0) return false;
  // A thread of its own waits for the program to end, so it is reaped whenever that is and
  // the main loop never waits.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

class DesktopNative : public HeadlessNative {
 public:
  void alert(const std::string& title, const std::string& message,
             const std::vector<std::string>& buttons, std::function<void(int)> onDone) override {
    journal.push_back("alert:" + title + ":" + message);
    std::vector<SDL_MessageBoxButtonData> bd;
    std::vector<std::string> labels = buttons.empty() ? std::vector<std::string>{"OK"} : buttons;
    for (size_t i = 0; i < labels.size(); ++i)
      bd.push_back({i == 0 ? static_cast<Uint32>(SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT) : 0u,
                    static_cast<int>(i), labels[i].c_str()});
    SDL_MessageBoxData data{SDL_MESSAGEBOX_INFORMATION, nullptr, title.c_str(), message.c_str(),
                            static_cast<int>(bd.size()), bd.data(), nullptr};
    int hit = 0;
    if (SDL_ShowMessageBox(&data, &hit) != 0) {
      logError(std::string("native::alert ") + title + ": " + message);
      hit = 0;
    }
    if (onDone) onDone(hit < 0 ? 0 : hit);
  }
  void setKeyboardFocus(const std::shared_ptr<TextField>& field) override {
    if (field)
      SDL_StartTextInput();
    else
      SDL_StopTextInput();
    changeFocus(focus_, field);
  }
  bool canShowMail() const override { return !findInPath("xdg-email").empty(); }
  bool showMail(const MailRequest& m) override {
    journal.push_back("mail:" + m.subject);
    std::string prog = findInPath("xdg-email");
    if (prog.empty()) return false;
    const std::string& body = m.plainBody.empty() ? m.body : m.plainBody;
    std::vector<std::string> args{prog, "--utf8", "--subject", m.subject, "--body", body};
    for (auto& a : m.attachments) {
      args.push_back("--attach");
      args.push_back(a);
    }
    if (!m.to.empty()) args.push_back(m.to);
    return spawnDetached(args);
  }
  bool showStoreRating(const std::string& appId) override {
    journal.push_back("storeRating:" + appId);
    return false;  // no store on the desktop
  }
  bool canOpenUrl(const std::string& url) const override {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0 ||
           url.rfind("mailto:", 0) == 0;
  }
  bool openUrl(const std::string& url) override {
    journal.push_back("openUrl:" + url);
    if (!canOpenUrl(url)) return false;
    return SDL_OpenURL(url.c_str()) == 0;
  }
  void requestExit() override { engine().requestQuit(0); }
  bool canOpenFolder() const override { return !findInPath("xdg-open").empty(); }
  bool openFolder(const std::string& path) override {
    journal.push_back("openFolder:" + path);
    std::string prog = findInPath("xdg-open");
    if (prog.empty() || path.empty()) return false;
    // The folder is one argument of its own, so no character in it can mean anything else.
    return spawnDetached({prog, path});
  }
};

}  // namespace

std::unique_ptr<Native> makeDesktopNative() { return std::make_unique<DesktopNative>(); }

}  // namespace eng
