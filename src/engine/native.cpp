#include "native.hpp"

#include <SDL.h>

#ifndef __EMSCRIPTEN__
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine.hpp"
#include "locale.hpp"
#include "log.hpp"

#ifndef __EMSCRIPTEN__
extern char** environ;
#endif

namespace eng {

// ---- TextField ----

TextField::TextField(double x, double y, double w, double h, Input input) : input_(input) {
  view_ = newGroup();
  view_->x = x;
  view_->y = y;
  box_ = newRect(view_, 0, 0, w, h);
  box_->setFillColor(1, 1, 1, 0.95f);
  label_ = newText(view_, "", 10, 0, font, fontSize);
  label_->setFillColor(0.2f, 0.2f, 0.2f);
  caret_ = newRect(view_, 10, 0, 3, h * 0.62);
  caret_->setFillColor(0.2f, 0.2f, 0.2f);
  caret_->isVisible = false;
  refresh();
}

TextField::~TextField() = default;

void TextField::refresh() {
  label_->setFontSize(fontSize);
  label_->setText(text_);
  label_->y = (box_->height() - label_->height()) / 2;
  caret_->setSize(std::max(2.0, fontSize / 14), std::min(box_->height() * 0.8, fontSize * 1.05));
  // In a language read from the right the text starts at the box's right edge and the caret
  // stands where the next letter comes, left of it.
  if (locale().info().rtl) {
    label_->x = box_->width() - 10 - label_->width();
    caret_->x = label_->x - 2 - caret_->width();
  } else {
    label_->x = 10;
    caret_->x = label_->x + label_->width() + 2;
  }
  caret_->y = (box_->height() - caret_->height()) / 2;
  caret_->fill.r = label_->color.r;
  caret_->fill.g = label_->color.g;
  caret_->fill.b = label_->color.b;
  blinkFrom_ = -1;  // typing shows the caret at once
  if (focused_) caret_->isVisible = true;
}

void TextField::blink(double nowMs) {
  if (!focused_) {
    caret_->isVisible = false;
    return;
  }
  if (blinkFrom_ < 0) blinkFrom_ = nowMs;
  caret_->isVisible = std::fmod(nowMs - blinkFrom_, 1000.0) < 500.0;
}

void TextField::setText(const std::string& t) {
  text_ = t;
  refresh();
}

void TextField::typed(const std::string& utf8) {
  std::string add;
  for (char c : utf8) {
    if (input_ == Input::Number && !((c >= '0' && c <= '9') || c == '-')) continue;
    if (c == '\n' || c == '\r') continue;
    add += c;
  }
  if (maxBytes && text_.size() + add.size() > maxBytes) {
    size_t room = text_.size() < maxBytes ? maxBytes - text_.size() : 0;
    while (room > 0 && room < add.size() && (static_cast<unsigned char>(add[room]) & 0xC0) == 0x80) --room;
    add.resize(room);
  }
  if (add.empty()) return;
  text_ += add;
  refresh();
  notify("editing");
}

void TextField::backspace() {
  if (text_.empty()) return;
  size_t i = text_.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) --i;
  text_.erase(i);
  refresh();
  notify("editing");
}

void TextField::submit() { notify("submitted"); }

void TextField::notify(const std::string& phase) {
  if (phase == "began" || phase == "ended") {
    focused_ = phase == "began";
    blinkFrom_ = -1;
    caret_->isVisible = focused_;
  }
  if (listener_) {
    auto fn = listener_;
    fn(Notice{phase, text_});
  }
}

void changeFocus(std::shared_ptr<TextField>& current, const std::shared_ptr<TextField>& next) {
  if (current == next) return;
  auto old = current;
  current = next;
  if (old) old->notify("ended");
  if (next) next->notify("began");
}

// ---- headless ----

void HeadlessNative::alert(const std::string& title, const std::string& message,
                           const std::vector<std::string>& buttons, std::function<void(int)> onDone) {
  journal.push_back("alert:" + title + ":" + message);
  logInfo("native::alert " + title + ": " + message);
  if (onDone) onDone(buttons.empty() ? 0 : alertAnswer);
}

void HeadlessNative::setKeyboardFocus(const std::shared_ptr<TextField>& field) {
  journal.push_back(field ? "focus" : "unfocus");
  changeFocus(focus_, field);
}

bool HeadlessNative::showMail(const MailRequest& m) {
  journal.push_back("mail:" + m.subject);
  lastMail = m;
  return mailAvailable && mailShows;
}

bool HeadlessNative::showStoreRating(const std::string& appId) {
  journal.push_back("storeRating:" + appId);
  return storeRatingAvailable;
}

bool HeadlessNative::canOpenUrl(const std::string& url) const {
  return urlsOpen && (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0 ||
                      url.rfind("mailto:", 0) == 0 || url.rfind("itms-apps://", 0) == 0 ||
                      url.rfind("market://", 0) == 0);
}

bool HeadlessNative::openUrl(const std::string& url) {
  journal.push_back("openUrl:" + url);
  logInfo("native::openUrl " + url);
  return canOpenUrl(url);
}

void HeadlessNative::requestExit() {
  journal.push_back("exit");
  engine().requestQuit(0);
}

// ---- desktop (the browser has its own, native_web.cpp) ----
#ifndef __EMSCRIPTEN__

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
#endif
std::unique_ptr<Native> makeHeadlessNative() { return std::make_unique<HeadlessNative>(); }

}  // namespace eng
