// Files written on a thread of their own: in order, the latest content last, failures told.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/files.hpp"

namespace {

// Background writing is a process-wide setting, so the destructor switches it off even when a
// failed ASSERT leaves the test early. Declare it before the writer, so that the writer is
// destroyed first.
struct BackgroundWrites {
  explicit BackgroundWrites(bool on) { eng::setBackgroundWrites(on); }
  ~BackgroundWrites() { eng::setBackgroundWrites(false); }
};

// The test name and process id keep test runs apart, and leftovers under the same name are removed
// first.
std::string freshFolder() {
  auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  auto dir = std::filesystem::temp_directory_path() /
             ("tf-writer-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

}  // namespace

TEST(FileWriter, WritesInOrderLeaveTheLatestContentAndSayWhatFailed) {
  for (bool background : {true, false}) {
    BackgroundWrites mode(background);
    const std::string dir = freshFolder();
    const std::string file = dir + "/record.json", missing = dir + "/gone/record.json";
    eng::FileWriter writer;
    // Lengths rise and fall between 0 and 6000 x's plus the number, so a shorter content often
    // follows a longer one.
    for (int i = 0; i < 200; ++i) writer.write(file, std::string(static_cast<size_t>(i % 7) * 1000, 'x') + std::to_string(i));
    writer.write(missing, "{}");
    writer.write(file, "last");
    writer.drain();
    EXPECT_EQ(*eng::readTextFile(file), "last") << background;
    auto done = writer.takeDone();
    // Content given while an earlier one for the same file waited took its place.
    ASSERT_GE(done.size(), 2u) << background;
    // The upper bound is one report per write, 200 + 1 + 1; the lower is one for each of the two
    // paths, if all waiting content for the record was replaced.
    ASSERT_LE(done.size(), 202u) << background;
    int failed = 0;
    for (const auto& d : done) {
      if (d.path == missing) {
        ++failed;
        EXPECT_FALSE(d.ok);
        EXPECT_FALSE(d.error.empty());
      } else {
        EXPECT_TRUE(d.ok) << d.error;
      }
    }
    EXPECT_EQ(failed, 1) << background;
    EXPECT_TRUE(writer.takeDone().empty()) << "told once";
    // No temporary is left beside the file.
    int files = 0;
    // Each regular file adds 1, so only record.json may remain; a leftover temporary would make it
    // 2.
    for (auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 1) << background;
    std::filesystem::remove_all(dir);
  }
}

TEST(FileWriter, WhatWasGivenIsWrittenBeforeTheWriterEnds) {
  BackgroundWrites mode(true);
  const std::string dir = freshFolder();
  {
    // No drain here: the closing brace destroys the writer, and that alone must finish the waiting
    // writes.
    eng::FileWriter writer;
    for (int i = 0; i < 50; ++i) writer.write(dir + "/f" + std::to_string(i % 5), std::to_string(i));
  }
  // Each of the five names was written ten times and must hold its last number: f0 holds 45 and f4
  // holds 49.
  for (int i = 45; i < 50; ++i) EXPECT_EQ(*eng::readTextFile(dir + "/f" + std::to_string(i % 5)), std::to_string(i));
  std::filesystem::remove_all(dir);
}
