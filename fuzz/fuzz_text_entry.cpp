// Any typing into the two text fields a player meets: the top-score name (cut to 11 bytes,
// never inside a character) and the parental answer (a whole number). Bytes 0x01 and 0x02
// are a backspace and a submit; everything between them is typed. A submitted name is saved
// with the record, and the saved file reads back with the name as it was kept.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/engine.hpp"
#include "libs/databox.hpp"
#include "modules/app/app.hpp"
#include "scenes/scene_overlay_parental.hpp"
#include "scenes/scene_overlay_scores.hpp"

namespace fs = std::filesystem;

namespace {

bool validUtf8(const std::string& s) {
  try {
    (void)nlohmann::json(s).dump();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = [] {
    fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path d = base / ("tf-fuzz-text-" + std::to_string(getpid()));
    fs::create_directories(d);
    eng::Engine::initForTests("iPad", d.string());
    return d.string();
  }();
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t maxBytes = tf::SceneOverlayScores::kNameBytes;

  eng::TextField name(0, 0, 300, 60, eng::TextField::Input::Plain);
  eng::TextField answer(0, 0, 300, 60, eng::TextField::Input::Number);
  std::string pending;
  std::string submittedName;
  bool nameSubmitted = false;
  // As the high-score table does: every edit is cut to the name's bytes.
  name.setListener([&](const eng::TextField::Notice& n) {
    if (n.phase == "editing") {
      std::string before = pending;
      pending = tf::SceneOverlayScores::cutUtf8(n.text, maxBytes);
      if (pending.size() > maxBytes) std::abort();
      if (n.text.size() <= maxBytes && pending != n.text) std::abort();  // a short name is kept whole
      if (name.text() != pending) name.setText(pending);
    } else if (n.phase == "submitted") {
      submittedName = pending;
      nameSubmitted = true;
    }
  });
  answer.setListener([&](const eng::TextField::Notice& n) {
    if (n.phase == "submitted") {
      auto v = tf::SceneOverlayParental::parseWhole(n.text);
      if (v && std::to_string(*v) != n.text && !(n.text.size() > 1 && n.text[0] == '-' && n.text[1] == '0') &&
          !(n.text.size() > 1 && n.text[0] == '0'))
        std::abort();  // a number read back is the number typed
    }
  });
  std::string chunk;
  auto flush = [&](eng::TextField& f) {
    if (!chunk.empty()) f.typed(chunk);
    chunk.clear();
  };
  for (size_t i = 0; i < input.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(input[i]);
    eng::TextField& f = (i & 1) ? answer : name;
    if (c == 0x01) {
      flush(f);
      f.backspace();
    } else if (c == 0x02) {
      flush(f);
      f.submit();
    } else {
      chunk += static_cast<char>(c);
    }
  }
  flush(name);
  name.submit();
  answer.submit();
  if (!nameSubmitted) std::abort();
  // The name as saved in the table reads back from the file.
  auto& box = tf::databox();
  box.clear();
  box.init(tf::App::defaults(), dir);
  box.get("topScores")[0]["name"] = submittedName;
  box.get("topScores")[0]["value"] = 100;
  if (!box.saveData()) std::abort();
  box.clear();
  box.init(tf::App::defaults(), dir);
  const std::string back = box.get("topScores")[0]["name"].get<std::string>();
  if (back.size() > maxBytes + 2 * maxBytes) std::abort();
  if (!validUtf8(back)) std::abort();
  if (validUtf8(submittedName) && back != submittedName) std::abort();
  box.clear();
  std::error_code ec;
  for (auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
  return 0;
}
