#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

class Files {
 public:
  std::string resourceDir;   // read-only bundled assets
  std::string documentsDir;  // private, writable
  std::string resourcePath(const std::string& rel) const;
  std::string documentsPath(const std::string& rel) const;
  bool resourceExists(const std::string& rel) const;
};

// Every JSON file the game reads is held to these: the game writes a few levels of nesting
// and a few kilobytes; a file far deeper would make the reader and the writer recurse
// without bound, and one far larger would take memory and time at every start.
constexpr int kMaxJsonDepth = 32;
constexpr size_t kMaxJsonBytes = 16u << 20;

struct JsonTooDeep : std::runtime_error {
  JsonTooDeep() : std::runtime_error("nested too deeply") {}
};

// Parse within kMaxJsonDepth (JsonTooDeep beyond it, nlohmann's parse_error when it is not
// JSON). With `mended`, a text spoilt only by bytes that are not UTF-8 or by numbers beyond
// a double is mended first (the bytes become U+FFFD, the numbers are clamped) and *mended
// says what was done; a text that needed nothing leaves it empty.
nlohmann::json parseJsonLimited(const std::string& text, std::string* mended = nullptr);

// A JSON file read within the limits, only from a regular file.
struct JsonRead {
  std::optional<nlohmann::json> value;  // the file's value when it was read
  bool missing = false;                 // nothing at that path
  std::string why;                      // why it was not read: "nested too deeply", "too large (N bytes)" ...
  std::string mended;                   // what was mended to read it (with salvage)
  std::optional<std::string> text;      // the bytes as they were, when the file could be opened
};
JsonRead readJsonLimited(const std::string& path, bool salvage);

// Read a JSON file within the limits; nullopt when missing, not a regular file, too large,
// too deep or not valid JSON (reason in *error).
std::optional<nlohmann::json> readJsonFile(const std::string& path, std::string* error = nullptr);

// The length of the UTF-8 sequence at s[i] when it is a valid one (no overlong form, no
// surrogate, nothing beyond U+10FFFF), else 0.
size_t utf8SequenceAt(const std::string& s, size_t i);

// Keep a file that cannot be used (or whatever stands in its place) aside under the next
// free backup name: path.bad, then path.bad.2, .bad.3 ..., never over an earlier backup.
// Returns the backup's path, or empty (reason in *error) when it could not be moved.
std::string keepAside(const std::string& path, std::string* error = nullptr);
std::string nextBackupName(const std::string& path);

// Temporaries writeFileAtomic left behind in `folder` (a crash between writing and
// renaming): removed. Only names of its own making are touched. Returns how many.
int removeStaleTemporaries(const std::string& folder);
// Write through a temporary file that is flushed and renamed over the old one; on failure
// the old file stays as it was and *error says why. The temporary file is new, with a name
// of its own beside the file ("<name>.tmp.XXXXXX"), so nothing that stands at a fixed name
// (a FIFO, a link to elsewhere) is opened or written through.
bool writeFileAtomic(const std::string& path, const std::string& content, std::string* error = nullptr);
// Called with the path after each whole file written by writeFileAtomic (the browser copies
// the data folder to its lasting storage from here), on the thread that wrote it.
void setFileWrittenHook(std::function<void(const std::string& path)> fn);
// Whole files written as writeFileAtomic writes them, on a thread of its own, so the wait for
// the disk (the fsyncs) is not the caller's. Files are written in the order given; content
// given again for a path whose earlier content has not started yet replaces it. Where threads
// are not allowed (the default: tests, and the browser, whose storage follows each write on
// the main thread; the desktop program allows them) each write is done at once on the
// calling thread.
class FileWriter {
 public:
  struct Done {
    std::string path;
    bool ok = false;
    std::string error;
  };
  FileWriter() = default;
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;
  ~FileWriter();  // what was given is written before the thread ends
  void write(std::string path, std::string content);
  // Returns when everything given so far is on disk.
  void drain();
  // The writes finished since the last call, in order (to be reported on the caller's thread).
  std::vector<Done> takeDone();

 private:
  void run();
  std::mutex m_;
  std::condition_variable wake_, idle_;
  std::deque<std::pair<std::string, std::string>> queue_;
  std::vector<Done> done_;
  bool busy_ = false, stop_ = false;
  std::thread thread_;
};
void setBackgroundWrites(bool allowed);
bool backgroundWrites();

// Bytes that are not UTF-8 in a string are written as U+FFFD.
bool writeJsonFile(const std::string& path, const nlohmann::json& j);
// The bytes of a regular file; nullopt when it is missing ("missing" in *error), not a regular
// file (a FIFO, a folder), unreadable, or longer than maxBytes (0: no limit).
std::optional<std::string> readTextFile(const std::string& path, std::string* error = nullptr,
                                        size_t maxBytes = 0);

}  // namespace eng
