// The phone services inside a web page: a real HTML input over a focused text field (so a
// tablet's own keyboard opens), links in a new tab, the share e-mail as a mailto: draft, the
// browser's own alert and confirm boxes.
#include "engine/native.hpp"

#include <emscripten.h>

#include <cctype>
#include <cmath>
#include <cstring>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/web.hpp"

// clang-format off
EM_JS(void, tf_page_show_input, (double x, double y, double w, double h, double contentW,
                                 int numeric, const char* text), {
  if (Module.tfPage) Module.tfPage.showInput(x, y, w, h, contentW, !!numeric, UTF8ToString(text));
});
EM_JS(void, tf_page_move_input, (double x, double y, double w, double h, double contentW), {
  if (Module.tfPage && Module.tfPage.moveInput) Module.tfPage.moveInput(x, y, w, h, contentW);
});
EM_JS(void, tf_page_hide_input, (), {
  if (Module.tfPage) Module.tfPage.hideInput();
});
EM_JS(void, tf_page_set_input_text, (const char* text), {
  if (Module.tfPage) Module.tfPage.setInputText(UTF8ToString(text));
});
EM_JS(int, tf_page_open, (const char* url), {
  return Module.tfPage ? (Module.tfPage.open(UTF8ToString(url)) ? 1 : 0) : 0;
});
EM_JS(int, tf_page_offer_file, (const char* name, const char* type, const unsigned char* bytes, int size), {
  if (!Module.tfPage || !Module.tfPage.offerFile) return 0;
  return Module.tfPage.offerFile(UTF8ToString(name), UTF8ToString(type), HEAPU8.slice(bytes, bytes + size)) ? 1 : 0;
});
EM_JS(void, tf_page_leave, (), {
  if (Module.tfPage) Module.tfPage.leave();
});
EM_JS(int, tf_page_dialog, (const char* title, const char* message, const char* ok, const char* cancel), {
  var text = UTF8ToString(title) + "\n\n" + UTF8ToString(message);
  if (!cancel) { window.alert(text); return 0; }
  return window.confirm(text) ? 0 : 1;
});
// clang-format on

