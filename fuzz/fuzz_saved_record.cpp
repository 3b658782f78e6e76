// Any bytes at all as the saved record: loading never crashes, always ends with a record
// that has every key, and that record loads again unchanged with nothing to repair.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "libs/databox.hpp"
#include "modules/app/app.hpp"

namespace fs = std::filesystem;

namespace {

std::string folder() {
  static const std::string dir = [] {
    fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path d = base / ("tf-fuzz-record-" + std::to_string(getpid()));
    fs::create_directories(d);
    return d.string();
  }();
  return dir;
}

void emptyFolder(const std::string& dir) {
  std::error_code ec;
  for (auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string dir = folder();
  emptyFolder(dir);
  {
    std::ofstream out(dir + "/databox_custom.json", std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  static const nlohmann::json defaults = tf::App::defaults();
  auto& box = tf::databox();
  box.clear();
  box.init(defaults, dir);
  const nlohmann::json first = box.record();
  if (!first.is_object()) std::abort();
  for (auto& [key, value] : defaults.items())
    if (!first.contains(key)) std::abort();
  // What was saved is a record the next start takes as it is.
  box.clear();
  box.init(defaults, dir);
  if (box.record() != first) std::abort();
  box.clear();
  return 0;
}
