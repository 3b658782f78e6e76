/*
 * Keeps one shared AppValues, made with its defaults on first use.
 */
#include "libs/appValues.hpp"

namespace tf {

AppValues& appValues() {
  static AppValues v;
  return v;
}

}  // namespace tf
