/*
 * Reads and writes the game's files through POSIX calls. JSON passes from readTextFile, which
 * limits the size, to parseJsonLimited, which limits the nesting and can mend bad bytes and huge
 * numbers; JsonRead reports the outcome. Writing goes through writeFileAtomic, which fills a
 * temporary file beside the target and renames it into place. FileWriter calls it either at once
 * or from one background thread, whose queue, results and flags share the lock m_.
 */
#include "files.hpp"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace eng {

std::string Files::resourcePath(const std::string& rel) const { return resourceDir + "/" + rel; }
std::string Files::documentsPath(const std::string& rel) const { return documentsDir + "/" + rel; }

// The error_code form does not throw: a path that cannot be examined counts as absent.
bool Files::resourceExists(const std::string& rel) const {
  std::error_code ec;
  return std::filesystem::exists(resourcePath(rel), ec);
}

// A maxBytes of 0 means no limit. On failure the result is empty and *error, when given, holds the
// reason.
std::optional<std::string> readTextFile(const std::string& path, std::string* error, size_t maxBytes) {
  // Only a regular file is read: a FIFO or a device in its place would block or never end,
  // so it is opened without waiting and turned away.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // readJsonLimited compares against this exact word to tell an absent file from an unreadable
    // one.
    if (error) *error = errno == ENOENT ? "missing" : std::strerror(errno);
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (error) *error = "not a regular file";
    return std::nullopt;
  }
  // The size is checked before memory is reserved for it.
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
    // The file may have grown since fstat, so the limit is applied again to what was really read.
    if (maxBytes && out.size() > maxBytes) {
      ::close(fd);
      if (error) *error = "too large";
      return std::nullopt;
    }
  }
  ::close(fd);
  return out;
}

namespace {

// Numbers beyond a double are clamped to this, the largest count a record keeps.
constexpr long long kClampedNumber = 9000000000000000LL;

// The callback runs as the parser goes, so text nested too deeply is given up at the first level
// past the limit. Returning true keeps every value.
nlohmann::json parseWithinDepth(const std::string& text) {
  return nlohmann::json::parse(text, [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
    if (depth > kMaxJsonDepth) throw JsonTooDeep();
    return true;
  });
}

// Bytes that are not UTF-8 become U+FFFD. Returns how many were replaced.
size_t replaceInvalidUtf8(std::string& s) {
  std::string out;
  out.reserve(s.size());
  size_t bad = 0;
  for (size_t i = 0; i < s.size();) {
    size_t len = utf8SequenceAt(s, i);
    if (len) {
      out.append(s, i, len);
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      ++bad;
      // Only one byte is skipped, so a good character right after a broken sequence survives: E2
      // 82 41 becomes two U+FFFD and then "A".
      ++i;
    }
  }
  if (bad) s = std::move(out);
  return bad;
}

// Numbers beyond what a double holds (1e400) are clamped, so the rest of the text can be
// read. Returns how many were clamped.
size_t clampHugeNumbers(std::string& s) {
  std::string out;
  out.reserve(s.size());
  size_t clamped = 0;
  bool inString = false;
  for (size_t i = 0; i < s.size();) {
    char c = s[i];
    if (inString) {
      out += c;
      // An escaped pair is copied whole, otherwise the quote in \" would seem to end the string
      // and the digits after it would be taken for numbers.
      if (c == '\\' && i + 1 < s.size()) {
        out += s[i + 1];
        i += 2;
        continue;
      }
      if (c == '"') inString = false;
      ++i;
      continue;
    }
    if (c == '"') {
      inString = true;
      out += c;
      ++i;
      continue;
    }
    if (c == '-' || (c >= '0' && c <= '9')) {
      size_t j = i + 1;
      while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.' || s[j] == 'e' ||
                              s[j] == 'E' || s[j] == '+' || s[j] == '-'))
        ++j;
      std::string token = s.substr(i, j - i);
      errno = 0;
      double d = std::strtod(token.c_str(), nullptr);
      // ERANGE alone is not enough, since strtod may also set it for numbers too small, such as
      // 1e-400, which stay as written. -1e400 gives minus infinity and becomes -9000000000000000.
      if (errno == ERANGE && std::isinf(d)) {
        if (d < 0) out += '-';
        out += std::to_string(kClampedNumber);
        ++clamped;
      } else {
        out += token;
      }
      i = j;
      continue;
    }
    out += c;
    ++i;
  }
  if (clamped) s = std::move(out);
  return clamped;
}

}  // namespace

