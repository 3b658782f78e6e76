// tallyfruit in a web page. The page (index.html, page.js) passes its own settings (device
// profile, data and asset folders) and the test options of its URL as command-line
// arguments; every bus event goes to the page as one trace line, as --trace writes it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "cli/autoplay.hpp"
#include "cli/commandLine.hpp"
#include "engine/engine.hpp"
#include "engine/locale.hpp"
#include "engine/web.hpp"
#include "modules/app/app.hpp"
#include "modules/app/eventManager.hpp"
#include "modules/app/sound.hpp"
#include "scenes/startup.hpp"

namespace {

// Hands each whole line written to it to the page.
class PageTraceBuf : public std::streambuf {
 protected:
  int overflow(int c) override {
    if (c == traits_type::eof()) return 0;
    put(static_cast<char>(c));
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    for (std::streamsize i = 0; i < n; ++i) put(s[i]);
    return n;
  }

 private:
  void put(char c) {
    if (c != '\n') {
      line_ += c;
      return;
    }
    eng::web::sendTraceLine(line_);
    line_.clear();
  }
  std::string line_;
};

// How many leading arguments are the page's own; the rest come from the URL.
constexpr size_t kPageArgs = 6;

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  tf::ParseResult pr = tf::parseCommandLine(args);
  if (!pr.ok) {
    eng::logError("tallyfruit: " + pr.error + "; starting without the address's options");
    // ?lang= stays: the page has fetched that language's files.
    std::vector<std::string> kept(args.begin(), args.begin() + static_cast<long>(std::min(args.size(), kPageArgs)));
    for (size_t i = kPageArgs; i + 1 < args.size(); ++i)
      if (args[i] == "--lang") {
        kept.push_back(args[i]);
        kept.push_back(args[i + 1]);
        break;
      }
    pr = tf::parseCommandLine(kept);
    if (!pr.ok) {
      kept.resize(std::min(kept.size(), kPageArgs));
      pr = tf::parseCommandLine(kept);
    }
  }
  tf::Options opt = pr.options;
  if (!eng::findDeviceProfile(opt.device)) {
    eng::logError("tallyfruit: unknown device '" + opt.device + "', using iPad");
    opt.device = "iPad";
  }

  // SDL listens for keys on the canvas only, so the page's own text input gets its keys.
  setenv("SDL_EMSCRIPTEN_KEYBOARD_ELEMENT", "#canvas", 1);

  eng::Config cfg;
  cfg.device = opt.device;
  cfg.dataDir = opt.dataDir;
  cfg.assetsDir = opt.assetsDir;
  cfg.seed = opt.seed;
  cfg.lang = opt.lang;
  auto& e = eng::engine();
  std::string err;
  bool ok = e.init(cfg, &err);
  if (!ok && e.languageRejected()) {
    // ?lang= names a language the game does not have: said in the console, played in English.
    eng::logError("tallyfruit: ?lang=" + opt.lang + ": " + err + "; using English");
    cfg.lang = eng::Locale::kDefault;
    ok = e.init(cfg, &err);
  }
  if (!ok) {
    eng::logError("tallyfruit: " + err);
    eng::web::pageEnded(1);
    return 1;
  }

  // The page's trace lives as long as the page: main returns while the game goes on.
  static PageTraceBuf traceBuf;
  static std::ostream trace(&traceBuf);
  tf::eventManager().setTrace(&trace);
  // Every sound that starts is a line of its own, as in --trace.
  tf::sound().setPlayObserver([](const std::string& key, const std::string& file, double t) {
    trace << "{\"t\":" << nlohmann::json(t).dump() << ",\"name\":\"sound\",\"data\":"
          << nlohmann::json{{"key", key}, {"lang", eng::locale().code()}, {"file", file}}.dump(
                 -1, ' ', false, nlohmann::json::error_handler_t::replace)
          << "}\n";
    trace.flush();
  });

  eng::web::waitForPageFiles(e.scenes());
  tf::startup({opt.seed, opt.level, opt.sound, opt.player, opt.today});
  if (!opt.autoplay.empty())
    tf::startAutoplay({opt.autoplay, opt.autoplayEnd, opt.seed.value_or(1), "Bot"});
  e.setRunEndHook([](int status) {
    trace.flush();
    std::printf("tallyfruit: the game ended with status %d\n", status);
    std::fflush(stdout);
    eng::web::pageEnded(status);
  });
  e.run(opt.runMs);  // returns at once: the page's animation frames drive the game from now on
  return 0;
}
