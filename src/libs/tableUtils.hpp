#pragma once
// List and random helpers, and the one random generator the whole game draws from.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace tf {

class TableUtils {
 public:
  TableUtils();

  // Fix the generator (reproducible runs, tests). A fixed seed also takes part in every
  // later reseed, so two runs with the same seed stay identical.
  void seed(std::uint64_t n);
  // Seed from the clock in whole seconds, as the question screens do before drawing.
  void reseed();
  std::mt19937_64& generator() { return gen_; }

  // Uniform in [0, 1).
  double random01();
  // Uniform whole number in [low, high] (both included).
  long long randomInt(long long low, long long high);

  // A random number between low and high; never the value it returned last time (the
  // unrounded draw is compared). With `whole`, rounded to the nearest whole number.
  double getRandom(double low, double high, bool whole = false);
  std::optional<double> lastRandom() const { return lastRandom_; }
  void clearLastRandom() { lastRandom_.reset(); }

  // `count` distinct elements of `source` in random order.
  template <class T>
  std::vector<T> getRandomItems(size_t count, const std::vector<T>& source);
  // A new list with the same elements in random order.
  template <class T>
  std::vector<T> shuffleTable(const std::vector<T>& list);

  template <class T>
  static bool inArray(const T& value, const std::vector<T>& list) {
    return std::find(list.begin(), list.end(), value) != list.end();
  }
  // JSON flavour: a text never equals a number.
  static bool inArray(const nlohmann::json& value, const nlohmann::json& list);
  static bool inTable(const std::string& key, const nlohmann::json& record);
  static std::vector<int> getNumbersArray(int n);
  // A new record/list with the same top-level values; anything else unchanged.
  static nlohmann::json shallowCopy(const nlohmann::json& value);

 private:
  std::mt19937_64 gen_;
  std::optional<std::uint64_t> fixedSeed_;
  std::optional<double> lastRandom_;
};

TableUtils& tableUtils();

template <class T>
std::vector<T> TableUtils::shuffleTable(const std::vector<T>& list) {
  std::vector<std::pair<double, size_t>> keyed;
  keyed.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) keyed.emplace_back(random01(), i);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<T> out;
  out.reserve(list.size());
  for (auto& k : keyed) out.push_back(list[k.second]);
  return out;
}

template <class T>
std::vector<T> TableUtils::getRandomItems(size_t count, const std::vector<T>& source) {
  if (count > source.size())
    throw std::length_error("Count of items to return is higher than size of source table!");
  std::vector<size_t> idx(source.size());
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
  idx = shuffleTable(idx);
  // Start position among 0 .. n - count.
  size_t start = static_cast<size_t>(randomInt(0, static_cast<long long>(source.size() - count)));
  std::vector<T> out;
  out.reserve(count);
  for (size_t i = start; i < start + count; ++i) out.push_back(source[idx[i]]);
  return out;
}

}  // namespace tf
