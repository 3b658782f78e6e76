#pragma once
// The level's answer fruits, made from the level table.
#include <memory>
#include <string>
#include <vector>

#include "engine/display.hpp"

namespace tf {

class AnswerObject;

// The three fruits of a level from the level table, fruit 1 first.
std::vector<std::shared_ptr<AnswerObject>> addAnswerObjects(int levelId, const eng::GroupPtr& target);

}  // namespace tf
