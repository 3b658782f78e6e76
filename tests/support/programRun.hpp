#pragma once
// The real program run headless as a child process, its trace read back, and a folder of
// its own per test.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace tftest {

// The program's environment is this one without the language variables, so a tester's own
// locale never changes what the game says; `env` adds variables ("LANGUAGE=fr").
inline int runProgram(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
  args.insert(args.begin(), std::string(TALLYFRUIT_TEST_BINARY_DIR) + "/tallyfruit");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> vars;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    bool language = false;
    for (const char* name : {"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG="})
      language = language || v.rfind(name, 0) == 0;
    if (!language) vars.push_back(v);
  }
  vars.insert(vars.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (auto& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::vector<nlohmann::json> readTrace(const std::string& path) {
  std::vector<nlohmann::json> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) out.push_back(nlohmann::json::parse(line));
  return out;
}

// How many lines of a trace have this name.
inline int countOf(const std::vector<nlohmann::json>& trace, const std::string& name) {
  int n = 0;
  for (const auto& e : trace) n += e["name"] == name;
  return n;
}

inline nlohmann::json readJson(const std::string& path) {
  std::ifstream in(path);
  if (!in) return nullptr;
  return nlohmann::json::parse(in, nullptr, false);
}

inline std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct RunFolder {
  std::string path;
  RunFolder() {
    static int made = 0;  // several folders in one test stay apart
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string leaf = std::string("tf-run-") + info->test_suite_name() + "-" + info->name() + "-" +
                       std::to_string(::getpid()) + "-" + std::to_string(++made);
    for (char& c : leaf)
      if (c == '/') c = '_';
    path = (std::filesystem::temp_directory_path() / leaf).string();
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~RunFolder() { std::filesystem::remove_all(path); }
  std::string operator/(const std::string& leaf) const { return path + "/" + leaf; }
};

// Lines of a scripted-input file.
inline std::string writeInput(const RunFolder& dir, const std::string& name, const std::vector<nlohmann::json>& lines) {
  std::string p = dir / name;
  std::ofstream out(p);
  for (const auto& l : lines) out << l.dump() << "\n";
  return p;
}

}  // namespace tftest
