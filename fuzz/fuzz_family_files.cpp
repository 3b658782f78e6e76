// Any bytes at all as the files beside the record: another player's record, this computer's
// settings and the copy kept for an undo. Reading them never crashes; settings always end as
// an object that saves; another player's figures read within range and go to the CSV; an
// undo that fails leaves the record in hand as it was. Another player's record, as read, keeps
// to the record's schema: its mends leave nothing a second reading would mend.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/localSettings.hpp"
#include "libs/databox.hpp"
#include "libs/playStats.hpp"
#include "libs/players.hpp"
#include "libs/recordSchema.hpp"
#include "modules/app/app.hpp"

namespace fs = std::filesystem;

namespace {

std::string folder() {
  static const std::string dir = [] {
    fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path d = base / ("tf-fuzz-family-" + std::to_string(getpid()));
    fs::create_directories(d);
    return d.string();
  }();
  return dir;
}

void put(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string dir = folder();
  std::error_code ec;
  for (auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
  put(dir + "/databox_player2.json", data, size);
  put(dir + "/settings.json", data, size);
  put(dir + "/databox_custom.json.undo", data, size);

  eng::LocalSettings settings;
  settings.load(dir + "/settings.json");
  if (!settings.all().is_object()) std::abort();
  settings.set("fuzz", 1);
  if (!settings.save()) std::abort();

  static const nlohmann::json defaults = tf::App::defaults();
  auto& box = tf::databox();
  box.clear();
  box.init(defaults, dir);
  auto& ps = tf::players();
  ps.setCurrent(1);
  tf::PlayerProfile two = ps.profile(2);
  if (two.name.size() > 4 * tf::Players::kMaxNameLength) std::abort();
  nlohmann::json rec = ps.record(2);
  nlohmann::json again = rec;
  if (!eng::checkJson(again, tf::recordSchema(), defaults).lines.empty()) std::abort();
  nlohmann::json stats = rec.is_object() && rec.contains("stats") ? rec["stats"] : nlohmann::json();
  for (int level = 1; level <= 8; ++level) {
    auto f = tf::stats::figures(stats, level);
    if (f.right < 0 || f.right > tf::stats::kMaxCount || f.wrong < 0 || f.wrong > tf::stats::kMaxCount) std::abort();
    if (f.medianSeconds && (*f.medianSeconds < 0 || *f.medianSeconds > tf::stats::kMaxTimeMs / 1000)) std::abort();
  }
  std::string csv = tf::stats::csv({{2, two.name, stats}});
  if (csv.empty()) std::abort();
  tf::stats::repair(stats);
  tf::stats::answered(stats, {2, 1, 1}, "addition", true, 1000);
  ps.setKey(2, "grownups", {{"relaxed", true}});

  const nlohmann::json before = box.record();
  if (!box.restoreUndo() && box.record() != before) std::abort();
  box.clear();
  return 0;
}
