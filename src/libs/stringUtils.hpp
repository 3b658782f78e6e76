#pragma once
// Thousands separators for scores and totals: 1234567 -> "1,234,567".
#include <string>

namespace tf {

class StringUtils {
 public:
  static std::string thousandsSeparate(long long n);
  // Decimal text of a whole number; anything else is returned unchanged.
  static std::string thousandsSeparate(const std::string& digits);
};

StringUtils& stringUtils();

}  // namespace tf