// Returns the length, 1 to 4, of the well-formed UTF-8 sequence starting at i, or 0 when it is
// malformed, cut off by the end of the text, or i is past the end.
size_t utf8SequenceAt(const std::string& s, size_t i) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  if (i >= n) return 0;
  unsigned char c = p[i];
  size_t len = 0;
  unsigned lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (c < 0x80) return 1;
  // Two-byte forms start at C2 because C0 and C1 could only encode ASCII in overlong form. Those
  // two, stray continuation bytes and anything above F4 leave len at 0.
  if (c >= 0xC2 && c <= 0xDF) len = 2;
  else if (c == 0xE0) len = 3, lo = 0xA0;           // no overlong three-byte form
  else if (c >= 0xE1 && c <= 0xEC) len = 3;
  else if (c == 0xED) len = 3, hi = 0x9F;           // no surrogate
  else if (c >= 0xEE && c <= 0xEF) len = 3;
  else if (c == 0xF0) len = 4, lo = 0x90;           // no overlong four-byte form
  else if (c >= 0xF1 && c <= 0xF3) len = 4;
  else if (c == 0xF4) len = 4, hi = 0x8F;           // nothing beyond U+10FFFF
  if (len == 0 || i + len > n) return 0;
  for (size_t k = 1; k < len; ++k) {
    unsigned b = p[i + k];
    bool ok = k == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
    if (!ok) return 0;
  }
  return len;
}

// Without mended the parse is strict. With it, a copy is mended only after the text as it stands
// has failed, so valid text is never altered. *mended says what was changed and stays empty when
// nothing was or when the mended copy fails too.
nlohmann::json parseJsonLimited(const std::string& text, std::string* mended) {
  if (!mended) return parseWithinDepth(text);
  mended->clear();
  try {
    return parseWithinDepth(text);
  } catch (const JsonTooDeep&) {
    // Mending bytes and numbers cannot make the nesting shallower, so there is no second try.
    throw;
  } catch (const std::exception&) {
  }
  std::string fixed = text;
  size_t bytes = replaceInvalidUtf8(fixed);
  size_t numbers = clampHugeNumbers(fixed);
  if (bytes == 0 && numbers == 0) return parseWithinDepth(text);  // throws again
  nlohmann::json j = parseWithinDepth(fixed);
  std::string what;
  if (bytes) what += std::to_string(bytes) + " invalid byte(s) replaced";
  if (numbers)
    what += std::string(what.empty() ? "" : ", ") + std::to_string(numbers) + " number(s) out of range clamped";
  *mended = what;
  return j;
}

// Parse failures end up in why instead of being thrown. No text means the file was not read; text
// without a value means it was read but not parsed. The text stays as it was on disk even when the
// value comes from a mended copy.
JsonRead readJsonLimited(const std::string& path, bool salvage) {
  JsonRead r;
  std::string why;
  r.text = readTextFile(path, &why, kMaxJsonBytes);
  if (!r.text) {
    r.missing = why == "missing";
    r.why = why;
    return r;
  }
  try {
    r.value = parseJsonLimited(*r.text, salvage ? &r.mended : nullptr);
  } catch (const JsonTooDeep& e) {
    r.why = e.what();
  } catch (const nlohmann::json::parse_error& e) {
    r.why = "not valid JSON at byte " + std::to_string(e.byte);
  } catch (const std::exception& e) {
    r.why = std::string("not valid JSON: ") + e.what();
  }
  return r;
}

std::optional<nlohmann::json> readJsonFile(const std::string& path, std::string* error) {
  JsonRead r = readJsonLimited(path, false);
  if (!r.value && error) *error = r.text ? r.why : "cannot open: " + r.why;
  return std::move(r.value);
}

