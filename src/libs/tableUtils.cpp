/*
 * Draws random numbers from one generator and offers small helpers for JSON values and number
 * lists. The steady clock seeds it at construction; seed fixes a sequence, and reseed mixes that
 * fixed seed, if there is one, with the current second.
 */
#include "libs/tableUtils.hpp"

#include <chrono>
#include <cmath>

#include "engine/engine.hpp"

namespace tf {

TableUtils::TableUtils() {
  gen_.seed(static_cast<std::uint64_t>(
      std::chrono::steady_clock::now().time_since_epoch().count()));
}

void TableUtils::seed(std::uint64_t n) {
  fixedSeed_ = n;
  gen_.seed(n);
  lastRandom_.reset();
}

// Unlike seed, this keeps lastRandom_, so getRandom still compares its next draw with the previous
// result.
void TableUtils::reseed() {
  auto secs = static_cast<std::uint64_t>(eng::engine().system().epochSeconds());
  // With a fixed seed the mix keeps runs with different seeds apart.
  gen_.seed(fixedSeed_ ? (*fixedSeed_ * 0x9E3779B97F4A7C15ULL) ^ secs : secs);
}

// The result runs from 0 up to, but not including, 1.
double TableUtils::random01() {
  // 53 random bits: the same numbers on every standard library.
  return static_cast<double>(gen_() >> 11) * (1.0 / 9007199254740992.0);
}

long long TableUtils::randomInt(long long low, long long high) {
  if (high < low) std::swap(low, high);
  auto span = static_cast<std::uint64_t>(high - low) + 1;
  // The full 64-bit range has 2^64 values, which wraps span to 0; any draw then fits, and a modulo
  // by 0 is avoided.
  if (span == 0) return static_cast<long long>(gen_());
  // Rejection keeps every value equally likely.
  std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t r;
  // For 1 to 6, span is 6 and limit a multiple of 6, so r % 6 gives 0 to 5 evenly.
  do r = gen_(); while (r >= limit);
  return low + static_cast<long long>(r % span);
}

double TableUtils::getRandom(double low, double high, bool whole) {
  // Returns before the loop, which could never end if the single possible value were already in
  // lastRandom_.
  if (low == high) return high;
  if (high < low) std::swap(low, high);
  double r;
  do {
    r = random01() * (high - low) + low;
  } while (lastRandom_ && r == *lastRandom_);
  if (whole) r = std::floor(r + 0.5);
  lastRandom_ = r;
  return r;
}

bool TableUtils::inArray(const nlohmann::json& value, const nlohmann::json& list) {
  if (!list.is_array()) return false;
  for (const auto& el : list) {
    // A text never equals a number; numbers compare by value (2 == 2.0).
    if (el.is_number() && value.is_number()) {
      if (el.get<double>() == value.get<double>()) return true;
    } else if (el.type() == value.type() && el == value) {
      return true;
    }
  }
  return false;
}

bool TableUtils::inTable(const std::string& key, const nlohmann::json& record) {
  return record.is_object() && record.contains(key);
}

std::vector<int> TableUtils::getNumbersArray(int n) {
  std::vector<int> out;
  for (int i = 1; i <= n; ++i) out.push_back(i);
  return out;
}

TableUtils& tableUtils() {
  static TableUtils t;
  return t;
}

nlohmann::json TableUtils::shallowCopy(const nlohmann::json& value) { return value; }

}  // namespace tf
