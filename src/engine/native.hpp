#pragma once
// What the game asks of the phone's own UI: alerts, text fields, mail, store, links.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display.hpp"

namespace eng {

// A single-line text field drawn by the game and fed by the system's text input.
class TextField {
 public:
  enum class Input { Plain, Number };
  struct Notice {
    std::string phase;  // "began", "editing", "submitted", "ended"
    std::string text;
  };
  TextField(double x, double y, double w, double h, Input input);
  ~TextField();
  std::string text() const { return text_; }
  void setText(const std::string& t);
  Input input() const { return input_; }
  void setListener(std::function<void(const Notice&)> fn) { listener_ = std::move(fn); }
  // The field's picture (a plain box with the text and, while it has the keyboard, a blinking
  // caret after the text); insert it where the field shows.
  GroupPtr view() const { return view_; }
  std::shared_ptr<Rect> box() const { return box_; }
  std::shared_ptr<Text> label() const { return label_; }
  std::shared_ptr<Rect> caret() const { return caret_; }
  bool focused() const { return focused_; }
  double fontSize = 36;
  std::string font = "Gothm";
  // Longest text the field takes in bytes (0: no limit); typing beyond it is cut, never
  // inside a character.
  size_t maxBytes = 0;
  void refresh();
  // Caret on for half a second, off for half a second, from the moment of focus or typing.
  void blink(double nowMs);
  // Text input arriving from the system (already filtered by the service).
  void typed(const std::string& utf8);
  void backspace();
  void submit();
  void notify(const std::string& phase);

 private:
  std::string text_;
  Input input_;
  GroupPtr view_;
  std::shared_ptr<Rect> box_;
  std::shared_ptr<Text> label_;
  std::shared_ptr<Rect> caret_;
  bool focused_ = false;
  double blinkFrom_ = -1;
  std::function<void(const Notice&)> listener_;
};

struct MailRequest {
  std::string to, subject, body;
  bool isBodyHtml = true;
  // The same message as plain text, for mail forms that show HTML as its tags (the
  // desktop's xdg-email); used there instead of the body when it is given.
  std::string plainBody;
  std::vector<std::string> attachments;  // absolute paths
};

class Native {
 public:
  virtual ~Native() = default;
  virtual void alert(const std::string& title, const std::string& message,
                     const std::vector<std::string>& buttons,
                     std::function<void(int index)> onDone) = 0;
  // Keyboard focus: the focused field receives text input; nullptr drops the focus.
  virtual void setKeyboardFocus(const std::shared_ptr<TextField>& field) = 0;
  virtual std::shared_ptr<TextField> keyboardFocus() const = 0;
  virtual bool canShowMail() const = 0;
  virtual bool showMail(const MailRequest& m) = 0;  // true if the form was shown
  virtual bool showStoreRating(const std::string& appId) = 0;  // false if not available
  virtual bool canOpenUrl(const std::string& url) const = 0;
  virtual bool openUrl(const std::string& url) = 0;
  virtual void requestExit() = 0;
  virtual void hideStatusBar() {}
  // A folder shown in the system's file manager (desktop); false where there is none.
  virtual bool canOpenFolder() const { return false; }
  virtual bool openFolder(const std::string& path) {
    journal.push_back("openFolder:" + path);
    return false;
  }
  // A file handed to the person holding the device (the browser's download, or its share
  // sheet with the file where it has one); false where files are written to the data folder.
  virtual bool offerFile(const std::string& name, const std::string& mime, const std::string& bytes) {
    journal.push_back("offerFile:" + name + ":" + mime + ":" + std::to_string(bytes.size()));
    return false;
  }

  // Log of what was asked (headless runs and tests read it).
  std::vector<std::string> journal;
};

// Headless services: everything asked is written to `journal`; alerts are answered with
// `alertAnswer`. Tests set the flags to walk the failure paths.
class HeadlessNative : public Native {
 public:
  void alert(const std::string& title, const std::string& message,
             const std::vector<std::string>& buttons, std::function<void(int)> onDone) override;
  void setKeyboardFocus(const std::shared_ptr<TextField>& field) override;
  std::shared_ptr<TextField> keyboardFocus() const override { return focus_; }
  bool canShowMail() const override { return mailAvailable; }
  bool showMail(const MailRequest& m) override;
  bool showStoreRating(const std::string& appId) override;
  bool canOpenUrl(const std::string& url) const override;
  bool openUrl(const std::string& url) override;
  void requestExit() override;
  bool canOpenFolder() const override { return foldersOpen; }
  bool openFolder(const std::string& path) override {
    journal.push_back("openFolder:" + path);
    return foldersOpen;
  }

  bool mailAvailable = true;
  bool mailShows = true;
  bool storeRatingAvailable = false;
  bool urlsOpen = true;
  bool foldersOpen = false;  // a headless run has no file manager unless a test says so
  int alertAnswer = 0;
  MailRequest lastMail;

 protected:
  std::shared_ptr<TextField> focus_;
};

std::unique_ptr<Native> makeDesktopNative();  // the desktop's services (desktop/native_desktop.cpp)
std::unique_ptr<Native> makeHeadlessNative();
std::unique_ptr<Native> makeWebNative();  // the browser page's own controls (web/native_web.cpp)
// Drop the focus and tell the field (shared by both backends).
void changeFocus(std::shared_ptr<TextField>& current, const std::shared_ptr<TextField>& next);

}  // namespace eng
