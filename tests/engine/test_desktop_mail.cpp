// The desktop's mail form is xdg-email, started with an argument vector (no shell).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/native.hpp"

using namespace eng;
namespace fs = std::filesystem;

// A script named xdg-email is put first on PATH, so starting that name runs the script, and the
// test compares the arguments it recorded with the ones the request should give.
TEST(DesktopMail, XdgEmailGetsThePlainBodyAndEveryArgumentWhole) {
  fs::path dir = fs::temp_directory_path() / ("tallyfruit-mail-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "bin");
  fs::path out = dir / "args.txt";
  // Stands in for xdg-email: writes each argument it got on a line of its own.
  {
    std::ofstream script(dir / "bin" / "xdg-email");
    // The list is written under a .tmp name and then renamed, because the wait below only checks
    // that args.txt exists and could otherwise read half a list.
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n--\\n' \"$a\"; done > '" << out.string()
           << ".tmp'\nmv '" << out.string() << ".tmp' '" << out.string() << "'\n";
  }
  fs::permissions(dir / "bin" / "xdg-email", fs::perms::owner_all);
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  // The system folders stay on PATH because the script itself needs mv.
  setenv("PATH", ((dir / "bin").string() + ":/usr/bin:/bin").c_str(), 1);

  auto native = makeDesktopNative();
  EXPECT_TRUE(native->canShowMail());
  MailRequest m;
  // A shell would run the $(touch ...) part and create the file "injected"; passed as a plain
  // argument it stays text.
  m.subject = "Make math fun; $(touch " + (dir / "injected").string() + ")";
  m.body = "<html><body>Hello<br><br><a href=\"https://x\">X</a></body></html>";
  m.plainBody = "Hello\n\nX:\nhttps://x\n";
  m.attachments = {(dir / "a picture.jpg").string()};
  EXPECT_TRUE(native->showMail(m));
  // The script runs as a separate process, so its output is polled for, 200 times 10 ms or about
  // two seconds at most.
  for (int i = 0; i < 200 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  setenv("PATH", oldPath.c_str(), 1);

  std::ifstream in(out);
  std::string got(std::istreambuf_iterator<char>(in), {});
  std::string expected = "--utf8\n--\n--subject\n--\n" + m.subject + "\n--\n--body\n--\n" + m.plainBody +
                         "\n--\n--attach\n--\n" + m.attachments[0] + "\n--\n";
  EXPECT_EQ(got, expected);
  EXPECT_FALSE(fs::exists(dir / "injected")) << "the subject reached a shell";
  fs::remove_all(dir);
}
