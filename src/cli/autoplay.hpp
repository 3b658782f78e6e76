#pragma once
// A bot that plays through the real input path: it taps fruits once they are tappable and
// popped in, goes on through the instructions, result screens and the end-of-level bar,
// and types a short name when the high-score table asks for one.
#include <cstdint>
#include <string>

namespace tf {

struct AutoplayOptions {
  std::string policy = "correct";  // "correct", "wrong", "random"
  std::string end = "next";        // "next", "replay", "quit"
  std::uint64_t seed = 1;
  std::string name = "Bot";
  double waitMs = 900;  // how long after a question is asked the bot taps, at the earliest
};

void startAutoplay(const AutoplayOptions& options);

}  // namespace tf
