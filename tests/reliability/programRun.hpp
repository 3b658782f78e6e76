#pragma once
// The real program started headless from a test: with a time limit, its stderr kept, and
// its trace read back.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/programRun.hpp"

extern char** environ;

namespace tfrun {

// (Built as a path: gcc 12 sees a false overflow in a string sum here under some build folders.)
inline std::string programPath() {
  return (std::filesystem::path(TALLYFRUIT_TEST_BINARY_DIR) / "tallyfruit").string();
}

struct Run {
  pid_t pid = -1;
  std::string errFile;
  // Start the program; stderr goes to errFile.
  bool start(std::vector<std::string> args, const std::string& stderrPath) {
    errFile = stderrPath;
    args.insert(args.begin(), programPath());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0;
  }
  // Wait up to `seconds`; kills it and returns false when it is still running then.
  bool wait(double seconds, int* status) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      pid_t r = waitpid(pid, status, WNOHANG);
      if (r == pid) return true;
      if (std::chrono::steady_clock::now() > end) {
        kill(pid, SIGKILL);
        waitpid(pid, status, 0);
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  std::string stderrText() const {
    std::ifstream in(errFile);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// Exit status of a run to its end (-1 when it did not end in time, 128+N for signal N).
inline int runProgram(const std::vector<std::string>& args, const std::string& stderrPath, double seconds = 120) {
  Run r;
  if (!r.start(args, stderrPath)) return -1;
  int status = 0;
  if (!r.wait(seconds, &status)) return -1;
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using tftest::readTrace;
inline int countEvents(const std::vector<nlohmann::json>& trace, const std::string& name) {
  return tftest::countOf(trace, name);
}

// A folder of the test's own, removed afterwards.
struct TempDir {
  std::string path;
  explicit TempDir(const std::string& prefix = "tf-rel") {
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path = (std::filesystem::temp_directory_path() /
            (prefix + "-" + std::string(info->name()) + "-" + std::to_string(::getpid())))
               .string();
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  void writeFile(const std::string& name, const std::string& text) const {
    std::ofstream(path + "/" + name, std::ios::binary) << text;
  }
};

}  // namespace tfrun
