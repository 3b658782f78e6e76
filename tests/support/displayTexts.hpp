#pragma once
// The texts a display tree shows, for tests that read what a screen or panel says.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display.hpp"

namespace tftest {

// Every visible, non-empty text under `root` (itself included), in drawing order; a hidden
// group hides what it holds.
inline void eachText(const eng::ObjectPtr& root, const std::function<void(eng::Text&)>& fn) {
  if (!root || !root->isVisible) return;
  if (auto t = std::dynamic_pointer_cast<eng::Text>(root)) {
    if (!t->text().empty()) fn(*t);
    return;
  }
  if (auto g = std::dynamic_pointer_cast<eng::Group>(root))
    for (const auto& c : g->children()) eachText(c, fn);
}

inline std::vector<std::string> textsOf(const eng::ObjectPtr& root) {
  std::vector<std::string> out;
  eachText(root, [&](eng::Text& t) { out.push_back(t.text()); });
  return out;
}

}  // namespace tftest
