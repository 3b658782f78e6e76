#include "files.hpp"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace eng {

std::string Files::resourcePath(const std::string& rel) const { return resourceDir + "/" + rel; }
std::string Files::documentsPath(const std::string& rel) const { return documentsDir + "/" + rel; }

bool Files::resourceExists(const std::string& rel) const {
  std::error_code ec;
  return std::filesystem::exists(resourcePath(rel), ec);
}

std::optional<std::string> readTextFile(const std::string& path, std::string* error, size_t maxBytes) {
  // Only a regular file is read: a FIFO or a device in its place would block or never end,
  // so it is opened without waiting and turned away.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = errno == ENOENT ? "missing" : std::strerror(errno);
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (error) *error = "not a regular file";
    return std::nullopt;
  }
  if (maxBytes && static_cast<unsigned long long>(st.st_size) > maxBytes) {
    ::close(fd);
    if (error) *error = "too large (" + std::to_string(st.st_size) + " bytes)";
    return std::nullopt;
  }
  std::string out;
  out.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (error) *error = std::strerror(errno);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
    if (maxBytes && out.size() > maxBytes) {
      ::close(fd);
      if (error) *error = "too large";
      return std::nullopt;
    }
  }
  ::close(fd);
  return out;
}

std::optional<nlohmann::json> readJsonFile(const std::string& path, std::string* error) {
  std::string why;
  auto text = readTextFile(path, &why);
  if (!text) {
    if (error) *error = "cannot open: " + why;
    return std::nullopt;
  }
  try {
    return nlohmann::json::parse(*text);
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

namespace {
std::function<void(const std::string&)>& writtenHook() {
  static std::function<void(const std::string&)> fn;
  return fn;
}
}  // namespace

void setFileWrittenHook(std::function<void(const std::string&)> fn) { writtenHook() = std::move(fn); }

bool writeFileAtomic(const std::string& path, const std::string& content, std::string* error) {
  std::string tmp = path + ".tmp";
  auto fail = [&](int err) {
    if (error) *error = std::strerror(err);
    std::remove(tmp.c_str());
    return false;
  };
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  int err = 0;
  bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
  if (!ok) err = errno;
  if (std::fflush(f) != 0 && ok) ok = false, err = errno;
  if (fsync(fileno(f)) != 0 && ok) ok = false, err = errno;
  if (std::fclose(f) != 0 && ok) ok = false, err = errno;
  if (!ok) return fail(err ? err : EIO);
  if (std::rename(tmp.c_str(), path.c_str()) != 0) return fail(errno);
  if (writtenHook()) writtenHook()(path);
  return true;
}

bool writeJsonFile(const std::string& path, const nlohmann::json& j) {
  return writeFileAtomic(path, j.dump());
}

}  // namespace eng