namespace eng {

namespace {

bool isWebLink(const std::string& url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0 || url.rfind("mailto:", 0) == 0;
}

// The e-mail body as plain text: a mailto: draft cannot carry HTML.
std::string plainText(const std::string& html) {
  std::string out;
  for (size_t i = 0; i < html.size();) {
    if (html[i] == '<') {
      size_t end = html.find('>', i);
      if (end == std::string::npos) break;
      std::string tag = html.substr(i + 1, end - i - 1);
      for (auto& c : tag) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (tag.rfind("br", 0) == 0 || tag == "/p" || tag == "/div" || tag == "/li") out += "\n";
      i = end + 1;
    } else if (html[i] == '&') {
      static const std::pair<const char*, const char*> entities[] = {
          {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}};
      bool done = false;
      for (auto& [name, ch] : entities)
        if (html.compare(i, std::strlen(name), name) == 0) {
          out += ch;
          i += std::strlen(name);
          done = true;
          break;
        }
      if (!done) out += html[i++];
    } else {
      out += html[i++];
    }
  }
  return out;
}

std::string percentEncode(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

class WebNative : public HeadlessNative {
 public:
  void alert(const std::string& title, const std::string& message,
             const std::vector<std::string>& buttons, std::function<void(int)> onDone) override {
    journal.push_back("alert:" + title + ":" + message);
    std::string ok = buttons.empty() ? "OK" : buttons.front();
    int hit = tf_page_dialog(title.c_str(), message.c_str(), ok.c_str(),
                             buttons.size() > 1 ? buttons.back().c_str() : nullptr);
    if (onDone) onDone(hit == 0 ? 0 : static_cast<int>(buttons.size()) - 1);
  }

  void setKeyboardFocus(const std::shared_ptr<TextField>& field) override {
    journal.push_back(field ? "focus" : "unfocus");
    changeFocus(focus_, field);
    if (field && focus_ == field) {
      auto b = field->view()->contentBounds();
      shown_ = b;
      sentText_ = field->text();
      tf_page_show_input(b.xMin, b.yMin, b.xMax - b.xMin, b.yMax - b.yMin, engine().contentWidth(),
                         field->input() == TextField::Input::Number, field->text().c_str());
    } else {
      tf_page_hide_input();
    }
  }

  bool canShowMail() const override { return true; }
  bool showMail(const MailRequest& m) override {
    journal.push_back("mail:" + m.subject);
    lastMail = m;
    std::string body = m.isBodyHtml ? plainText(m.body) : m.body;
    std::string url = "mailto:" + percentEncode(m.to) + "?subject=" + percentEncode(m.subject) +
                      "&body=" + percentEncode(body);
    if (!m.attachments.empty()) logInfo("native::mail a page cannot attach files; the draft has the text only");
    return tf_page_open(url.c_str()) != 0;
  }
  bool showStoreRating(const std::string& appId) override {
    journal.push_back("storeRating:" + appId);
    return false;
  }
  bool canOpenUrl(const std::string& url) const override { return isWebLink(url); }
  bool openUrl(const std::string& url) override {
    journal.push_back("openUrl:" + url);
    if (!isWebLink(url)) return false;
    return tf_page_open(url.c_str()) != 0;
  }
  bool offerFile(const std::string& name, const std::string& mime, const std::string& bytes) override {
    journal.push_back("offerFile:" + name + ":" + mime + ":" + std::to_string(bytes.size()));
    return tf_page_offer_file(name.c_str(), mime.c_str(), reinterpret_cast<const unsigned char*>(bytes.data()),
                              static_cast<int>(bytes.size())) != 0;
  }
  // A page does not close itself: the game goes back in the browser's history, as the back
  // button at the start screen does in an app, and keeps running if there is nothing before.
  void requestExit() override {
    journal.push_back("exit");
    tf_page_leave();
  }

  // From the page's input element.
  void inputChanged(const std::string& value) {
    if (!focus_) return;
    auto field = focus_;
    field->setText("");
    // The field's own filter (digits for a number field) applies to what the keyboard gave;
    // then the game's listener may cut the text, and the input shows what the field kept.
    if (value.empty())
      field->notify("editing");
    else
      field->typed(value);
    sentText_ = field->text();
    tf_page_set_input_text(sentText_.c_str());
  }
  void inputSubmitted() {
    if (focus_) focus_->submit();
  }

  // The page's input stays over the game's field while the field moves (a panel sliding up
  // when typing begins, so the keyboard leaves the rows free), and shows the field's text when
  // the game set it after the focus (a name box opened again after a suspend, with what had
  // been typed): the next key then adds to it rather than starting afresh.
  void followField() {
    if (!focus_ || !focus_->view()) return;
    if (focus_->text() != sentText_) {
      sentText_ = focus_->text();
      tf_page_set_input_text(sentText_.c_str());
    }
    auto b = focus_->view()->contentBounds();
    auto moved = [](double a, double c) { return std::abs(a - c) > 0.01; };
    if (!moved(b.xMin, shown_.xMin) && !moved(b.yMin, shown_.yMin) && !moved(b.xMax, shown_.xMax) &&
        !moved(b.yMax, shown_.yMax))
      return;
    shown_ = b;
    tf_page_move_input(b.xMin, b.yMin, b.xMax - b.xMin, b.yMax - b.yMin, engine().contentWidth());
  }

 private:
  DisplayObject::Box shown_{};  // where the page's input was put last, in content units
  std::string sentText_;         // the text the page's input was given last
};

WebNative* g_native = nullptr;

}  // namespace

std::unique_ptr<Native> makeWebNative() {
  auto n = std::make_unique<WebNative>();
  g_native = n.get();
  return n;
}

namespace web {
void followInputField() {
  auto& e = engine();
  if (e.initialized() && &e.native() == g_native) g_native->followField();
}
}  // namespace web

}  // namespace eng

extern "C" {
EMSCRIPTEN_KEEPALIVE void tf_web_input(const char* value) {
  auto& e = eng::engine();
  if (e.initialized() && &e.native() == eng::g_native && value) eng::g_native->inputChanged(value);
}
EMSCRIPTEN_KEEPALIVE void tf_web_submit() {
  auto& e = eng::engine();
  if (e.initialized() && &e.native() == eng::g_native) eng::g_native->inputSubmitted();
}
}