// For "a.json" this tries a.json.bad, then a.json.bad.2, a.json.bad.3 and so on, so earlier
// backups are kept.
std::string nextBackupName(const std::string& path) {
  namespace fs = std::filesystem;
  auto taken = [](const std::string& p) {
    std::error_code ec;
    // The link itself is examined, so a dangling link also counts as taken.
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found;
  };
  std::string target = path + ".bad";
  for (unsigned long long n = 2; taken(target); ++n) target = path + ".bad." + std::to_string(n);
  return target;
}

// Moves the file out of the way within its own folder and returns its new name, or "" when the
// rename failed.
std::string keepAside(const std::string& path, std::string* error) {
  std::error_code ec;
  std::string target = nextBackupName(path);
  std::filesystem::rename(path, target, ec);
  if (ec) {
    if (error) *error = ec.message();
    return "";
  }
  return target;
}

namespace {

// createTemporary builds names from these two values and isOurTemporary recognises them by the
// same ones.
constexpr const char* kTempInfix = ".tmp.";
constexpr size_t kTempSuffix = 6;

// "<name>.tmp.XXXXXX" as writeFileAtomic makes them, or "<name>.tmp" as earlier versions
// wrote them for the game's own files (a data folder chosen with --data-dir may hold other
// people's ".tmp" files).
bool isOurTemporary(const std::string& name) {
  auto ends = [&](const std::string& tail) {
    return name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
  };
  auto starts = [&](const char* head) { return name.rfind(head, 0) == 0; };
  if (ends(".tmp")) return starts("databox_") || starts("settings.json") || starts("tallyfruit_");
  size_t at = name.rfind(kTempInfix);
  // For "settings.json.tmp.a1B2c3" the infix is at 13, and 13 + 5 + 6 is the full length of 24.
  if (at == std::string::npos || at == 0 || name.size() != at + std::strlen(kTempInfix) + kTempSuffix) return false;
  for (size_t i = at + std::strlen(kTempInfix); i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// A new file of our own beside `path`, opened for writing; -1 (errno set) when none can be made.
int createTemporary(const std::string& path, std::string& tmp) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::mt19937 rng{std::random_device{}() ^ static_cast<unsigned>(::getpid())};
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Being in the target's folder keeps the later rename within one file system.
    tmp = path + kTempInfix;
    for (size_t i = 0; i < kTempSuffix; ++i) tmp += kLetters[rng() % (sizeof kLetters - 1)];
    // O_EXCL with O_NOFOLLOW: nothing that already stands there (a FIFO, a link) is opened.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    // Only a name collision is worth another try; other errors, such as a missing folder, are
    // reported at once.
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

// Clears temporaries left by writes that never reached their rename. A write in progress uses the
// same kind of name, and removing its file would make its rename fail, so no write into the folder
// may be running. A folder that cannot be listed gives 0.
int removeStaleTemporaries(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  int removed = 0;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!isOurTemporary(name)) continue;
    std::error_code e2;
    auto type = fs::symlink_status(it->path(), e2).type();
    if (e2 || type == fs::file_type::directory) continue;  // not a file of ours
    if (fs::remove(it->path(), e2)) ++removed;
  }
  return removed;
}

namespace {
std::function<void(const std::string&)>& writtenHook() {
  static std::function<void(const std::string&)> fn;
  return fn;
}
}  // namespace

// There is one hook, replaced by the next call. It runs on the thread that wrote the file, which
// may be FileWriter's.
void setFileWrittenHook(std::function<void(const std::string&)> fn) { writtenHook() = std::move(fn); }

namespace {
// The rename lives in the folder's entries: until they reach the disk a power cut may bring
// back the old file, or none. A folder that cannot be opened or synced (some file systems
// refuse) leaves the rename as the system keeps it; the file itself is already on disk.
void syncFolderOf(const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  // A bare file name has no parent part, so the current folder is synced.
  if (folder.empty()) folder = ".";
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}
}  // namespace

// Until the rename, path keeps its old content, so a failure before it loses nothing. Afterwards
// readers opening path find the complete new content.
bool writeFileAtomic(const std::string& path, const std::string& content, std::string* error) {
  std::string tmp;
  int fd = createTemporary(path, tmp);
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  // The error code is passed in because unlink may overwrite errno.
  auto fail = [&](int err) {
    if (error) *error = std::strerror(err);
    ::unlink(tmp.c_str());
    return false;
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(EINVAL);
  }
  int err = 0;
  const char* at = content.data();
  size_t left = content.size();
  // write may take only part of the data, so the loop goes on from where it stopped.
  while (left > 0) {
    ssize_t n = ::write(fd, at, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : ENOSPC;
      break;
    }
    at += n;
    left -= static_cast<size_t>(n);
  }
  bool ok = left == 0;
  // The content must be on disk before the rename, or a power cut could leave the new name on an
  // incomplete file.
  if (ok && ::fsync(fd) != 0) ok = false, err = errno;
  // close is called even after a failed fsync, but the first error is the one kept.
  if (::close(fd) != 0 && ok) ok = false, err = errno;
  if (!ok) return fail(err ? err : EIO);
  if (std::rename(tmp.c_str(), path.c_str()) != 0) return fail(errno);
  syncFolderOf(path);
  if (writtenHook()) writtenHook()(path);
  return true;
}

namespace {
std::atomic<bool> g_backgroundWrites{false};
}  // namespace

void setBackgroundWrites(bool allowed) { g_backgroundWrites = allowed; }
bool backgroundWrites() { return g_backgroundWrites; }

FileWriter::~FileWriter() {
  {
    // Setting the flag under the lock keeps the thread from missing the wake-up between its test
    // and its sleep. run() empties the queue before it ends, so the join waits for all pending
    // writes.
    std::lock_guard<std::mutex> lock(m_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void FileWriter::write(std::string path, std::string content) {
  if (!backgroundWrites()) {
    // Older content still queued for this path would otherwise land after this write and undo it.
    drain();
    std::string error;
    bool ok = writeFileAtomic(path, content, &error);
    std::lock_guard<std::mutex> lock(m_);
    done_.push_back({std::move(path), ok, std::move(error)});
    return;
  }
  {
    std::lock_guard<std::mutex> lock(m_);
    bool replaced = false;
    // Content still waiting for the same path is overwritten, so only the latest is written and
    // reported. An entry already being written has left the queue, and the new content is queued
    // behind it.
    for (auto& q : queue_)
      if (q.first == path) {
        q.second = std::move(content);
        replaced = true;
      }
    if (!replaced) queue_.emplace_back(std::move(path), std::move(content));
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  }
  wake_.notify_one();
}

void FileWriter::drain() {
  std::unique_lock<std::mutex> lock(m_);
  // The entry being written is no longer in the queue, hence busy_. The written hook must not call
  // this from the writer thread, since busy_ stays true until the hook returns.
  idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

// Each result is handed out once, in the order the writes finished.
std::vector<FileWriter::Done> FileWriter::takeDone() {
  std::lock_guard<std::mutex> lock(m_);
  std::vector<Done> out;
  out.swap(done_);
  return out;
}

void FileWriter::run() {
  std::unique_lock<std::mutex> lock(m_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and nothing left to write
    auto [path, content] = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    // The lock is released during the slow disk work, so write() and takeDone() need not wait for
    // it.
    lock.unlock();
    std::string error;
    bool ok = writeFileAtomic(path, content, &error);
    lock.lock();
    busy_ = false;
    // The result is stored before waiters are woken, so takeDone() after drain() includes it.
    done_.push_back({std::move(path), ok, std::move(error)});
    if (queue_.empty()) idle_.notify_all();
  }
}

bool writeJsonFile(const std::string& path, const nlohmann::json& j) {
  // Output is compact, and invalid UTF-8 in a string becomes U+FFFD where the default handler
  // would throw.
  return writeFileAtomic(path, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace eng
