/*
 * Groups digits in threes from the right; the number form turns its value into text and hands it
 * to the text form.
 */
#include "libs/stringUtils.hpp"

#include <algorithm>

namespace tf {

std::string StringUtils::thousandsSeparate(long long n) {
  if (n < 0) {
    std::string out = "-";
    // Negated as unsigned because the smallest long long has no positive counterpart.
    out += thousandsSeparate(std::to_string(0ULL - static_cast<unsigned long long>(n)));
    return out;
  }
  return thousandsSeparate(std::to_string(n));
}

std::string StringUtils::thousandsSeparate(const std::string& digits) {
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return digits;
  size_t n = digits.size();
  // The first group takes the remainder: 7 digits start with 1, while 6 start with 3, which avoids
  // a leading comma.
  size_t first = n % 3 == 0 ? 3 : n % 3;
  std::string out = digits.substr(0, first);
  for (size_t i = first; i < n; i += 3) {
    out += ',';
    out.append(digits, i, 3);
  }
  return out;
}

StringUtils& stringUtils() {
  static StringUtils s;
  return s;
}

}  // namespace tf
