#include "libs/fileUtils.hpp"

#include <cstdio>
#include <memory>

#include "engine/engine.hpp"

namespace tf {

std::string FileUtils::folderPath(Folder f, const std::string& name) {
  auto& files = eng::engine().files();
  return f == Folder::Resource ? files.resourcePath(name) : files.documentsPath(name);
}

bool FileUtils::copyFile(const std::string& srcName, Folder srcFolder, const std::string& dstName,
                         Folder dstFolder) const {
  using FilePtr = std::unique_ptr<FILE, int (*)(FILE*)>;
  FilePtr in(std::fopen(folderPath(srcFolder, srcName).c_str(), "rb"), &std::fclose);
  if (!in) return false;
  std::string data;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, in.get())) > 0) data.append(buf, n);
  if (std::ferror(in.get()) || data.empty()) return false;
  // A target that already holds these bytes is left as it is (the share picture is copied at
  // every start: rewriting it would flush the same file to disk each time).
  std::string dst = folderPath(dstFolder, dstName);
  if (auto old = eng::readTextFile(dst); old && *old == data) return true;
  // Through a temporary file, so a failed copy never leaves half a target behind.
  return eng::writeFileAtomic(dst, data);
}

std::string FileUtils::screenShotName(int w, int h, const eng::LocalTime& t) {
  return std::to_string(w) + "x" + std::to_string(h) + "_" + std::to_string(t.year) +
         std::to_string(t.month) + std::to_string(t.day) + std::to_string(t.hour) +
         std::to_string(t.minute) + std::to_string(t.second) + ".png";
}

bool FileUtils::screenShot() const {
  auto& e = eng::engine();
  const auto& sys = e.system();
  std::string name = screenShotName(sys.pixelWidth(), sys.pixelHeight(), sys.localTime());
  std::string path = e.files().documentsPath(name);
  // The capture is the whole frame at the device's pixel size; taken 100 ms later, as the
  // picture is saved once the current frame has been drawn.
  e.scheduler().timer(100, [path] {
    if (!eng::engine().capture(path)) eng::logError("fileUtils::screenShot cannot save " + path);
    else eng::logInfo("fileUtils::screenShot saved " + path);
  });
  return true;
}

FileUtils& fileUtils() {
  static FileUtils f;
  return f;
}

}  // namespace tf
