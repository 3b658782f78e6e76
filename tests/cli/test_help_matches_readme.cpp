// `tallyfruit --help` and the README's table of options name the same options, and the
// parser knows every one of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "cli/commandLine.hpp"

namespace {

const std::filesystem::path kReadme = std::filesystem::path(TALLYFRUIT_SOURCE_ASSETS).parent_path() / "README.md";

std::set<std::string> optionsIn(const std::string& text) {
  std::set<std::string> out;
  static const std::regex option("--[a-z][a-z-]*");
  for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it) out.insert(it->str());
  return out;
}

// Options named in the first column of the README's "Command line" table.
std::set<std::string> readmeOptions() {
  std::ifstream in(kReadme);
  std::string line;
  bool inSection = false;
  std::set<std::string> out;
  while (std::getline(in, line)) {
    if (line.rfind("## ", 0) == 0) inSection = line == "## Command line";
    if (!inSection || line.rfind("| ", 0) != 0) continue;
    std::string first = line.substr(2, line.find(" |", 2) - 2);
    for (auto& o : optionsIn(first)) out.insert(o);
  }
  return out;
}

// Options at the start of a line of the usage text, one line each.
std::set<std::string> helpOptions() {
  std::istringstream in(tf::usageText());
  std::string line;
  std::set<std::string> out;
  while (std::getline(in, line)) {
    auto start = line.find_first_not_of(' ');
    if (start == std::string::npos || line.rfind("Usage:", 0) == 0 || line.rfind("  (no options)", 0) == 0)
      continue;
    EXPECT_EQ(line.compare(start, 2, "--"), 0) << "a line of its own for each option: '" << line << "'";
    out.insert(line.substr(start, line.find_first_of(" ,", start) - start));
  }
  return out;
}

}  // namespace

TEST(HelpText, ListsTheOptionsOfTheReadmeEachOnOneLine) {
  auto readme = readmeOptions();
  auto help = helpOptions();
  ASSERT_GT(readme.size(), 10u) << "the table was not found in " << kReadme;
  EXPECT_EQ(help, readme);
  for (const auto& o : help) {
    SCOPED_TRACE(o);
    auto r = tf::parseCommandLine({o});
    EXPECT_EQ(r.error.find("unknown option"), std::string::npos) << r.error;
  }
}
