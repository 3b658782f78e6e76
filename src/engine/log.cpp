/*
 * Writes diagnostic lines to the standard streams, flushing each so it is out even if the program
 * then stops; the quiet flag silences only logInfo.
 */
#include "log.hpp"

#include <cstdio>

namespace eng {

namespace {
#ifdef TALLYFRUIT_RELEASE
bool g_quiet = true;
#else
bool g_quiet = false;
#endif
}  // namespace

void setQuiet(bool quiet) { g_quiet = quiet; }
bool isQuiet() { return g_quiet; }

void logInfo(const std::string& line) {
  if (g_quiet) return;
  std::fprintf(stdout, "%s\n", line.c_str());
  std::fflush(stdout);
}

void logError(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace eng
