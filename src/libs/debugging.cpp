/*
 * Sends plain text and two-space-indented JSON to the info log; invalid UTF-8 is replaced, since a
 * strict dump would throw.
 */
#include "libs/debugging.hpp"

#include <nlohmann/json.hpp>

#include "engine/log.hpp"

namespace tf {

void Debugging::printTable(const nlohmann::json& record) const {
  eng::logInfo(record.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
}

void Debugging::print(const std::string& line) const { eng::logInfo(line); }

Debugging& debugging() {
  static Debugging d;
  return d;
}

}  // namespace tf
