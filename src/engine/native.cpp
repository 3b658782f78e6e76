#include "native.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine.hpp"
#include "locale.hpp"
#include "log.hpp"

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
  // Size and text are set before the label is measured, since the positions below depend on its
  // new width and height. Call this after changing fontSize directly.
  label_->setFontSize(fontSize);
  label_->setText(text_);
  label_->y = (box_->height() - label_->height()) / 2;
  // At font size 36 in a box 40 high, the caret is about 2.6 wide and 32 high, the box's 80% being
  // less than 37.8.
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
  // The first call after focus or typing starts the cycle: the caret shows at +400 ms, is hidden
  // at +700 and shows again at +1200.
  if (blinkFrom_ < 0) blinkFrom_ = nowMs;
  caret_->isVisible = std::fmod(nowMs - blinkFrom_, 1000.0) < 500.0;
}

// Text set by code is not cut to maxBytes and sends no notice.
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
    // Testing first keeps the unsigned subtraction from wrapping when the text is already too
    // long. With maxBytes 5, 4 bytes held and a two-byte letter typed, room drops from 1 to 0 and
    // nothing is added.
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
  // Steps back over UTF-8 continuation bytes to the lead byte, so a whole multi-byte character
  // goes at once.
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
    // Calling a copy lets the listener replace itself through setListener while it runs.
    auto fn = listener_;
    fn(Notice{phase, text_});
  }
}

void changeFocus(std::shared_ptr<TextField>& current, const std::shared_ptr<TextField>& next) {
  if (current == next) return;
  // The copy keeps the old field alive for its "ended" notice. current is updated first, so
  // listeners already see the new holder, and "ended" comes before "began".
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
  // The answer arrives before alert() returns, so onDone runs inside the caller's own call.
  if (onDone) onDone(buttons.empty() ? 0 : alertAnswer);
}

void HeadlessNative::setKeyboardFocus(const std::shared_ptr<TextField>& field) {
  journal.push_back(field ? "focus" : "unfocus");
  changeFocus(focus_, field);
}

bool HeadlessNative::showMail(const MailRequest& m) {
  journal.push_back("mail:" + m.subject);
  // The request is kept even when the flags make the form fail.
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

std::unique_ptr<Native> makeHeadlessNative() { return std::make_unique<HeadlessNative>(); }

}  // namespace eng
