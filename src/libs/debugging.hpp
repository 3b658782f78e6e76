#pragma once
// Console dumps for developer builds; silent in release builds.
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace tf {

class Debugging {
 public:
  void printTable(const nlohmann::json& record) const;
  void print(const std::string& line) const;
};

Debugging& debugging();

}  // namespace tf
